#include "WallpaperServices.h"

#include "AtomicFile.h"
#include "DesktopEntries.h"
#include "Localization.h"
#include "MainThread.h"
#include "Process.h"
#include "Roots.h"
#include "WallpaperManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>

namespace {

constexpr auto prefix = "--wallpaper-service=";

struct Action {
    WallpaperTarget target;
    const char* name;  // the option's value and the entry's file name
    const char* title; // what "Open With" shows
};

const Action actions[] = {
    {WallpaperTarget::desktop, "desktop", "设为桌面图片"},
    {WallpaperTarget::screensaver, "screensaver", "设为屏保图片"},
    {WallpaperTarget::both, "both", "设为桌面和屏保图片"},
};

} // namespace

QList<QUrl> WallpaperServices::urls(const QMimeData* data)
{
    QList<QUrl> out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && WallpaperManager::isImageFile(url.toLocalFile()))
            out.append(url);
    return out;
}

void WallpaperServices::run(const QMimeData* data, WallpaperTarget target)
{
    const QList<QUrl> images = urls(data);
    if (images.isEmpty())
        return;
    const QString first = images.constFirst().toLocalFile();
    WallpaperManager* manager = &m_manager;
    MainThread::post([manager, first, target] { manager->set(first, target); });
}

QString WallpaperServices::option(WallpaperTarget target)
{
    for (const Action& a : actions)
        if (a.target == target)
            return QString::fromLatin1(prefix) + QString::fromLatin1(a.name);
    return {};
}

bool WallpaperServices::isRequest(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.constFirst().startsWith(QString::fromLatin1(prefix));
}

bool WallpaperServices::handle(const QStringList& arguments)
{
    if (!isRequest(arguments))
        return false;
    const QString name = arguments.constFirst().mid(int(qstrlen(prefix)));
    QMimeData data;
    QList<QUrl> files;
    for (const QString& path : arguments.mid(1))
        files.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    data.setUrls(files);
    for (const Action& a : actions)
        if (name == QString::fromLatin1(a.name))
            run(&data, a.target);
    return true;
}

QString WallpaperServices::entriesFolder()
{
    return Roots::inHome(QStringLiteral(".local/share/applications"));
}

bool WallpaperServices::install(const QString& executable)
{
    const QString folder = entriesFolder();
    if (!QDir().mkpath(folder))
        return false;
    bool all = true;
    for (const Action& a : actions) {
        const QString entry =
            QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=preferences-desktop-wallpaper\n"
                           "Exec=%2 %3 %F\nMimeType=image/jpeg;image/png;image/heic;image/tiff;image/webp;image/bmp;\n"
                           "NoDisplay=true\nTerminal=false\n")
                .arg(L(QString::fromUtf8(a.title)), DesktopEntries::execQuote(executable),
                     QString::fromLatin1(prefix) + QString::fromLatin1(a.name));
        const QString file =
            folder + QStringLiteral("/com.quelda.toolkit.wallpaper-%1.desktop").arg(QString::fromLatin1(a.name));
        all = AtomicFile::write(file, entry.toUtf8()) == 0 && all;
    }
    const QString refresh = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!refresh.isEmpty()) {
        Process::Options o;
        o.timeLimitMs = 10'000;
        Process::run(refresh, {folder}, o);
    }
    return all;
}
