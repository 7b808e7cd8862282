#pragma once

#include "EventPoster.h"

#include <memory>
#include <mutex>

class DesktopRequests;
class UinputDevice;

// Posts synthesized events through an input device of our own, made through
// /dev/uinput on the first post (or when the tap starts). Key combinations are
// carried out by their meaning (KeyTranslation); pixel scrolls become
// high-resolution wheel motion at 2 units per pixel: the wheel's 120 units per
// notch for the 60 pixels the smooth scroller gives a line. The horizontal axis
// turns around, since a positive horizontal scroll goes left here and right on
// Linux. Without a writable /dev/uinput nothing is posted, as no event could be
// made.
class UinputEventPoster final : public EventPoster {
public:
    static constexpr int hiResPerPixel = 2;

    explicit UinputEventPoster(DesktopRequests& desktop);
    ~UinputEventPoster() override;

    void prepare() override;
    // Key events on the main thread (desktop requests go to the window manager);
    // scrolls from any thread.
    void post(const TapEvent& event) override;

    // Presses and releases one Linux key (the desktop's overview key).
    bool pressKey(int key);

private:
    bool ensureDevice();
    void postScroll(const TapEvent& event);
    void postKey(const TapEvent& event);

    DesktopRequests& m_desktop;
    std::mutex m_mutex;
    std::unique_ptr<UinputDevice> m_device;
    // High-resolution units not yet sent as whole notches, per axis.
    int m_carry[2] = {};
};
