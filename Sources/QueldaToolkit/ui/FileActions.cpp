#include "FileActions.h"

#include "Localization.h"
#include "PathBytes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTimer>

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
    // From the path's own bytes: a name that is not UTF-8 reaches the file manager as it is.
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QStringLiteral("file://") + QString::fromLatin1(PathBytes::encode(path).toPercentEncoding("/")));
    return uris;
}

} // namespace

Reports& reports()
{
    // Kept for the life of the process: pages connect to it whenever they are made.
    static auto* instance = new Reports;
    return *instance;
}

namespace {

// Why xdg-open gave up, from its documented exit statuses.
QString openerFailure(QProcess::ExitStatus status, int code)
{
    if (status != QProcess::NormalExit)
        return L("xdg-open 意外退出");
    switch (code) {
    case 2: return L("这个位置已不存在");
    case 3: return L("这台电脑没有能打开它的程序（xdg-open 找不到文件管理器）");
    default: return L("xdg-open 未能打开它（退出状态 {0}）", code);
    }
}

} // namespace

void openWithDesktop(const QString& target, const QString& what, const QString& shown)
{
    // QDesktopServices would report success as soon as xdg-open started, whatever
    // came of it; its exit status is the only word on whether a window opened.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setStandardInputFile(QProcess::nullDevice());
    // Its complaints are ours to tell, in the interface language, not the terminal's.
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener, [opener, what, shown](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            emit reports().failed(what, shown, openerFailure(status, code));
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, what, shown](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        emit reports().failed(what, shown, L("这台电脑没有 xdg-open，无法打开文件管理器"));
        opener->deleteLater();
    });
    // Without a desktop environment xdg-open waits for the program it started. At
    // quit only it goes, not that program, which its parent's end does not touch.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, opener, [opener] {
        QObject::disconnect(opener, nullptr, nullptr, nullptr);
        opener->kill();
        opener->waitForFinished(1000);
    });
    // A path whose name is not UTF-8 goes as a URI of its bytes, which an argument
    // made from the text could not carry.
    opener->start(
        QStringLiteral("xdg-open"),
        {PathBytes::hasEscapedBytes(target) && target.startsWith(u'/') ? fileUris({target}).first() : target});
}

void openFolder(const QString& folder)
{
    openWithDesktop(folder, L("无法打开文件夹"), folder);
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
    // One item is named itself, so the user can find it from the notice; several
    // by the folder they were shown in.
    const QString shown = paths.size() == 1 ? paths.first() : parent;
    askFileManager(
        bus, QStringLiteral("ShowItems"), fileUris(paths),
        [folderOpener, parent, shown] {
            if (folderOpener)
                folderOpener(parent);
            else
                openWithDesktop(parent, L("无法在文件管理器中显示"), shown);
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
    // Qt's file classes cannot name such a file, so nothing tells what it is: it is
    // shown rather than started.
    if (PathBytes::hasEscapedBytes(path))
        return true;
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
    openWithDesktop(path, L("无法打开"), path);
}

} // namespace FileActions
