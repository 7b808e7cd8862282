#pragma once

#include "HidDiscovery.h"

#include <QPointer>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// The hidraw nodes of this machine, enumerated through libudev, with a udev monitor
// for nodes attached and removed later. Where udev cannot be reached (no netlink in a
// container), the nodes present at start are still reported and hot-plug is simply
// not seen.
class UdevHidDiscovery final : public HidDiscovery {
public:
    UdevHidDiscovery();
    ~UdevHidDiscovery() override;
    UdevHidDiscovery(const UdevHidDiscovery&) = delete;
    UdevHidDiscovery& operator=(const UdevHidDiscovery&) = delete;

    void start(Handlers handlers) override;
    std::shared_ptr<HidDevice> open(const HidDeviceInfo& info) override;

private:
    void receive();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QPointer<QSocketNotifier> m_notifier;
    Handlers m_handlers;
};
