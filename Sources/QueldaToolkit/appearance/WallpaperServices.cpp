#include "WallpaperServices.h"

#include "Admin.h"
#include "AtomicFile.h"
#include "DesktopEntries.h"
#include "Localization.h"
#include "MainThread.h"
#include "PathBytes.h"
#include "Process.h"
#include "Roots.h"
#include "WallpaperManager.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <optional>

namespace {

constexpr auto prefix = "--wallpaper-service=";

struct Action {
    WallpaperTarget target;
    const char* name;  // the option's value and the action's id
    const char* title; // what the file manager's menu shows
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
        if (const QString path = PathBytes::fromFileUrl(url); !path.isEmpty() && WallpaperManager::isImageFile(path))
            out.append(url);
    return out;
}

void WallpaperServices::run(const QMimeData* data, WallpaperTarget target)
{
    const QList<QUrl> images = urls(data);
    if (images.isEmpty())
        return;
    const QString first = PathBytes::fromFileUrl(images.constFirst());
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

namespace {

// Everything written carries this name, so only our own is ever removed.
constexpr auto ownName = "com.quelda.toolkit.wallpaper";
// A file of ours holds this line (the scripts of Nautilus, whose file name is the
// menu's title in the interface language of the day it was written).
QByteArray ownLine()
{
    return QByteArray("# ") + ownName
        + QByteArray(": written by Quelda Toolkit while its file-manager wallpaper actions are on");
}

QString xdgFolder(const char* variable, const char* fallback)
{
    const QString set = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(set) ? set : Roots::inHome(QString::fromLatin1(fallback));
}

QString dataHome()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

QString configHome()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

const Action* actionOf(WallpaperTarget target)
{
    for (const Action& a : actions)
        if (a.target == target)
            return &a;
    return nullptr;
}

QString optionOf(const Action& a)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(a.name);
}

bool writeActionFile(const QString& path, const QByteArray& bytes, std::optional<mode_t> mode)
{
    return AtomicFile::write(path, bytes, AtomicFile::Folders::make, mode) == 0;
}

// A regular file (never a link) whose first lines hold our line.
bool writtenByUs(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4096).contains(ownLine());
}

bool removeIfOurs(const QString& path)
{
    return !writtenByUs(path) || QFile::remove(path);
}

constexpr mode_t executableBits = 0755;

// Nautilus: a script per action in its scripts folder; the file name is the title
// its Scripts menu shows.
bool writeNautilus(const QString& executable, const QList<WallpaperTarget>& targets)
{
    bool all = true;
    for (const WallpaperTarget target : targets) {
        const Action* a = actionOf(target);
        const QString title = L(QString::fromUtf8(a->title));
        const QByteArray script = "#!/bin/sh\n" + ownLine() + "\n# Nautilus runs this with the chosen files.\nexec "
            + Admin::shellQuote(executable).toUtf8() + ' ' + optionOf(*a).toUtf8() + " \"$@\"\n";
        all = writeActionFile(WallpaperServices::nautilusFolder() + u'/' + title, script, executableBits) && all;
    }
    return all;
}

bool removeNautilus()
{
    const QString folder = WallpaperServices::nautilusFolder();
    bool all = true;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        all = removeIfOurs(folder + u'/' + name) && all;
    return all;
}

// Dolphin: one service menu with a submenu of the actions. TryExec takes it off the
// menu once the program is gone; a service menu in the home must be executable.
bool writeDolphin(const QString& executable, const QList<WallpaperTarget>& targets)
{
    QString ids, groups;
    for (const WallpaperTarget target : targets) {
        const Action* a = actionOf(target);
        ids += QString::fromLatin1(a->name) + u';';
        groups += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=preferences-desktop-wallpaper\nExec=%3 %4 %F\n")
                      .arg(QString::fromLatin1(a->name), DesktopEntries::escapeValue(L(QString::fromUtf8(a->title))),
                           DesktopEntries::execQuote(executable), optionOf(*a));
    }
    const QString entry = QString::fromUtf8(ownLine())
        + QStringLiteral("\n[Desktop Entry]\nType=Service\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                         "MimeType=image/jpeg;image/png;image/heic;image/tiff;image/webp;image/bmp;\nActions=%1\n"
                         "X-KDE-Submenu=%2\nTryExec=%3\nIcon=preferences-desktop-wallpaper\n")
              .arg(ids, DesktopEntries::escapeValue(L("设为壁纸")), DesktopEntries::escapeValue(executable))
        + groups;
    return writeActionFile(WallpaperServices::dolphinFile(), entry.toUtf8(), executableBits);
}

// Thunar: our actions in its custom actions file, beside the user's own, which stay
// byte for byte as they were.
const QString thunarSkeleton = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n");

QString xmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

// The file as it is without our actions; absent when it is no actions file.
std::optional<QString> withoutOurs(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {}
    if (xml.name() != u"actions")
        return std::nullopt;
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    const QString mark = QStringLiteral("<unique-id>") + QString::fromLatin1(ownName);
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark)) {
        const qsizetype open = text.lastIndexOf(QStringLiteral("<action>"), at);
        qsizetype close = text.indexOf(QStringLiteral("</action>"), at);
        if (open < 0 || close < 0)
            return std::nullopt;
        close += 9;
        if (close < text.size() && text[close] == u'\n')
            ++close;
        text.remove(open, close - open);
    }
    return text;
}

