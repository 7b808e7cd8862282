#pragma once

#include "PowerAssertions.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Keeps the computer from sleeping while the user is idle, for a number of minutes
// or until stopped, by holding one power assertion at a time. By default the
// display stays on as well; with `keepDisplay` off only the computer stays awake.
// Shown by the utilities page and the menu-bar panel. Main thread only.
class KeepAwake : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QDateTime until READ untilValue NOTIFY changed)
    Q_PROPERTY(bool keepDisplay READ keepDisplay WRITE setKeepDisplay NOTIFY changed)
public:
    using Clock = std::function<QDateTime()>;

    // The name the system lists the assertion under.
    static constexpr auto assertionName = "Quelda Toolkit";

    static KeepAwake& shared();
    explicit KeepAwake(PowerAssertions::System& system, Clock clock = &QDateTime::currentDateTimeUtc,
                       QObject* parent = nullptr);

    // Without minutes keep-awake lasts until stop(). Whatever was held before is
    // released first; when the system refuses, keep-awake stays off.
    void start(std::optional<int> minutes);
    // Safe when nothing is active.
    void stop();

    bool active() const { return m_active; }
    // When a timed keep-awake ends; absent while off or indefinite.
    std::optional<QDateTime> until() const { return m_until; }
    QDateTime untilValue() const { return m_until.value_or(QDateTime()); }
    // The kind of the next assertion; a change takes effect at the next start.
    bool keepDisplay() const { return m_keepDisplay; }
    void setKeepDisplay(bool keepDisplay);
    // Why the next start cannot hold anything on this machine (no service answers
    // for the kind `keepDisplay` asks for); absent when it can.
    std::optional<QString> unavailable() const;

signals:
    void changed();

private:
    void armEndTimer();

    PowerAssertions::System& m_system;
    Clock m_clock;
    bool m_active = false;
    std::optional<QDateTime> m_until;
    bool m_keepDisplay = true;
    quint32 m_assertion = 0;
    // Counts starts and stops, so an answer that arrives after a later start or
    // stop releases what it got instead of taking over.
    quint64 m_generation = 0;
    QTimer m_timer{this};
};
