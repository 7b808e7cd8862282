/*
 * Builds the uninstall list in two passes. scan() first turns each application into a Pending,
 * reading bundles itself and handing the entries of InstalledApps to fromInstalled(), and gathers
 * possible leftovers without judging them. Only when all applications are known does it drop the
 * leftovers that are shared or overlap an application, and then work out sizes, detail lines and
 * administrator reasons. Identifiers are compared in lower case throughout, so both sides of a
 * comparison must be lowered first. Nothing is removed here; the items only describe what a
 * removal would take.
 */
#include "AppScanner.h"

#include "ByteCount.h"
#include "FS.h"
#include "FolderList.h"
#include "Impact.h"
#include "InstalledApps.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "Roots.h"
#include "RunningAppList.h"
#include "SpotlightStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>
#include <unistd.h>

namespace AppScanner {

namespace {

bool writable(const QString& path)
{
    // A path that does not exist fails this test too, so needsAdmin() answers true for it.
    return access(path.toLocal8Bit().constData(), W_OK) == 0;
}

std::optional<QString> text(const QVariantMap& map, const char* key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    // A value of another type counts as absent instead of being converted: an integer 12 would
    // otherwise come back as the text "12".
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace

const QString& ownBundleID()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString id = QString::fromLatin1(Defaults::bundleIdentifier).toLower();
    return id;
}

QStringList installedApps()
{
    return LaunchServices::installedApplications();
}

std::optional<QDateTime> lastUsed(const QString& bundle)
{
    return SpotlightStore::lastUsed(bundle);
}

bool needsAdmin(const QString& bundle)
{
    // Taking an entry out of a folder needs write access to that folder, and moving a directory to
    // a new parent also needs it on the directory itself.
    return !writable(bundle) || !writable(FolderList::parent(bundle));
}

namespace {

// One application on its way to a candidate: what its own kind says of it, and
// the leftovers found for it, which are weighed once every application's are known.
struct Pending {
    CleanItem item;      // url, title, date, blocked, impact, risk, remover
    qint64 ownSize = 0;  // the application itself, with the entries that start it
    QStringList entries; // the user's desktop entries that start it
    QStringList found;   // its leftovers
    std::optional<QString> version;
    QString identifier;
    QStringList reasons; // administrator reasons known before the leftovers
    QString mark;        // the kind's mark at the end of the detail line
};

// Programs that start other programs: their names say nothing of the application.
bool isLauncherProgram(const QString& name)
{
    static const QSet<QString> launchers = {
        QStringLiteral("sh"),     QStringLiteral("bash"),     QStringLiteral("dash"),    QStringLiteral("zsh"),
        QStringLiteral("env"),    QStringLiteral("python"),   QStringLiteral("python2"), QStringLiteral("python3"),
        QStringLiteral("perl"),   QStringLiteral("ruby"),     QStringLiteral("java"),    QStringLiteral("node"),
        QStringLiteral("nodejs"), QStringLiteral("mono"),     QStringLiteral("wine"),    QStringLiteral("electron"),
        QStringLiteral("gjs"),    QStringLiteral("lua"),      QStringLiteral("php"),     QStringLiteral("flatpak"),
        QStringLiteral("snap"),   QStringLiteral("xdg-open"), QStringLiteral("gio"),     QStringLiteral("pkexec"),
        QStringLiteral("sudo"),   QStringLiteral("qmlscene"),
    };
    // Versioned interpreters such as "python3.11" are not in the set, so the prefix catches them.
    return launchers.contains(name) || name.startsWith(QLatin1String("python3."));
}

bool isOwn(const InstalledApps::App& app)
{
    const QString id = app.id.toLower();
    if (id == ownBundleID() || id.startsWith(ownBundleID() + u'.'))
        return true;
    // Symbolic links are resolved on both sides. canonicalFilePath() is empty for a missing file,
    // so without the check on self two unresolvable paths would compare equal.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !app.program.isEmpty() && !self.isEmpty() && QFileInfo(app.program).canonicalFilePath() == self;
}

Pending fromInstalled(const InstalledApps::App& app)
{
    using Kind = InstalledApps::App::Kind;
    Pending p;
    p.item.url = app.path;
    p.item.title = app.name;
    p.item.date = app.lastUsed;
    if (!app.version.isEmpty())
        p.version = app.version;
    // For Flatpak the whole ref is shown, while the leftover search below still goes by the id.
    p.identifier = app.kind == Kind::flatpak ? app.ref : app.id;
    p.entries = app.entries;
    // A size the source already knows wins over the measured one. The entries are added because
    // scan() lists them in the item's related paths.
    p.ownSize = app.size.value_or(FS::size(app.path));
    for (const QString& entry : app.entries)
        p.ownSize += FS::size(entry);

    QStringList names{app.name};
    QStringList keys;
    // An id with three or more parts, such as "org.gimp.GIMP", is matched as a key; a plain one
    // such as "firefox" could not be, so it is searched as a further name, ignoring case.
    if (isIdentifierShaped(app.id))
        keys.append(app.id);
    else
        names.append(app.id);
    std::optional<QString> executable;
    if (!app.program.isEmpty()) {
        const QString program = FolderList::baseName(app.program);
        // With "python3" as the executable, a folder of that name would be taken for this
        // application's data.
        if (!isLauncherProgram(program))
            executable = program;
    }
    QStringList searchNames;
    // Names of one or two characters match too much by chance. The name "Firefox" with the id
    // "firefox" gives a single search name, since the comparison ignores case.
    for (const QString& n : names)
        if (FolderList::isSafeName(n) && n.size() > 2 && !searchNames.contains(n, Qt::CaseInsensitive))
            searchNames.append(n);
    p.found = homeLeftovers(keys, searchNames, executable);

    // AppImages and home installs keep the default remover, the Trash, and need an administrator
    // only when the files are not writable. A user's own Flatpak gets no reason at all.
    switch (app.kind) {
    case Kind::flatpak:
        p.mark = QStringLiteral(" · Flatpak");
        p.item.remover = app.systemWide ? Remover::flatpakSystem : Remover::flatpakUser;
        if (app.systemWide)
            p.reasons.append(L("系统范围安装的 Flatpak 应用"));
        break;
    case Kind::package:
        p.mark = L(" · 软件包 {0}", app.ref);
        p.item.remover = Remover::package;
        p.reasons.append(L("由软件包管理器卸载"));
        break;
    case Kind::appImage: p.mark = QStringLiteral(" · AppImage"); [[fallthrough]];
    case Kind::home:
        if (needsAdmin(app.path))
            p.reasons.append(L("应用属于管理员"));
        break;
    }
    if (app.running)
        p.item.blocked = L("正在运行，请先退出后再卸载");
    else if (!app.neededBy.isEmpty()) {
        // At most three dependents are named, but the count is of all of them: with five, the text
        // lists three and says 5.
        const QStringList first = app.neededBy.mid(0, 3);
        QString list = first.join(L("、"));
        if (app.neededBy.size() > first.size())
            list = L("{0} 等 {1} 个", list, Count(app.neededBy.size()));
        p.item.blocked = L("其他软件包依赖它（{0}），请用软件包管理器卸载", list);
    }
    return p;
}

} // namespace

QList<CleanItem> scan(const std::function<void(const QString&)>& report)
{
    const QStringList apps = installedApps();
    const QList<InstalledApps::App> others = InstalledApps::list(ownBundleID());
    const QSet<QString> running = runningIdentifiers();
    // The slash keeps a sibling such as "/home/ann2" from passing as inside "/home/ann".
    const QString homePrefix = FS::home() + u'/';
    const qsizetype total = apps.size() + others.size();
    QList<Pending> pending;

    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString& bundle = apps.at(i);
        // An unreadable Info.plist becomes an empty map, has no identifier and is skipped below.
        const QVariantMap info =
            Plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap());
        const auto bundleID = text(info, "CFBundleIdentifier");
        if (!bundleID)
            continue;
        // The dot after the own identifier matters: "a.b.c.helper" is skipped for "a.b.c", but
        // "a.b.cd" is not.
        const QString lowerID = bundleID->toLower();
        // The launcher's stub bundle carries an identifier of this application's own.
        if (lowerID.startsWith(QLatin1String("com.apple.")) || lowerID == ownBundleID()
            || lowerID.startsWith(ownBundleID() + u'.'))
            continue;

