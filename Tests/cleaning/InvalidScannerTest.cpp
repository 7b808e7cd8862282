/*
 * Checks how data of uninstalled applications, empty application shells and empty folders are
 * found. The first three tests take the rules one by one: which folders are skipped, what makes a
 * folder a project, how a file name becomes a bundle identifier and when that identifier counts as
 * installed. The last test builds a whole disk in a fixture, scans it once and checks order,
 * preselection, details and progress texts together. Tests that touch paths create their Fixture
 * first, since home and root come from it.
 */
#include "InvalidScanner.h"
#include "ExternalAppData.h"
#include "FS.h"
#include "Fixture.h"
#include "Impact.h"

#include <gtest/gtest.h>

namespace {

void makeApp(const QString& path, const QString& id)
{
    Fixture::writePlist(path + "/Contents/Info.plist", QVariantMap{{"CFBundleIdentifier", id}});
}

QStringList rows(const Fixture& fx, const QList<CleanItem>& items)
{
    QStringList out;
    for (const CleanItem& i : items) {
        // Paths under the fixture's root lose that prefix and the rest are shortened from the home
        // folder, so /Applications/Kept and ~/Desktop/onlyds read the same wherever the fixture
        // lies.
        QString path = i.url.startsWith(fx.root()) ? i.url.mid(fx.root().size()) : FS::tilde(i.url);
        out << QString("%1|%2|%3").arg(i.groupTitle(), path, i.preselected ? "pre" : "-");
    }
    return out;
}

} // namespace

TEST(FolderRules, SkipNamesKnownDataAndUserFolders)
{
    Fixture fx;
    const QString h = fx.home();
    struct Case {
        QString path;
        bool skip;
    };
    // Folder names are compared with exact case: Cache, cache and Caches are skipped, CACHE and
    // caches are not. A known data folder also covers what lies below it, but it ends at a path
    // separator, so CapCutBackup is not skipped. The path is cleaned first, which is why
    // Other/../JianyingPro is still recognised.
    const QList<Case> skips = {
        {"/x/node_modules", true},
        {"/x/DerivedData", true},
        {"/x/Caches", true},
        {"/x/Cache", true},
        {"/x/cache", true},
        {"/x/Library", true},
        {"/x/Applications", true},
        {"/x/CACHE", false},
        {"/x/caches", false},
        {h + "/Movies/CapCut", true},
        {h + "/Movies/CapCut/a/b", true},
        {h + "/Movies/CapCutBackup", false},
        {h + "/Movies/Other/../JianyingPro", true},
        {h + "/Movies", false},
    };
    for (const Case& c : skips)
        EXPECT_EQ(ExternalAppData::shouldSkip(c.path), c.skip) << c.path.toStdString();

    // The skip field holds the expected answer of isInUserFolder here. A user folder is not inside
    // itself, so Pictures gives false while Pictures/Trips/a.jpg gives true, and a Documents
    // folder outside the home does not count.
    const QList<Case> inUser = {
        {h + "/Pictures/Trips/a.jpg", true}, {h + "/Pictures", false},          {h + "/Desktop/a", false},
        {h + "/Library/a", false},           {"/elsewhere/Documents/a", false}, {h + "/Music/x", true},
    };
    for (const Case& c : inUser)
        EXPECT_EQ(ExternalAppData::isInUserFolder(c.path), c.skip) << c.path.toStdString();
    EXPECT_EQ(ExternalAppData::knownDirs(), QStringList({h + "/Movies/JianyingPro", h + "/Movies/CapCut"}));
}

TEST(FolderRules, ProjectMarkersAndOrphans)
{
    Fixture fx;
    Fixture::mkdir(fx.inHome("git/.git"));
    Fixture::write(fx.inHome("node/package.json"), "{}");
    Fixture::write(fx.inHome("target.json"), "{}");
    // A marker may be a symbolic link as long as its target exists; the link made next points at a
    // file that is not there.
    Fixture::symlink(fx.inHome("target.json"), fx.inHome("linked/package.json"));
    Fixture::symlink(fx.inHome("gone.json"), fx.inHome("dangling/package.json"));
    Fixture::write(fx.inHome("upper/PACKAGE.JSON"), "{}");
    EXPECT_TRUE(InvalidScanner::isProject(fx.inHome("git")));
    EXPECT_TRUE(InvalidScanner::isProject(fx.inHome("node")));
    EXPECT_TRUE(InvalidScanner::isProject(fx.inHome("linked")));
    EXPECT_FALSE(InvalidScanner::isProject(fx.inHome("dangling")));
    EXPECT_FALSE(InvalidScanner::isProject(fx.inHome("upper")));

    Fixture::mkdir(fx.inHome("Movies/JianyingPro"));
    const auto orphanPaths = [] {
        QStringList out;
        for (const auto& [entry, path] : ExternalAppData::orphans({}))
            out << path;
        return out;
    };
    // CapCut is a known folder too, but it does not exist here, so one orphan is left.
    EXPECT_EQ(orphanPaths(), QStringList({fx.inHome("Movies/JianyingPro")}));
    EXPECT_TRUE(ExternalAppData::orphans({"com.lemon.lvpro"}).isEmpty());
    // A bundle with the application's name is enough to keep the data, even with no installed
    // identifiers passed in and no Info.plist inside the bundle.
    Fixture::mkdir(fx.inRoot("/Applications/剪映专业版.app"));
    EXPECT_TRUE(ExternalAppData::orphans({}).isEmpty());
}

