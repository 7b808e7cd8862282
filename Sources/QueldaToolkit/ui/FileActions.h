#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// What the row's context menu does with an item: show it in the desktop's file
// manager, or open it in its default application.
namespace FileActions {

// How long the desktop's file manager may take to answer before the fallback runs.
constexpr int fileManagerTimeoutMs = 3000;

// Asks the desktop's file manager (org.freedesktop.FileManager1 on the bus) to run
// `method` ("ShowItems", "ShowFolders") with the URIs. When the bus is not there,
// the file manager refuses, or it has not answered within the time limit,
// `fallback` runs instead. Returns at once; the answer is awaited on the event loop
// and everything kept for it is freed once it or the time limit comes.
void askFileManager(const QDBusConnection& bus, const QString& method, const QStringList& uris,
                    std::function<void()> fallback, int timeoutMs = fileManagerTimeoutMs);

// Where a request to show or open a place tells that nothing on this desktop could
// do it, so a page can say so instead of leaving the user waiting for a window.
// Lives on the main thread.
class Reports : public QObject {
    Q_OBJECT
signals:
    // `what` the user asked for failed for `reason`; `path` is the place itself,
    // for the user to reach another way.
    void failed(const QString& what, const QString& path, const QString& reason);
};
Reports& reports();

// Hands `target` to the desktop's opener (xdg-open) as a child of ours and watches
// how it ends: when it cannot start or ends in failure, reports() says `what` failed
// with `shown` as the path. Returns at once.
void openWithDesktop(const QString& target, const QString& what, const QString& shown);

// Opens a folder in the desktop's default application for folders.
void openFolder(const QString& folder);

// Shows the item selected in the file manager, or, when no file manager shows it,
// opens its parent folder: with `folderOpener` when given, else through the
// desktop's opener, and reports() says when that failed too.
void reveal(const QString& path, const QDBusConnection& bus = QDBusConnection::sessionBus(),
            const std::function<void(const QString& folder)>& folderOpener = {}, int timeoutMs = fileManagerTimeoutMs);
// Shows several items selected at once (in the folder of the first when no file
// manager shows them).
void revealAll(const QStringList& paths, const QDBusConnection& bus = QDBusConnection::sessionBus(),
               const std::function<void(const QString& folder)>& folderOpener = {},
               int timeoutMs = fileManagerTimeoutMs);

// Opens a folder in the file manager, or in the desktop's default application for
// folders when no file manager shows it.
void showFolder(const QString& folder);

// Opens the item in its default application. Programs, scripts and desktop entries
// are revealed instead: a cleaning list is no place to start one by accident.
void open(const QString& path);

// True for items that opening would run: executable files, scripts and desktop entries.
bool wouldRun(const QString& path);

} // namespace FileActions
