#pragma once

#include "HidManager.h"

#include <QVariantMap>

#include <map>

// A device set the tests build: devices with the properties they choose, plugged
// and unplugged at will, and input sent on demand.
class FakeHidManager final : public HidManager {
public:
    void setOpenResult(bool canReadInput) { m_openResult = canReadInput; }
    bool isOpen() const { return m_open; }
    const QList<Usage>& matching() const { return m_matching; }

    // Adds a device; reported at once when the manager is open, else at open().
    void plug(Device device, const QVariantMap& properties, const QStringList& nodes = {});
    void unplug(Device device);
    // Reports input from the device, as reading it would (only after a successful open).
    void sendInput(Device device);

    void setDeviceMatching(const QList<Usage>& matching) override { m_matching = matching; }
    void setCallbacks(Callbacks callbacks) override { m_callbacks = std::move(callbacks); }
    bool open() override;
    std::optional<QVariant> property(Device device, const QString& key) const override;
    QList<Device> devices() const override;
    QStringList eventNodes(Device device) const override;

private:
    struct Entry {
        QVariantMap properties;
        QStringList nodes;
    };
    std::map<Device, Entry> m_devices;
    QList<Usage> m_matching;
    Callbacks m_callbacks;
    bool m_openResult = true;
    bool m_open = false;
};
