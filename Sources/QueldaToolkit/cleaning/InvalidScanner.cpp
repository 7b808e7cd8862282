/*
 * Finds what removed applications left behind, along with application folders that no longer hold
 * an application and empty folders under the given roots. scan() first collects the identifiers of
 * what is installed, then takes names from the data folders, reads an identifier out of each with
 * bundleID() and reports those isInstalled() cannot tie to anything present. Names that are not
 * identifiers are judged in homeOrphans() by the package history instead. Nothing is deleted here:
 * the outcome is a list of items with notes and grades, and in doubtful cases the tests lean
 * towards treating data as still in use.
 */
#include "InvalidScanner.h"

#include "AppScanner.h"
#include "DesktopEntries.h"
#include "DirWalker.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Impact.h"
#include "InstalledApps.h"
#include "Localization.h"
#include "Packages.h"
#include "PathBytes.h"
#include "Plist.h"
#include "Roots.h"

#include <QDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace InvalidScanner {

namespace {

using Reporter = std::function<void(const QString&)>;

// The reporter may be empty; callers go through here so that they need not test it.
void say(const Reporter& report, const QString& text)
{
    if (report)
        report(text);
}

// access() asks the system about the real user's permission without changing anything; any
// failure, a missing path included, reads as not writable.
bool writable(const QString& path)
{
    return access(PathBytes::encode(path).constData(), W_OK) == 0;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

// Entries the system leaves in a folder on its own: name translations and the
// file manager's metadata. A folder holding nothing else was left behind when only
// the application bundle inside it was deleted.
bool isLeftBehindMetadata(const QString& name)
{
    return name == QLatin1String(".localized") || name == QLatin1String(".DS_Store")
        || name.startsWith(QLatin1String("._")) || name == QLatin1String("Icon\r");
}

// True when some element below the folder (packages not entered, hidden ones
// walked) is named like an application.
bool holdsApplication(const QString& folder)
{
    // The extension is tested before the package rule, since an application is itself a package
    // and would otherwise be stepped over. The first hit stops the walk. Other packages are not
    // entered, so an application embedded in one does not count.
    bool found = false;
    DirWalker::walk(folder, [&found](const DirWalker::Entry& e) {
        const QString name = e.qname();
        if (FolderList::extension(name) == QLatin1String("app")) {
            found = true;
            return DirWalker::Action::Stop;
        }
        if (e.isDir() && FileInfo::hasPackageExtension(name))
            return DirWalker::Action::SkipChildren;
        return DirWalker::Action::Continue;
    });
    return found;
}

// An entry a removed application left in one of the folders applications keep data in.
CleanItem orphanItem(const QString& folder, const QString& name)
{
    const QString path = folder + u'/' + name;
    CleanItem item;
    item.url = path;
    item.title = name;
    item.detail = L("{0} · 未找到对应的应用", FS::tilde(folder));
    item.size = FS::size(path);
    item.date = FS::modDate(path);
    item.group = L("已卸载应用的残留数据（请逐项确认）");
    item.impact = Impact::orphan();
    item.risk = Risk::caution;
    return item;
}

// Walks down from the roots and collects the topmost empty folders: once a folder's whole tree is
// empty it becomes one item and its subfolders are not listed. A folder that is not empty is
// entered to look for empty ones deeper down. With "a/b/c" holding no files and "a" also holding a
// document, only "a/b" is reported. The root itself is never a candidate.
class EmptyWalk {
public:
    explicit EmptyWalk(const Reporter& report)
        : m_report(report)
    {
    }

    void collect(const QString& folder)
    {
        say(m_report, L("扫描空文件夹：{0}", FS::tilde(folder)));
        for (const QString& name : FolderList::names(folder)) {
            // Hidden and skipped folders are passed over here without being entered, yet in
            // isEmptyTree() the same entries make their parent count as not empty.
            if (name.startsWith(u'.') || skipDirNames().contains(name))
                continue;
            const QString path = folder + u'/' + name;
            // A project folder is left out with everything below it, as empty folders can be part
            // of its layout.
            if (!FS::isPlainDir(path) || isProject(path))
                continue;
            if (isEmptyTree(path)) {
                // Overlapping roots meet the same empty folder again; it is one item.
                if (!m_found.contains(path)) {
                    m_found.insert(path);
                    result.append(path);
                }
            } else
                collect(path);
        }
    }

    QStringList result;

private:
    bool isEmptyTree(const QString& folder)
    {
        const auto known = m_memo.constFind(folder);
        if (known != m_memo.constEnd())
            return *known;
        // A folder that cannot be listed counts as not empty; its contents are unknown, so it must
        // not be offered as empty.
        bool empty = FolderList::listable(folder);
        if (empty) {
            for (const QString& name : FolderList::names(folder)) {
                if (name == QLatin1String(".DS_Store"))
                    continue;
                const QString path = folder + u'/' + name;
                // Only plain subfolders that are empty themselves are tolerated. A file, a link, a
                // hidden entry other than .DS_Store, a skipped name or a project settles the
                // answer, and the loop stops there.
                if (name.startsWith(u'.') || skipDirNames().contains(name) || !FS::isPlainDir(path) || isProject(path)
                    || !isEmptyTree(path)) {
                    empty = false;
                    break;
                }
            }
        }
        m_memo.insert(folder, empty);
        return empty;
    }

    // Held by reference, so the reporter must outlive the walk; emptyFolders() ensures this by
    // keeping the walk local.
    const Reporter& m_report;
    // Verdicts of both kinds, by path. collect() asks about a folder and then about its children,
    // which the first question has often visited already; without the memo, deep trees would be
    // walked again at every level. An answer stands for the whole walk, even if the disk changes
    // meanwhile.
    QHash<QString, bool> m_memo;
    QSet<QString> m_found;
};

} // namespace

// Shared with ExternalAppData::shouldSkip(), so a name added here also closes that folder to the
// walks that use that test.
const QSet<QString>& skipDirNames()
{
    static const QSet<QString> names = {QStringLiteral("node_modules"), QStringLiteral("Library"),
                                        QStringLiteral("Applications")};
    return names;
}

const QStringList& projectMarkers()
{
    static const QStringList markers = {
        QStringLiteral(".git"),
        QStringLiteral("package.json"),
        QStringLiteral("composer.json"),
        QStringLiteral("Cargo.toml"),
        QStringLiteral("go.mod"),
        QStringLiteral("pyproject.toml"),
        QStringLiteral("requirements.txt"),
        QStringLiteral("Package.swift"),
        QStringLiteral("Podfile"),
        QStringLiteral("pom.xml"),
        QStringLiteral("build.gradle"),
    };
    return markers;
}

// One marker directly inside the folder is enough, be it a file or a folder. stat() follows links,
// so a marker link whose target is gone does not count.
bool isProject(const QString& folder)
{
    const QByteArray base = PathBytes::encode(folder) + '/';
    struct stat st {};
    for (const QString& marker : projectMarkers())
        if (stat((base + PathBytes::encode(marker)).constData(), &st) == 0)
            return true;
    return false;
}

const QStringList& libraryDirs()
{
    static const QStringList dirs = {
        QStringLiteral("Application Support"),     QStringLiteral("Containers"),   QStringLiteral("Preferences"),
        QStringLiteral("Saved Application State"), QStringLiteral("HTTPStorages"), QStringLiteral("WebKit"),
        QStringLiteral("Application Scripts"),     QStringLiteral("Logs"),
    };
    return dirs;
}

// Reads a bundle identifier out of a file or folder name, in lower case, or gives nothing when the
// name does not look like one. "com.example.Tool.plist" loses its suffix, splits into three parts
// and yields "com.example.tool"; "example.Tool" has two parts and is refused. Refusal protects the
// entry from the identifier test, so the checks are strict on purpose.
std::optional<QString> bundleID(const QString& name)
{
    QString stripped = name;
    for (const char* suffix : {".plist", ".savedState", ".binarycookies"})
        if (stripped.endsWith(QLatin1String(suffix)))
            stripped.chop(qsizetype(strlen(suffix)));
    const QStringList parts = stripped.split(u'.');
    if (parts.size() < 3)
        return std::nullopt;
    for (const QString& part : parts) {
        // The emptiness test is needed because all_of is true for an empty part, which would let
        // "com..tool" through.
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), isWordChar))
            return std::nullopt;
    }
    const QString& first = parts.first();
    // The first part has to resemble a top-level domain: letters only and at most six of them.
    // This turns away dotted names such as "version2.0.1".
    if (first.size() > 6 || !std::all_of(first.begin(), first.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    const QString lower = stripped.toLower();
    // Apple's own data, group containers and this application's own data are never treated as
    // leftovers. "group" has five letters and would pass the test above, so it is named here.
    if (lower.startsWith(QLatin1String("com.apple.")) || lower.startsWith(QLatin1String("group."))
        || lower == AppScanner::ownBundleID())
        return std::nullopt;
    return lower;
}

// Both sides must be in lower case, as the comparison is exact. Besides equality, a relation in
// either direction counts, because helpers and variants store data under longer or shorter
// identifiers than the application's own.
bool isInstalled(const QString& id, const QSet<QString>& installed)
{
    if (installed.contains(id))
        return true;
    QStringList parts = id.split(u'.', Qt::SkipEmptyParts);
    // Shortens the identifier from the end: "com.example.tool.helper" is tried as
    // "com.example.tool" and then as "com.example". It stops at two parts, so a bare "com" is
    // never looked up.
    while (parts.size() >= 3) {
        parts.removeLast();
        if (installed.contains(parts.join(u'.')))
            return true;
    }
    // The other direction: "com.example.tool" is in use when "com.example.tool.mac" is installed.
    // The added dot keeps "com.example.toolbox" from counting.
    const QString prefix = id + u'.';
    return std::any_of(installed.begin(), installed.end(),
                       [&prefix](const QString& i) { return i.startsWith(prefix); });
}

// Builds the lower-case set that isInstalled() searches, from several sources on purpose: an
// identifier missing here makes live data look orphaned, whereas one too many merely hides a
// leftover.
QSet<QString> installedBundleIDs()
{
    QStringList candidates = FS::run(QStringLiteral("/usr/bin/mdfind"),
                                     {QStringLiteral("kMDItemContentType == 'com.apple.application-bundle'")})
                                 .split(u'\n', Qt::SkipEmptyParts);
    candidates += AppScanner::installedApps();
    // These folders are read directly as well, so that applications the Spotlight query does not
    // return are still counted. The set below merges paths met twice.
    for (const char* folder : {"/System/Applications", "/System/Applications/Utilities", "/Applications/Utilities",
                               "/System/Library/CoreServices"}) {
        const QString dir = Roots::system(QString::fromLatin1(folder));
        for (const QString& name : FolderList::names(dir))
            candidates.append(dir + u'/' + name);
    }
    QSet<QString> apps;
    for (const QString& path : candidates) {
        if (FolderList::extension(path) == QLatin1String("app"))
            apps.insert(path);
    }
    QSet<QString> ids = AppScanner::bundleIdentifiers(apps);
    for (const QString& id : DesktopEntries::ids())
        ids.insert(id.toLower());
    for (const InstalledApps::FlatpakApp& app : InstalledApps::flatpakApps())
        ids.insert(app.id.toLower());
    QStringList services;
    for (const QString& data : DesktopEntries::dataFolders())
        services.append(data + QStringLiteral("/dbus-1/services"));
    for (const QString& folder : services)
        for (const QString& name : FolderList::names(folder, false))
            if (name.endsWith(QLatin1String(".service")))
                ids.insert(name.chopped(8).toLower());
    return ids;
}

// Gives the names under which a removed package may have stored its data: its own, and the stem
// left after a packaging suffix, as "tool-bin" also yields "tool".
QSet<QString> removedProgramNames()
{
    QSet<QString> names;
    for (const QString& package : Packages::removedNames()) {
        names.insert(package);
        // Each suffix is tried on the full name, not on an already shortened one. The stem must
        // keep at least three characters: "abc-bin" has 7, more than 4 + 2, and gives "abc";
        // "ab-bin" has 6 and gives no stem.
        for (const char* suffix : {"-desktop", "-bin", "-stable", "-beta", "-app", "-client"})
            if (package.endsWith(QLatin1String(suffix)) && package.size() > qsizetype(strlen(suffix)) + 2)
                names.insert(package.chopped(qsizetype(strlen(suffix))));
    }
    return names;
}

// These names veto a removal: a program can be present again under another package or without one.
// Packages, commands on the PATH and desktop entries each contribute, the last with their id,
// title and the file name of the program they start.
QSet<QString> installedProgramNames()
{
    QSet<QString> names;
    for (const Packages::Installed& p : Packages::installed())
        names.insert(p.name);
    // Relative PATH entries are ignored, since they would depend on the current directory.
    for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
        if (folder.startsWith(u'/'))
            for (const QString& name : FolderList::names(Roots::system(folder), false))
                names.insert(name.toLower());
    for (const DesktopEntries::Application& app : DesktopEntries::applications()) {
        names.insert(app.id.toLower());
        names.insert(app.name.toLower());
        if (const auto group = DesktopEntries::readGroup(app.file))
            names.insert(FolderList::fileName(DesktopEntries::execProgram(group->value("Exec"))).toLower());
    }
    return names;
}

QList<CleanItem> homeOrphans(const QSet<QString>& installedIDs, const Reporter& report)
{
    const QSet<QString> removedNames = removedProgramNames();
    // Reading the PATH folders and desktop entries is skipped when no package was removed, as no
    // name can then pass the test below.
    const QSet<QString> installedNames = removedNames.isEmpty() ? QSet<QString>() : installedProgramNames();
    const auto removedProgram = [&](const QString& name) {
        const QString lower = name.toLower();
        // A name needs proof of removal, no sign of a present program and no place among the
        // shared names; an unknown name is therefore left alone.
        return removedNames.contains(lower) && !installedNames.contains(lower)
            && !AppScanner::sharedDataNames().contains(lower);
    };
    QList<CleanItem> items;
    const auto add = [&](const QString& folder, const QString& name) {
        say(report, L("检查 {0}", FS::tilde(folder + u'/' + name)));
        items.append(orphanItem(folder, name));
    };

    for (const QString& folder : AppScanner::dataFolders()) {
        for (const QString& name : FolderList::names(folder, false)) {
            if (AppScanner::sharedDataNames().contains(name.toLower()))
                continue;
            // A name that reads as an identifier is judged by identifier alone, and may be a file
            // or a folder. The package history is consulted only for other names, and only for
            // folders.
            if (const auto id = bundleID(name)) {
                if (!isInstalled(*id, installedIDs))
                    add(folder, name);
            } else if (FS::isPlainDir(folder + u'/' + name) && removedProgram(name)) {
                add(folder, name);
            }
        }
    }
    const QString flatpakData = AppScanner::flatpakDataFolder();
    for (const QString& name : FolderList::names(flatpakData, false)) {
        if (InstalledApps::isFlatpakId(name) && !isInstalled(name.toLower(), installedIDs))
            add(flatpakData, name);
    }
    const QString home = FS::home();
    for (const QString& name : FolderList::names(home)) {
        // The leading dot is dropped before the lookup, so ".tool" is judged as "tool"; the length
        // test excludes a name that is only a dot.
        if (name.size() > 1 && name.startsWith(u'.') && FS::isPlainDir(home + u'/' + name)
            && removedProgram(name.mid(1)))
            add(home, name);
    }
    return items;
}

QStringList emptyFolders(const QStringList& roots, const Reporter& report)
{
    // One walk serves the whole list of roots, so its memo and its set of found paths carry over
    // when one root lies inside another.
    EmptyWalk walk(report);
    for (const QString& root : roots)
        walk.collect(root);
    return walk.result;
}

// Offers the folders directly under Applications that are neither links nor packages, hold no
// application and are under 1 MiB in size. An entry that cannot be read is passed over.
QList<CleanItem> appShells()
{
    QList<CleanItem> items;
    const QString applications = Roots::system(QStringLiteral("/Applications"));
    for (const QString& name : FolderList::names(applications)) {
        const QString path = applications + u'/' + name;
        const FileInfo info = FileInfo::read(path);
        if (!info.ok || !info.isDir || info.isSymlink || info.isPackage(path))
            continue;
        if (name == QLatin1String("Utilities") || name == QLatin1String("Safari.app"))
            continue;
        if (holdsApplication(path))
            continue;
        const qint64 size = FS::size(path);
        // The limit is inclusive: 1048575 bytes still qualify, 1048576 do not. A larger folder
        // probably holds something other than remains.
        if (size > 1048575)
            continue;
        const QStringList remaining = FolderList::names(path);
        CleanItem item;
        item.url = path;
        item.title = name;
        item.detail = FS::tilde(path);
        item.size = size;
        item.date = FS::modDate(path);
        item.group = L("应用程序文件夹里的空壳");
        // Only a folder holding nothing but what the system put there is chosen for
        // the user; anything else in it may be the user's own.
        item.preselected = std::all_of(remaining.begin(), remaining.end(), isLeftBehindMetadata);
        // Removing an entry takes write permission on the folder that contains it, and emptying or
        // moving a folder can need it on the folder itself, so both are asked.
        if (!(writable(applications) && writable(path)))
            item.adminReason = L("属于管理员");
        item.impact = L("里面已经没有应用，只剩名称翻译之类的小文件，是只删了 .app 后留下的。");
        item.risk = Risk::safe;
        items.append(item);
    }
    return items;
}

// The installed identifiers are collected first because the searches for leftovers depend on them.
// The result keeps a fixed order: leftovers from the largest down, then application shells, then
// empty folders in the order they were found.
QList<CleanItem> scan(const QStringList& roots, const Reporter& report)
{
    say(report, L("正在收集已安装应用…"));
    const QSet<QString> installed = installedBundleIDs();
    const QString library = FS::home() + QStringLiteral("/Library");

    QList<CleanItem> removed;
    for (const QString& dir : libraryDirs()) {
        const QString folder = library + u'/' + dir;
        // Entries are not required to be folders, as a preferences file is a leftover too. A name
        // without an identifier is ignored here, since it gives nothing to compare.
        for (const QString& name : FolderList::names(folder)) {
            const auto id = bundleID(name);
            if (!id || isInstalled(*id, installed))
                continue;
            say(report, L("检查 {0}/{1}", dir, name));
            removed.append(orphanItem(folder, name));
        }
    }
    removed += homeOrphans(installed, report);
    for (const auto& [entry, path] : ExternalAppData::orphans(installed)) {
        say(report, L("检查 {0}", FS::tilde(path)));
        CleanItem item;
        item.url = path;
        item.title = FolderList::fileName(path);
        item.detail = L("{0} · 对应的应用已卸载", FS::tilde(FolderList::parent(path)));
        item.size = FS::size(path);
        item.date = FS::modDate(path);
        item.group = L("已卸载应用留在用户文件夹里的数据");
        item.impact = L(
            "这个应用把缓存、特效素材和剪辑草稿放在这里，卸载应用时系统不会删。应用已经不在了，这些基本用不上；如果还想留着以前的草稿或导出的作品，先打开看看再删。");
        item.risk = Risk::caution;
        removed.append(item);
    }
    const QStringList empty = emptyFolders(roots, report);

    // Sorted before the other kinds are added, so the sizes order only the leftovers; the stable
    // sort keeps those of equal size in the order they were found.
    std::stable_sort(removed.begin(), removed.end(),
                     [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
    QList<CleanItem> result = removed + appShells();
    for (const QString& path : empty) {
        CleanItem item;
        item.url = path;
        item.title = FolderList::fileName(path);
        item.detail = FS::tilde(path);
        // Such a tree holds nothing beyond folders and .DS_Store files, so no size is measured.
        item.size = 0;
        item.date = FS::modDate(path);
        item.group = L("空文件夹");
        item.impact = Impact::emptyFolder();
        item.risk = Risk::safe;
        result.append(item);
    }
    return result;
}

} // namespace InvalidScanner
