#pragma once

#include "PowerAssertions.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <map>
#include <variant>

// Assertions as the idle inhibitors of this desktop:
//   - keeping the display on is an inhibition of the session's screen saver
//     (org.freedesktop.ScreenSaver.Inhibit), which also holds off idle suspend;
//     releasing it hands the cookie back (UnInhibit);
//   - keeping only the computer awake is a logind "idle" inhibitor lock in "block"
//     mode: idle sleep only, so the user can still suspend on purpose; releasing it
//     closes the lock's descriptor.
// A bus or service that is missing or refuses answers "refused"; a type is
// available while its bus is connected and its service runs or can be started.
class DBusPowerAssertions final : public QObject, public PowerAssertions::System {
    Q_OBJECT
public:
    DBusPowerAssertions(QDBusConnection session, QDBusConnection system);

    void create(PowerAssertions::Type type, const QString& name, const QString& reason, Created created) override;
    void release(quint32 id) override;
    bool available(PowerAssertions::Type type) override;

private:
    using Held = std::variant<uint, QDBusUnixFileDescriptor>; // a screen-saver cookie or a logind lock
    quint32 keep(Held held);

    QDBusConnection m_session;
    QDBusConnection m_system;
    std::map<quint32, Held> m_held;
    quint32 m_nextID = 1;
};
