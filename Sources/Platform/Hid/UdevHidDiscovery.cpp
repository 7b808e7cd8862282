/*
 * Turns udev's hidraw devices into HidDeviceInfo records for the handlers. start() sets up the
 * monitor and then reports the present nodes before it returns; receive() handles later events
 * when the notifier fires. Additions on both paths go through describe(), which drops a node
 * without a device file or a HID device above it. The device number is the identity in both added
 * and removed, so the two can be matched.
 */
#include "UdevHidDiscovery.h"

#include "HidrawDevice.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace {

std::optional<HidDeviceInfo> describe(udev_device* device)
{
    const char* syspath = udev_device_get_syspath(device);
    const char* devnode = udev_device_get_devnode(device);
    if (!syspath || !devnode)
        return std::nullopt;
    auto info = HidDeviceInfo::fromSysfs(QString::fromLocal8Bit(syspath));
    if (!info)
        return std::nullopt;
    // fromSysfs() leaves these two fields unset. The path is copied, so the result outlives the
    // udev device.
    info->identity = quint64(udev_device_get_devnum(device));
    info->node = QString::fromLocal8Bit(devnode);
    return info;
}

} // namespace

UdevHidDiscovery::UdevHidDiscovery()
    : m_udev(udev_new())
{
}

UdevHidDiscovery::~UdevHidDiscovery()
{
    // The notifier goes first because it watches a descriptor owned by the monitor.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
    }
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void UdevHidDiscovery::start(Handlers handlers)
{
    m_handlers = std::move(handlers);
    if (!m_udev)
        return;

    // The monitor listens before the enumeration, so a node attached in between is
    // not missed; one reported twice is the receiver's to ignore.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is set before receiving starts, so events of other subsystems are not queued. If
    // a step fails there is no notifier, and the enumeration below still runs.
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) == 0
        && udev_monitor_enable_receiving(m_monitor) == 0) {
        m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { receive(); });
    }

    udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    if (!enumerate)
        return;
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device* device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        const auto info = describe(device);
        // Released before the handler runs; info no longer needs it.
        udev_device_unref(device);
        if (info && m_handlers.added)
            m_handlers.added(*info);
    }
    udev_enumerate_unref(enumerate);
}

std::shared_ptr<HidDevice> UdevHidDiscovery::open(const HidDeviceInfo& info)
{
    return std::make_shared<HidrawDevice>(info.node);
}

void UdevHidDiscovery::receive()
{
    // One activation can stand for several events, so the queue is read until it is empty.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const QByteArray action = udev_device_get_action(device);
        if (action == "add") {
            if (const auto info = describe(device); info && m_handlers.added)
                m_handlers.added(*info);
        } else if (action == "remove") {
            // Uses the device number alone, since the sysfs folder that describe() reads may
            // already be gone. Actions other than these two are only released.
            if (m_handlers.removed)
                m_handlers.removed(quint64(udev_device_get_devnum(device)));
        }
        udev_device_unref(device);
    }
}
