#include "FileActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <functional>

namespace FileActions {

namespace {

void openParent(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Asks the file manager on the session bus to show the items (ShowItems) or the
// folders (ShowFolders); `fallback` runs when none answers. Asynchronous, so a slow
// or missing file manager never stalls the window.
void askFileManager(const char* method, const QStringList& paths, std::function<void()> fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [fallback = std::move(fallback)](QDBusPendingCallWatcher* w) {
        if (w->isError())
            fallback();
        w->deleteLater();
    });
}

} // namespace

void reveal(const QString& path)
{
    revealAll(QStringList{path});
}

void revealAll(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    askFileManager("ShowItems", paths, [first = paths.first()] { openParent(first); });
}

void showFolder(const QString& folder)
{
    askFileManager("ShowFolders", {folder}, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
}

bool wouldRun(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    if (info.isExecutable())
        return true;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    for (const char* name : {"application/x-executable", "application/x-sharedlib", "application/x-desktop",
                             "application/x-shellscript", "text/x-script", "application/x-ms-dos-executable",
                             "application/vnd.appimage", "application/x-msdownload"}) {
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
