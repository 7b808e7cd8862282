#pragma once

#include "ProfileCodec.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

// The copy of the mouse settings that the event tap's thread reads: the enabled
// mouse profiles, the connected mice in list order, and the mouse that last produced
// input. Every operation may run on any thread and holds the one lock for its whole
// run, which covers only a map lookup or a short list walk; no operation calls out
// while holding it. Nothing here allocates on the tap's path (activeProfile).
class DeviceSnapshot {
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    static double monotonicSeconds();

    static DeviceSnapshot& shared();
    explicit DeviceSnapshot(Clock clock = monotonicSeconds);

    // Keeps only the enabled profiles; the mice are the listed mice's ids in list order.
    void update(const MouseProfiles& profiles, const QStringList& mice);
    void markActive(const QString& id);

    // The profile that governs mouse events now: the last active mouse's enabled
    // profile while its input is less than 2 seconds old; otherwise the one enabled
    // profile among the connected mice, if exactly one exists.
    std::optional<MouseProfile> activeProfile() const;
    // True when some enabled profile needs the tap (MouseProfile::needsTap).
    bool anyEnabled() const;

private:
    struct Activity {
        QString id;
        double time;
    };

    Clock m_clock;
    mutable std::mutex m_lock;
    QHash<QString, MouseProfile> m_profiles;
    QStringList m_connectedMice;
    std::optional<Activity> m_lastActive;
};