        const QString fileName = FolderList::fileName(bundle);
        if (report)
            report(L("正在分析 {0}（{1}/{2}）", fileName, i + 1, total));

        const QString base = FolderList::baseName(bundle);
        const QString name = text(info, "CFBundleDisplayName").value_or(text(info, "CFBundleName").value_or(base));
        QStringList helpers;
        const QVariant privileged = info.value(QStringLiteral("SMPrivilegedExecutables"));
        if (privileged.typeId() == QMetaType::QVariantMap)
            helpers = privileged.toMap().keys();
        const auto executable = text(info, "CFBundleExecutable");

        Pending p;
        // The shown name may differ from the bundle's file name, so leftovers are searched under
        // both.
        p.found = leftovers(*bundleID, {name, base}, executable, helpers);
        p.version = text(info, "CFBundleShortVersionString");
        p.identifier = *bundleID;
        if (FS::exists(bundle + QStringLiteral("/Contents/_MASReceipt")))
            p.mark = QStringLiteral(" · App Store");
        if (needsAdmin(bundle))
            p.reasons.append(L("应用属于管理员"));
        if (!FolderList::names(bundle + QStringLiteral("/Contents/Library/SystemExtensions")).isEmpty())
            p.reasons.append(L("含系统扩展，经访达卸载系统才会一并移除"));
        p.ownSize = FS::size(bundle);
        p.item.url = bundle;
        p.item.title = name;
        p.item.date = lastUsed(bundle);
        // The running set holds lower-case identifiers, so the lowered form must be looked up.
        if (running.contains(lowerID))
            p.item.blocked = L("正在运行，请先退出后再卸载");
        pending.append(p);
    }

