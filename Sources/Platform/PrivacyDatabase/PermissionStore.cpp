#include "PermissionStore.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QMutex>

namespace PermissionStore {

namespace {

constexpr int callLimitMs = 1000;
// Far more applications than any desktop has; the rest of a larger answer is not read.
constexpr int maxApps = 10000;

QMutex mutex;
std::optional<QDBusConnection> replacement;

QDBusConnection bus()
{
    QMutexLocker lock(&mutex);
    return replacement ? *replacement : QDBusConnection::sessionBus();
}

struct Entry {
    const char* table;
    const char* id;
};
constexpr Entry entries[] = {{"devices", "camera"}, {"devices", "microphone"}, {"screenshot", "screenshot"}};

// The a{sas} of a Lookup answer: application id → its permissions.
QList<std::pair<QString, QStringList>> permissions(const QVariant& value)
{
    QList<std::pair<QString, QStringList>> list;
    if (!value.canConvert<QDBusArgument>())
        return list;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sas}"))
        return list;
    argument.beginMap();
    while (!argument.atEnd() && list.size() < maxApps) {
        QString app;
        QStringList granted;
        argument.beginMapEntry();
        argument >> app >> granted;
        argument.endMapEntry();
        list.append({app, granted});
    }
    argument.endMap();
    return list;
}

} // namespace

std::optional<QList<Grant>> grants()
{
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        return std::nullopt;
    QList<Grant> list;
    bool answered = false;
    for (const Entry& e : entries) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
            QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Lookup"));
        call << QString::fromLatin1(e.table) << QString::fromLatin1(e.id);
        const QDBusMessage reply = connection.call(call, QDBus::Block, callLimitMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // The store's own errors (an entry nobody was asked about yet) are
            // answers; the bus's (no such service, no reply) are not, and the
            // next question would fare no better.
            if (!reply.errorName().startsWith(QLatin1String("org.freedesktop.portal.Error.")))
                break;
            answered = true;
            continue;
        }
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        answered = true;
        for (const auto& [app, granted] : permissions(reply.arguments().first()))
            list.append({QString::fromLatin1(e.id), app, granted.contains(QStringLiteral("yes"))});
    }
    if (!answered)
        return std::nullopt;
    return list;
}

void setBus(std::optional<QDBusConnection> bus)
{
    QMutexLocker lock(&mutex);
    replacement = std::move(bus);
}

} // namespace PermissionStore
