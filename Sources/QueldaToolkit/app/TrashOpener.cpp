#include "TrashOpener.h"

#include "Trash.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

namespace TrashOpener {

namespace {

constexpr int answerTimeoutMs = 3000;

void openTrashFolder(const FolderOpener& fallback)
{
    // Opening an empty Trash shows an empty folder, as the file manager would.
    Trash::makeHomeTrash();
    if (fallback)
        fallback(Trash::homeTrash() + QStringLiteral("/files"));
}

} // namespace

void openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void open(const QDBusConnection& bus, FolderOpener fallback)
{
    if (!bus.isConnected()) {
        openTrashFolder(fallback);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
    call << QStringList{QStringLiteral("trash:///")} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback = std::move(fallback)](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             openTrashFolder(fallback);
                         w->deleteLater();
                     });
}

} // namespace TrashOpener
