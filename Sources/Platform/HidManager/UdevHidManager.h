#pragma once

#include "HidManager.h"

#include <QVariantMap>

#include <map>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_device;
struct udev_monitor;

// The HID manager over udev: every input event node whose device udev marks as a
// mouse or keyboard (InputNodes::describe), listed at open() and followed through a
// udev monitor. A device is named by its event node's device number. When input may
// be read, each node is read without taking it from the desktop, only to learn which
// device is in use. Main thread.
class UdevHidManager final : public HidManager {
public:
    UdevHidManager();
    ~UdevHidManager() override;

    void setDeviceMatching(const QList<Usage>& matching) override { m_matching = matching; }
    void setCallbacks(Callbacks callbacks) override { m_callbacks = std::move(callbacks); }
    bool open() override;
    std::optional<QVariant> property(Device device, const QString& key) const override;
    QList<Device> devices() const override;
    QStringList eventNodes(Device device) const override;

private:
    struct Entry;
    void add(udev_device* device);
    void remove(udev_device* device);
    void receive();
    void read(Device device);

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_monitorNotifier;
    QList<Usage> m_matching;
    Callbacks m_callbacks;
    bool m_open = false;
    bool m_readInput = false;
    std::map<Device, std::unique_ptr<Entry>> m_devices;
};