TEST(InvalidScanner, BundleIdentifiersOfNamesAndInstalledTest)
{
    struct Case {
        QString name;
        QString id;
    };
    // An identifier needs at least three parts, none empty or with a space in it, and it loses a
    // known ending: com.example.editor.plist becomes com.example.editor. It comes back in lower
    // case, as org.Example.App shows. Apple's names, group containers and this application's own
    // name give none, which keeps them out of the leftovers.
    const QList<Case> cases = {
        {"com.example.editor.plist", "com.example.editor"},
        {"io.example.tool.savedState", "io.example.tool"},
        {"org.Example.App", "org.example.app"},
        {"cn.例子.应用", "cn.例子.应用"},
        {"com.example", ""},
        {"noperiods", ""},
        {"com..example.editor", ""},
        {"com.example.my app", ""},
        {"ab1.example.tool", ""},
        {"internet.example.tool", ""},
        {"com.apple.Safari.plist", ""},
        {"group.com.example.editor", ""},
        {"com.quelda.toolkit.plist", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvalidScanner::bundleID(c.name).value_or(""), c.id) << c.name.toStdString();

    // Either identifier may extend the other, but by whole parts after a dot.
    // com.vendor.app.helper belongs to com.vendor.app, and com.other.app is covered by
    // com.other.app.pro, while com.vendor.application merely shares its first letters.
    const QSet<QString> installed = {"com.vendor.app", "com.other.app.pro"};
    EXPECT_TRUE(InvalidScanner::isInstalled("com.vendor.app", installed));
    EXPECT_TRUE(InvalidScanner::isInstalled("com.vendor.app.helper", installed));
    EXPECT_TRUE(InvalidScanner::isInstalled("com.other.app", installed));
    EXPECT_FALSE(InvalidScanner::isInstalled("com.vendor.application", installed));
    EXPECT_TRUE(InvalidScanner::isInstalled("com.vendor.app", {"com.vendor.app.x"}));
    EXPECT_FALSE(InvalidScanner::isInstalled("com.vendor.ap", {"com.vendor.app.x"}));
    EXPECT_FALSE(InvalidScanner::isInstalled("com.gone.app", installed));
}

TEST(InvalidScanner, ScanGroupsInOrder)
{
    Fixture fx;
    // Installed through the three sources: the index tool, the application folders
    // and the system application folders.
    makeApp(fx.base() + "/indexed/Indexed.app", "com.indexed.app");
    // The output also has a blank line and a path that does not exist; neither may disturb the
    // collection of installed applications.
    fx.fakeTool("/usr/bin/mdfind",
                QString("echo '%1/indexed/Indexed.app'; echo; echo '/no/such.app'").arg(fx.base()).toUtf8());
    makeApp(fx.inRoot("/Applications/Vendor/Listed.app"), "com.listed.app");
    makeApp(fx.inRoot("/System/Applications/Utilities/Sys.app"), "com.system.app");

    const QString prefs = fx.inHome("Library/Preferences/");
    // The leftovers take 100000, 70000, 50000 and 10 bytes, far enough apart to make their order
    // by size certain.
    Fixture::writeSized(prefs + "com.gone.big.plist", 100000);
    Fixture::writeSized(prefs + "com.gone.small.plist", 10);
    // None of these may be listed: three belong to the installed applications above, the others
    // are Apple's, a group container's, this application's own or no identifier at all.
    for (const char* name : {"com.indexed.app.plist", "com.listed.app.helper.plist", "com.system.app.plist",
                             "com.apple.finder.plist", "group.com.gone.x", "com.quelda.toolkit.plist", "notanid.plist"})
        Fixture::write(prefs + name, "x");
    Fixture::writeSized(fx.inHome("Library/Containers/com.gone.container/data"), 50000);
    Fixture::writeSized(fx.inHome("Movies/CapCut/draft"), 70000);

    // Application folders: one left with metadata only, one holding a user file,
    // one still holding an app deep down, a heavy one, and the exceptions.
    Fixture::write(fx.inRoot("/Applications/Gone.localized/.localized/zh_CN.strings"), "s");
    Fixture::write(fx.inRoot("/Applications/Gone.localized/.DS_Store"), "d");
    Fixture::write(fx.inRoot("/Applications/Kept/notes.txt"), "n");
    Fixture::mkdir(fx.inRoot("/Applications/Deep/a/b/Inner.app"));
    Fixture::writeSized(fx.inRoot("/Applications/Heavy/blob"), 1048576);
    Fixture::mkdir(fx.inRoot("/Applications/Utilities"));
    Fixture::mkdir(fx.inRoot("/Applications/Safari.app"));

    // Empty folders under the root.
    const QString r = fx.inHome("Desktop");
    // A folder with nothing but .DS_Store and an empty subfolder counts as empty, and it is
    // reported itself instead of its subfolder.
    Fixture::write(r + "/onlyds/.DS_Store", "d");
    Fixture::mkdir(r + "/onlyds/inner");
    Fixture::write(r + "/hidden/.secret", "s");
    Fixture::mkdir(r + "/modules/node_modules");
    Fixture::mkdir(r + "/repo/.git");
    Fixture::write(r + "/project/package.json", "{}");
    Fixture::mkdir(r + "/project/empty");
    Fixture::mkdir(r + "/mixed/empty");
    Fixture::write(r + "/mixed/file", "f");
    Fixture::mkdir(r + "/Library/empty");
    Fixture::mkdir(r + "/.hiddenfolder/empty");

    QStringList progress;
    // The same root is passed twice, and its empty folders must still come out once.
    const QList<CleanItem> items = InvalidScanner::scan({r, r}, [&](const QString& t) { progress << t; });
    QStringList got = rows(fx, items);
    // The two app shells and the empty folders follow the listing order of their folder.
    auto shells = got.filter("应用程序文件夹里的空壳");
    auto empties = got.filter("空文件夹|");
    shells.sort();
    empties.sort();
    // Leftovers and orphaned user data are ordered by size together, largest first, so CapCut with
    // 70000 bytes stands between two items of the other group.
    const QStringList head = got.mid(0, 4);
    EXPECT_EQ(head,
              QStringList({"已卸载应用的残留数据（请逐项确认）|~/Library/Preferences/com.gone.big.plist|-",
                           "已卸载应用留在用户文件夹里的数据|~/Movies/CapCut|-",
                           "已卸载应用的残留数据（请逐项确认）|~/Library/Containers/com.gone.container|-",
                           "已卸载应用的残留数据（请逐项确认）|~/Library/Preferences/com.gone.small.plist|-"}))
        << got.join("\n").toStdString();
    // Gone.localized holds metadata only and is preselected; Kept has a user's file in it and is
    // left for the user to choose.
    EXPECT_EQ(shells,
              QStringList({"应用程序文件夹里的空壳|/Applications/Gone.localized|pre",
                           "应用程序文件夹里的空壳|/Applications/Kept|-"}));
    EXPECT_EQ(empties, QStringList({"空文件夹|~/Desktop/mixed/empty|-", "空文件夹|~/Desktop/onlyds|-"}));
    EXPECT_EQ(got.size(), 8);
    // Four leftovers and two shells come first, so the empty folders start at index 6 and make up
    // the rest of the 8 items.
    EXPECT_EQ(got.indexOf(got.filter("空文件夹|").first()), 6);

    const CleanItem& big = items[0];
    EXPECT_EQ(big.detail, "~/Library/Preferences · 未找到对应的应用");
    EXPECT_EQ(big.impact.value_or(""), Impact::orphan());
    EXPECT_EQ(big.risk, Risk::caution);
    EXPECT_EQ(items[1].detail, "~/Movies · 对应的应用已卸载");
    EXPECT_EQ(items.last().size, 0);
    EXPECT_EQ(items.last().impact.value_or(""), Impact::emptyFolder());
    EXPECT_EQ(progress.first(), "正在收集已安装应用…");
    EXPECT_TRUE(progress.contains("检查 Preferences/com.gone.big.plist"));
    EXPECT_TRUE(progress.contains("检查 ~/Movies/CapCut"));
    EXPECT_TRUE(progress.contains("扫描空文件夹：~/Desktop/mixed"));
    // A project is passed over before it is announced, which is also why its empty subfolder is
    // missing from the result.
    EXPECT_FALSE(progress.contains("扫描空文件夹：~/Desktop/project"));
}