// What Thunar reads while the user has no file of their own: the system's, else none.
QString thunarDefault()
{
    QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/etc/xdg")};
    for (const QString& dir : std::as_const(dirs)) {
        QFile f(Roots::system(dir + QStringLiteral("/Thunar/uca.xml")));
        if (f.open(QIODevice::ReadOnly) && f.size() <= 1024 * 1024)
            if (const auto text = withoutOurs(f.readAll()))
                return *text;
    }
    return thunarSkeleton;
}

bool writeThunar(const QString& executable, const QList<WallpaperTarget>& targets)
{
    const QString file = WallpaperServices::thunarFile();
    QFile existing(file);
    QString text;
    if (existing.exists()) {
        // A file that cannot be read whole, or is no actions file, is the user's
        // and is left as it is.
        if (!existing.open(QIODevice::ReadOnly) || existing.size() > 1024 * 1024)
            return false;
        const auto kept = withoutOurs(existing.readAll());
        if (!kept)
            return false;
        text = *kept;
    } else {
        text = thunarDefault();
    }
    QStringList patterns;
    for (const QString& ext : WallpaperManager::imageExts())
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    QString added;
    for (const WallpaperTarget target : targets) {
        const Action* a = actionOf(target);
        added += QStringLiteral("<action>\n\t<icon>preferences-desktop-wallpaper</icon>\n\t<name>%1</name>\n"
                                "\t<submenu></submenu>\n\t<unique-id>%2-%3</unique-id>\n\t<command>%4 %5 %F</command>\n"
                                "\t<description></description>\n\t<range></range>\n\t<patterns>%6</patterns>\n"
                                "\t<image-files/>\n</action>\n")
                     .arg(xmlText(L(QString::fromUtf8(a->title))), QString::fromLatin1(ownName),
                          QString::fromLatin1(a->name), xmlText(Admin::shellQuote(executable)), optionOf(*a),
                          patterns.join(u';'));
    }
    const qsizetype end = text.lastIndexOf(QStringLiteral("</actions>"));
    if (end < 0)
        return false;
    text.insert(end, added);
    return writeActionFile(file, text.toUtf8(), 0600);
}

bool removeThunar()
{
    const QString file = WallpaperServices::thunarFile();
    QFile existing(file);
    if (!existing.exists())
        return true;
    if (!existing.open(QIODevice::ReadOnly) || existing.size() > 1024 * 1024)
        return false;
    const QByteArray bytes = existing.readAll();
    const auto kept = withoutOurs(bytes);
    if (!kept)
        return false;
    if (kept->toUtf8() == bytes)
        return true;
    // A file that holds only what Thunar would read without it was made for our
    // actions, and goes with them.
    if (*kept == thunarDefault())
        return QFile::remove(file);
    return writeActionFile(file, kept->toUtf8(), std::nullopt); // keeps the file's bits
}

// The MIME handlers earlier versions wrote into the applications folder: desktop
// entries that made the file manager open pictures as wallpaper.
bool removeOldEntries()
{
    bool removed = false;
    for (const QString& folder :
         {Roots::inHome(QStringLiteral(".local/share/applications")), dataHome() + QStringLiteral("/applications")}) {
        for (const Action& a : actions) {
            const QString entry = folder
                + QStringLiteral("/%1-%2.desktop").arg(QString::fromLatin1(ownName), QString::fromLatin1(a.name));
            removed = QFile::remove(entry) || removed;
        }
    }
    if (!removed)
        return false;
    const QString refresh = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!refresh.isEmpty()) {
        Process::Options o;
        o.timeLimitMs = 10'000;
        Process::run(refresh, {dataHome() + QStringLiteral("/applications")}, o);
    }
    return true;
}

} // namespace

WallpaperServices::FileManagers WallpaperServices::FileManagers::installed()
{
    const auto has = [](const char* program) {
        return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
    };
    return {has("nautilus"), has("dolphin"), has("thunar")};
}

QList<WallpaperTarget> WallpaperServices::targetsHere()
{
    // Where the desktop has no screen-saver picture of its own, only the desktop
    // action is offered: the others could only fail.
    return WallpaperManager::screensaverUnavailable().isEmpty() ? WallpaperTargets::all
                                                                : QList<WallpaperTarget>{WallpaperTarget::desktop};
}

QString WallpaperServices::nautilusFolder()
{
    return dataHome() + QStringLiteral("/nautilus/scripts");
}

QString WallpaperServices::dolphinFile()
{
    return dataHome() + QStringLiteral("/kio/servicemenus/") + QString::fromLatin1(ownName)
        + QStringLiteral(".desktop");
}

QString WallpaperServices::thunarFile()
{
    return configHome() + QStringLiteral("/Thunar/uca.xml");
}

bool WallpaperServices::install(const QString& executable)
{
    return install(executable, FileManagers::installed(), targetsHere());
}

bool WallpaperServices::install(const QString& executable, const FileManagers& managers,
                                const QList<WallpaperTarget>& targets)
{
    removeOldEntries();
    // What a file manager no longer here, or a target this desktop lacks, had is
    // taken away with the rest before the present ones are written.
    bool all = removeNautilus();
    if (managers.nautilus)
        all = writeNautilus(executable, targets) && all;
    if (managers.dolphin)
        all = writeDolphin(executable, targets) && all;
    else
        all = removeIfOurs(dolphinFile()) && all;
    all = (managers.thunar ? writeThunar(executable, targets) : removeThunar()) && all;
    return all;
}

bool WallpaperServices::uninstall()
{
    removeOldEntries();
    bool all = removeNautilus();
    all = removeIfOurs(dolphinFile()) && all;
    all = removeThunar() && all;
    return all;
}