    for (qsizetype i = 0; i < others.size(); ++i) {
        const InstalledApps::App& app = others.at(i);
        if (isOwn(app))
            continue;
        if (report)
            report(L("正在分析 {0}（{1}/{2}）", app.name, apps.size() + i + 1, total));
        // The count in the report above goes on from the bundles: after 10 of them, the first
        // entry here is number 11. Skipped applications keep their number, so the shown count can
        // jump.
        pending.append(fromInstalled(app));
    }

    // A folder that two applications both answer to is shared data (the settings
    // of a suite, a toolkit's cache): removing one of them must not take it. Nor is
    // an application, or a folder holding one, ever a leftover: the folder a home
    // install came in may bear its name, and another program may lie inside a
    // folder named like this one.
    QHash<QString, int> claims;
    QStringList appPaths;
    for (const Pending& p : std::as_const(pending))
        appPaths.append(p.item.url);
    // True when the path is an application, contains one or lies inside one. The added slash keeps
    // "/opt/foo" from matching "/opt/foobar".
    const auto holdsApp = [&appPaths](const QString& path) {
        return std::any_of(appPaths.cbegin(), appPaths.cend(), [&path](const QString& app) {
            return app == path || app.startsWith(path + u'/') || path.startsWith(app + u'/');
        });
    };
    for (const Pending& p : std::as_const(pending)) {
        // A set per application, so a path found twice by the same one, even in different case, is
        // claimed once and not mistaken for shared.
        QSet<QString> mine;
        for (const QString& path : p.found)
            mine.insert(path.toLower());
        for (const QString& path : std::as_const(mine))
            ++claims[path];
    }

    QList<CleanItem> items;
    for (Pending& p : pending) {
        QStringList found;
        // A count of 1 is this application's own claim; from 2 on, every claimant loses the path.
        // The key is lowered as it was when counted.
        for (const QString& path : std::as_const(p.found))
            if (claims.value(path.toLower()) < 2 && !holdsApp(path))
                found.append(path);
        qint64 leftoverSize = 0;
        int outsideHome = 0;
        for (const QString& path : found) {
            leftoverSize += FS::size(path);
            if (!path.startsWith(homePrefix))
                ++outsideHome;
        }

        // Version 2.1 gives "v2.1 · identifier", then the leftover size if there is one, then the
        // mark, which brings its own separator.
        QString detail = p.identifier;
        if (p.version)
            detail = u'v' + *p.version + QStringLiteral(" · ") + detail;
        if (!found.isEmpty())
            detail += L(" · 残留 {0}", ByteCount::file(leftoverSize));
        detail += p.mark;

        QStringList reasons = p.reasons;
        if (outsideHome > 0)
            reasons.append(L("有 {0} 项系统级残留（后台程序等）", Count(outsideHome)));

        CleanItem& item = p.item;
        item.detail = detail;
        // The size covers the application, its entries and the kept leftovers, the same paths that
        // url and related name.
        item.size = p.ownSize + leftoverSize;
        item.related = p.entries + found;
        item.preselected = false;
        // Set only when there is a reason: OptionalText keeps even a null text as present, and
        // presence alone sends the item to the administrator step.
        if (!reasons.isEmpty())
            item.adminReason = reasons.join(L("；"));
        item.impact = item.remover == Remover::trash
            ? Impact::uninstall()
            : L("应用由安装它的软件包管理器卸载，它的设置、登录状态、本地数据会移到废纸篓；放在云端的数据不受影响。");
        item.risk = Risk::caution;
        items.append(std::move(item));
    }

    // Stable, so applications of equal size stay in scan order, bundles first.
    std::stable_sort(items.begin(), items.end(),
                     [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
    return items;
}

QSet<QString> bundleIdentifiers(const QSet<QString>& bundles)
{
    QSet<QString> ids;
    for (const QString& bundle : bundles) {
        const auto info = Plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
        if (!info)
            continue;
        const QVariant id = info->value(QStringLiteral("CFBundleIdentifier"));
        if (id.typeId() == QMetaType::QString)
            ids.insert(id.toString().toLower());
    }
    return ids;
}

QSet<QString> runningIdentifiers()
{
    // A set, so a bundle with several running processes has its Info.plist read once.
    QSet<QString> bundles;
    for (const RunningApp& app : RunningAppList::system()->list()) {
        if (app.bundlePath.endsWith(QLatin1String(".app")))
            bundles.insert(app.bundlePath);
    }
    return bundleIdentifiers(bundles);
}

} // namespace AppScanner
