#include "DBusPowerAssertions.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString logindService = QStringLiteral("org.freedesktop.login1");

// Runs `done` with the reply once it arrives, on the thread that made the call.
template <typename Reply, typename Done>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& call, QObject* context, Done done)
{
    if (!bus.isConnected()) {
        done(Reply());
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         done(Reply(*w));
                         w->deleteLater();
                     });
}

// Whether the bus has `service` running or can start it. The bus daemon answers at
// once; the bound only keeps a stuck one from holding the caller.
bool reachable(const QDBusConnection& bus, const QString& service)
{
    if (!bus.isConnected())
        return false;
    const auto ask = [&bus](const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
    };
    return ask(QStringLiteral("NameHasOwner"), {service}).toBool()
        || ask(QStringLiteral("ListActivatableNames"), {}).toStringList().contains(service);
}

} // namespace

namespace PowerAssertions {

QString typeName(Type type)
{
    return type == Type::preventUserIdleDisplaySleep ? QStringLiteral("PreventUserIdleDisplaySleep")
                                                     : QStringLiteral("PreventUserIdleSystemSleep");
}

System& desktop()
{
    static auto* assertions = new DBusPowerAssertions(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    return *assertions;
}

} // namespace PowerAssertions

DBusPowerAssertions::DBusPowerAssertions(QDBusConnection session, QDBusConnection system)
    : m_session(std::move(session))
    , m_system(std::move(system))
{
}

quint32 DBusPowerAssertions::keep(Held held)
{
    const quint32 id = m_nextID++;
    m_held.emplace(id, std::move(held));
    return id;
}

void DBusPowerAssertions::create(PowerAssertions::Type type, const QString& name, const QString& reason,
                                 Created created)
{
    if (type == PowerAssertions::Type::preventUserIdleDisplaySleep) {
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                           QStringLiteral("Inhibit"));
        call << name << reason;
        whenAnswered<QDBusPendingReply<uint>>(
            m_session, call, this, [this, created](const QDBusPendingReply<uint>& reply) {
                created(reply.isValid() ? std::optional(keep(reply.value())) : std::nullopt);
            });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << name << reason << QStringLiteral("block");
    whenAnswered<QDBusPendingReply<QDBusUnixFileDescriptor>>(
        m_system, call, this, [this, created](const QDBusPendingReply<QDBusUnixFileDescriptor>& reply) {
            const bool held = reply.isValid() && reply.value().isValid();
            created(held ? std::optional(keep(reply.value())) : std::nullopt);
        });
}

void DBusPowerAssertions::release(quint32 id)
{
    const auto it = m_held.find(id);
    if (it == m_held.end())
        return;
    if (const uint* cookie = std::get_if<uint>(&it->second)) {
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                           QStringLiteral("UnInhibit"));
        call << *cookie;
        m_session.send(call);
    }
    // The lock's descriptor closes with the last copy, which the map holds.
    m_held.erase(it);
}

bool DBusPowerAssertions::available(PowerAssertions::Type type)
{
    return type == PowerAssertions::Type::preventUserIdleDisplaySleep ? reachable(m_session, screenSaverService)
                                                                      : reachable(m_system, logindService);
}
