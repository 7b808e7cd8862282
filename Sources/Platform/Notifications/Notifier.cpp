/*
 * Hands a notice to a replaceable sink or, when none is set, to the session bus's notification
 * service through an asynchronous Notify call. The id in the service's reply is kept under the
 * notice's identifier and sent along as the id to replace on the next post. One mutex guards both
 * the sink and the id table.
 */
#include "Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QMutex>
#include <QUuid>

namespace Notifier {
namespace {

QMutex& mutex()
{
    static QMutex m;
    return m;
}

Sink& customSink()
{
    static Sink sink;
    return sink;
}

// The service's id of the last notice posted under each identifier, so a later
// notice with the same identifier replaces it as the platform would.
QHash<QString, uint>& shownIds()
{
    static QHash<QString, uint> ids;
    return ids;
}

void postOverDBus(const Notice& notice)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Zero, which is also what the table gives for an unknown identifier, asks the service for a
    // new notification instead of a replacement.
    uint replaces = 0;
    {
        QMutexLocker locker(&mutex());
        replaces = shownIds().value(notice.identifier);
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), !notice.sound);
    if (notice.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    call << QStringLiteral("QueldaToolkit") << replaces << QString() << notice.title << escapeMarkup(notice.body)
         << QStringList() << hints << qint32(-1);
    // The watcher has no parent, so the deleteLater in its handler is what frees it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply comes after this function has returned, when the caller's notice may be gone,
    // hence the copy.
    const QString identifier = notice.identifier;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [identifier](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        // An error reply leaves the table as it was.
        if (reply.isValid()) {
            QMutexLocker locker(&mutex());
            shownIds().insert(identifier, reply.value());
        }
        w->deleteLater();
    });
}

} // namespace

void post(const Notice& notice)
{
    // The sink is copied under the lock and called after its release: the mutex is not recursive,
    // and postOverDBus locks it again.
    Sink sink;
    {
        QMutexLocker locker(&mutex());
        sink = customSink();
    }
    if (sink)
        sink(notice);
    else
        postOverDBus(notice);
}

void setSink(Sink sink)
{
    QMutexLocker locker(&mutex());
    customSink() = std::move(sink);
}

QString uniqueIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString escapeMarkup(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace Notifier
