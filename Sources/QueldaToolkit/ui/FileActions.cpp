#include "FileActions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace FileActions {

void askFileManager(const QDBusConnection& bus, const QString& method, const QStringList& uris,
                    std::function<void()> fallback, int timeoutMs)
{
    if (!bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << uris << QString();
    // The wait belongs to the application, so it is freed at quit even while the
    // file manager is still silent. Our own timer bounds it: a file manager that
    // takes the call and never answers must not leave the user with nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), QCoreApplication::instance());
    auto* limit = new QTimer(watcher);
    limit->setSingleShot(true);
    // Whichever comes first, the answer or the time limit, decides; the other is
    // dropped with the watcher.
    const auto decide = [watcher, limit, fallback = std::move(fallback)](bool failed) {
        limit->stop();
        QObject::disconnect(watcher, &QDBusPendingCallWatcher::finished, nullptr, nullptr);
        if (failed && fallback)
            fallback();
        watcher->deleteLater();
    };
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [decide](QDBusPendingCallWatcher* w) { decide(w->isError()); });
    QObject::connect(limit, &QTimer::timeout, watcher, [decide] { decide(true); });
    limit->start(timeoutMs);
}

namespace {

QStringList fileUris(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return uris;
}

} // namespace

void openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void reveal(const QString& path, const QDBusConnection& bus, const std::function<void(const QString&)>& folderOpener,
            int timeoutMs)
{
    revealAll({path}, bus, folderOpener, timeoutMs);
}

void revealAll(const QStringList& paths, const QDBusConnection& bus,
               const std::function<void(const QString&)>& folderOpener, int timeoutMs)
{
    if (paths.isEmpty())
        return;
    const QString parent = QFileInfo(paths.first()).absolutePath();
    askFileManager(
        bus, QStringLiteral("ShowItems"), fileUris(paths),
        [folderOpener, parent] {
            if (folderOpener)
                folderOpener(parent);
        },
        timeoutMs);
}

void showFolder(const QString& folder)
{
    askFileManager(QDBusConnection::sessionBus(), QStringLiteral("ShowFolders"), fileUris({folder}),
                   [folder] { openFolder(folder); });
}

bool wouldRun(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    if (info.isExecutable())
        return true;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    for (const char* name :
         {"application/x-executable", "application/x-sharedlib", "application/x-desktop", "application/x-shellscript",
          "text/x-script", "application/x-ms-dos-executable", "application/vnd.appimage", "application/x-msdownload"}) {
        if (mime.inherits(QString::fromLatin1(name)))
            return true;
    }
    const QString suffix = info.suffix().toLower();
    return suffix == u"desktop" || suffix == u"command" || suffix == u"sh" || suffix == u"tool";
}

void open(const QString& path)
{
    if (wouldRun(path)) {
        reveal(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace FileActions
