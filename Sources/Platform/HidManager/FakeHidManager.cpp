/*
 * Keeps the plugged devices in an ordered map and calls the callbacks directly from plug, unplug,
 * sendInput and open, so a test sees each report before the call returns. Callbacks have to be set
 * before the action that should trigger them.
 */
#include "FakeHidManager.h"

void FakeHidManager::plug(Device device, const QVariantMap& properties, const QStringList& nodes)
{
    m_devices[device] = {properties, nodes};
    if (m_open && m_callbacks.matched)
        m_callbacks.matched(device);
}

void FakeHidManager::unplug(Device device)
{
    // erase returns 0 for an unknown device, so unplugging it twice reports one removal.
    if (m_devices.erase(device) && m_open && m_callbacks.removed)
        m_callbacks.removed(device);
}

void FakeHidManager::sendInput(Device device)
{
    if (m_open && m_openResult && m_devices.count(device) && m_callbacks.input)
        m_callbacks.input(device);
}

bool FakeHidManager::open()
{
    // Set even when m_openResult is false: devices are then reported while sendInput stays silent.
    m_open = true;
    if (m_callbacks.matched) {
        for (const auto& [device, entry] : m_devices)
            m_callbacks.matched(device);
    }
    return m_openResult;
}

std::optional<QVariant> FakeHidManager::property(Device device, const QString& key) const
{
    const auto it = m_devices.find(device);
    if (it == m_devices.end() || !it->second.properties.contains(key))
        return std::nullopt;
    return it->second.properties.value(key);
}

QList<HidManager::Device> FakeHidManager::devices() const
{
    QList<Device> out;
    for (const auto& [device, entry] : m_devices)
        out.append(device);
    return out;
}

QStringList FakeHidManager::eventNodes(Device device) const
{
    const auto it = m_devices.find(device);
    return it == m_devices.end() ? QStringList{} : it->second.nodes;
}
