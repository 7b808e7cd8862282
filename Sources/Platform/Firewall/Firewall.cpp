#include "Firewall.h"

#include "Roots.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>

namespace Firewall {

namespace {

// Each question gets a connection of its own name, so threads never share one.
QAtomicInt connections;

bool firewalldRuns()
{
    const QString socket = Roots::system(QStringLiteral("/run/dbus/system_bus_socket"));
    if (!QFile::exists(socket))
        return false;
    const QString name = QStringLiteral("quelda-firewall-%1").arg(connections.fetchAndAddRelaxed(1));
    bool runs = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + socket, name);
        if (bus.isConnected()) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                QStringLiteral("org.fedoraproject.FirewallD1"), QStringLiteral("/org/fedoraproject/FirewallD1"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QStringLiteral("org.fedoraproject.FirewallD1") << QStringLiteral("state");
            // A bus that does not answer must not hold up the security review.
            const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                runs = reply.arguments().first().value<QDBusVariant>().variant().toString() == QLatin1String("RUNNING");
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return runs;
}

} // namespace

std::optional<bool> ufwEnabled(const QByteArray& conf)
{
    std::optional<bool> on;
    for (QByteArray line : conf.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("ENABLED="))
            continue;
        QByteArray value = line.mid(8).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        on = value.toLower() == "yes";
    }
    return on;
}

bool enabled()
{
    QFile conf(Roots::system(QStringLiteral("/etc/ufw/ufw.conf")));
    if (conf.open(QIODevice::ReadOnly))
        if (const auto on = ufwEnabled(conf.read(64 * 1024)))
            return *on;
    return firewalldRuns();
}

Process::Result socketfilterfw(const QStringList& args)
{
    Process::Result r;
    r.started = true;
    if (args != QStringList{QStringLiteral("--getglobalstate")}) {
        r.exitStatus = 1;
        r.err = "usage: socketfilterfw --getglobalstate\n";
        return r;
    }
    r.exitStatus = 0;
    r.out = enabled() ? "Firewall is enabled. (State = 1)\n" : "Firewall is disabled. (State = 0)\n";
    return r;
}

} // namespace Firewall
