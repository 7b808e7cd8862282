#include "DeviceSnapshot.h"

#include <chrono>

double DeviceSnapshot::monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DeviceSnapshot& DeviceSnapshot::shared()
{
    static DeviceSnapshot instance;
    return instance;
}

DeviceSnapshot::DeviceSnapshot(Clock clock)
    : m_clock(std::move(clock))
{
}

void DeviceSnapshot::update(const MouseProfiles& profiles, const QStringList& mice)
{
    QHash<QString, MouseProfile> enabled;
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        if (it.value().enabled)
            enabled.insert(it.key(), it.value());
    }
    std::lock_guard lock(m_lock);
    m_profiles.swap(enabled);
    m_connectedMice = mice;
    // The old tables are freed after the lock is released.
}

void DeviceSnapshot::markActive(const QString& id)
{
    const double now = m_clock();
    std::lock_guard lock(m_lock);
    m_lastActive = Activity{id, now};
}

std::optional<MouseProfile> DeviceSnapshot::activeProfile() const
{
    const double now = m_clock();
    std::lock_guard lock(m_lock);
    if (m_lastActive && now - m_lastActive->time < 2) {
        const auto it = m_profiles.constFind(m_lastActive->id);
        return it == m_profiles.constEnd() ? std::nullopt : std::optional<MouseProfile>(*it);
    }
    std::optional<MouseProfile> found;
    for (const QString& id : m_connectedMice) {
        const auto it = m_profiles.constFind(id);
        if (it == m_profiles.constEnd())
            continue;
        if (found)
            return std::nullopt; // more than one governed mouse: none is meant
        found = *it;
    }
    return found;
}

bool DeviceSnapshot::anyEnabled() const
{
    std::lock_guard lock(m_lock);
    for (const MouseProfile& p : m_profiles) {
        if (p.needsTap())
            return true;
    }
    return false;
}
