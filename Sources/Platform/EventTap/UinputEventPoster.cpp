#include "UinputEventPoster.h"

#include "DesktopRequests.h"
#include "KeyTranslation.h"
#include "UinputDevice.h"
#include "WheelUnits.h"

#include <linux/input.h>

UinputEventPoster::UinputEventPoster(DesktopRequests& desktop)
    : m_desktop(desktop)
{
    // The overview key of GNOME goes through this same device.
    m_desktop.setKeyPresser([this](int key) { return pressKey(key); });
}

UinputEventPoster::~UinputEventPoster()
{
    m_desktop.setKeyPresser({});
}

bool UinputEventPoster::ensureDevice()
{
    if (m_device)
        return true;
    UinputDevice::Capabilities caps;
    caps.name = "QueldaToolkit";
    caps.id.bustype = BUS_VIRTUAL;
    caps.id.version = 1;
    // A pointer's axes and button make the desktop take the device's wheel motion;
    // only the wheels are ever sent.
    for (int code : {REL_X, REL_Y, REL_WHEEL, REL_HWHEEL, REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES})
        caps.codes.emplace_back(EV_REL, code);
    caps.codes.emplace_back(EV_KEY, BTN_LEFT);
    for (int key : KeyTranslation::keysUsed())
        caps.codes.emplace_back(EV_KEY, key);
    // The keys the desktop's overview may be set to.
    for (int key : {KEY_LEFTMETA, KEY_RIGHTMETA, KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTSHIFT,
                    KEY_RIGHTSHIFT})
        caps.codes.emplace_back(EV_KEY, key);
    m_device = UinputDevice::create(caps);
    return m_device != nullptr;
}

void UinputEventPoster::prepare()
{
    std::lock_guard lock(m_mutex);
    ensureDevice();
}

void UinputEventPoster::post(const TapEvent& event)
{
    switch (event.type()) {
    case TapEvent::scrollWheel: return postScroll(event);
    case TapEvent::keyDown:
    case TapEvent::keyUp: return postKey(event);
    default: return;
    }
}

void UinputEventPoster::postScroll(const TapEvent& event)
{
    const long long vertical = event.integer(TapEvent::Field::scrollPointDelta1) * hiResPerPixel;
    const long long horizontal = -event.integer(TapEvent::Field::scrollPointDelta2) * hiResPerPixel;
    std::lock_guard lock(m_mutex);
    if (!ensureDevice())
        return;
    input_event frame[4];
    const std::size_t count = WheelUnits::frame(vertical, horizontal, m_carry, frame);
    if (count)
        m_device->send(frame, count);
}

void UinputEventPoster::postKey(const TapEvent& event)
{
    const auto meaning = KeyTranslation::translate(event.integer(TapEvent::Field::keyboardKeycode), event.flags());
    const bool down = event.type() == TapEvent::keyDown;
    if (meaning.kind == KeyTranslation::Meaning::Kind::desktop) {
        if (down)
            m_desktop.switchDesktop(meaning.desktopStep);
        return;
    }
    if (meaning.kind != KeyTranslation::Meaning::Kind::keys)
        return;
    std::lock_guard lock(m_mutex);
    if (!ensureDevice())
        return;
    // One frame per key, modifiers first on the way down and last on the way up, so
    // every reader sees the modifier held when the key arrives.
    const int n = int(meaning.keys.size());
    for (int i = 0; i < n; ++i) {
        input_event key{};
        key.type = EV_KEY;
        key.code = std::uint16_t(meaning.keys[std::size_t(down ? i : n - 1 - i)]);
        key.value = down ? 1 : 0;
        m_device->send(&key, 1);
    }
}

bool UinputEventPoster::pressKey(int key)
{
    std::lock_guard lock(m_mutex);
    if (!ensureDevice())
        return false;
    for (const int value : {1, 0}) {
        input_event event{};
        event.type = EV_KEY;
        event.code = std::uint16_t(key);
        event.value = value;
        if (!m_device->send(&event, 1))
            return false;
    }
    return true;
}
