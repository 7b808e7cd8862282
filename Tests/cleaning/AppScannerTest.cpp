#include "AppScanner.h"
#include "ByteCount.h"
#include "FS.h"
#include "FakeRunningApps.h"
#include "Fixture.h"
#include "Plist.h"
#include "SpotlightStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An application bundle with an Info.plist (binary unless asked), a small executable
// and optional extra files inside the bundle.
QString makeApp(const QString& path, const QVariantMap& info, bool binary = true)
{
    Fixture::mkdir(path + "/Contents/MacOS");
    if (!info.isEmpty())
        Fixture::writePlist(path + "/Contents/Info.plist", info, binary);
    Fixture::writeSized(path + "/Contents/MacOS/main", 8192);
    return path;
}

QVariantMap appInfo(const QString& id, const QString& name = {}, const QString& exe = {})
{
    QVariantMap m{{"CFBundleIdentifier", id}};
    if (!name.isEmpty())
        m["CFBundleName"] = name;
    if (!exe.isEmpty())
        m["CFBundleExecutable"] = exe;
    return m;
}

QStringList relativeTo(const Fixture& fx, const QStringList& paths)
{
    QStringList out;
    for (QString p : paths) {
        if (p.startsWith(fx.home()))
            p = "~" + p.mid(fx.home().size());
        else if (p.startsWith(fx.root()))
            p = p.mid(fx.root().size());
        out << p;
    }
    return out;
}

// The running processes, by executable, for the rest of one test.
struct RunningProcesses {
    explicit RunningProcesses(const QStringList& exes)
    {
        RunningAppList::setSystem(std::make_shared<FakeRunningApps>(FakeRunningApps::fromExecutables(exes)));
    }
    ~RunningProcesses() { RunningAppList::setSystem(nullptr); }
};

} // namespace

TEST(InstalledApps, OneFolderLevelDownHiddenAndLinksSkipped)
{
    Fixture fx;
    makeApp(fx.inRoot("/Applications/Plain.app"), appInfo("com.example.plain"));
    makeApp(fx.inRoot("/Applications/Vendor/One.app"), appInfo("com.vendor.one"));
    makeApp(fx.inRoot("/Applications/Vendor/Two.app"), appInfo("com.vendor.two"));
    makeApp(fx.inRoot("/Applications/Vendor/.Hidden.app"), appInfo("com.vendor.hidden"));
    makeApp(fx.inRoot("/Applications/Deep/Sub/Three.app"), appInfo("com.deep.three"));
    makeApp(fx.inRoot("/Applications/.Secret.app"), appInfo("com.example.secret"));
    makeApp(fx.base() + "/elsewhere/Linked.app", appInfo("com.example.linked"));
    Fixture::symlink(fx.base() + "/elsewhere", fx.inRoot("/Applications/LinkedFolder"));
    makeApp(fx.inRoot("/Applications/Editor.localized/Editor.app"), appInfo("com.example.editor"));
    makeApp(fx.inHome("Applications/Home.app"), appInfo("com.example.home"));

    const QStringList apps = relativeTo(fx, AppScanner::installedApps());
    QStringList sorted = apps;
    sorted.sort();
    EXPECT_EQ(sorted,
              QStringList({"/Applications/Editor.localized/Editor.app", "/Applications/Plain.app",
                           "/Applications/Vendor/One.app", "/Applications/Vendor/Two.app", "~/Applications/Home.app"}));
    EXPECT_EQ(apps.last(), "~/Applications/Home.app");

    QDir(fx.inRoot("/Applications")).removeRecursively();
    QDir(fx.inHome("Applications")).removeRecursively();
    EXPECT_TRUE(AppScanner::installedApps().isEmpty());
}

TEST(Leftovers, FoundByIdentifierNameAndExecutableOnly)
{
    Fixture fx;
    const QString id = "com.example.editor";
    struct Case {
        QString path;
        bool found;
    };
    const QList<Case> cases = {
        {"~/Library/Preferences/com.example.editor.plist", true},
        {"~/Library/Containers/com.example.editor", true},
        {"~/Library/Saved Application State/com.example.editor.savedState", true},
        {"~/Library/Caches/com.example.editor", true},
        {"~/Library/HTTPStorages/com.example.editor.binarycookies", true},
        {"~/Library/Preferences/ByHost/com.example.editor.ABC.plist", true},
        {"~/Library/Preferences/com.example.editor-backup.plist", false},
        {"~/Library/Preferences/COM.EXAMPLE.EDITOR.plist", false},
        {"~/Library/Preferences/com.example.editor2.plist", false},
        {"~/Library/Preferences/com.example.plist", false},
        {"~/Library/Application Support/Editor", true},
        {"~/Library/Logs/Editor", true},
        {"~/Library/Group Containers/ABCDE12345.com.example.editor", true},
        {"~/Library/Group Containers/group.com.example.editor", true},
        {"~/Library/Group Containers/com.example.editor.shared", false},
        {"~/Library/Application Support/CrashReporter/EditorBin_2024-01-01.plist", true},
        {"~/Library/Logs/DiagnosticReports/EditorBin-2024-01-01.ips", true},
        {"~/Library/Logs/DiagnosticReports/EditorBinary-2024.ips", false},
        {"~/Documents/Editor", true},
        {"~/Pictures/Editor", true},
        {"/Library/LaunchDaemons/com.example.editor.helper.plist", true},
        {"/Library/PrivilegedHelperTools/com.example.editor.helper", true},
        {"/Library/Application Support/Editor", true},
        {"/Library/Logs/Editor", true},
        {"/Library/Editor", true},
        {"/Library/Preferences/com.apple.editor.plist", false},
    };
    for (const Case& c : cases) {
        const QString path = c.path.startsWith("~") ? fx.home() + c.path.mid(1) : fx.inRoot(c.path);
        Fixture::write(path, "x");
    }
    const QStringList found = relativeTo(fx,
                                         AppScanner::leftovers(id, {"Editor", "Editor"}, QString("EditorBin"),
                                                               {"com.example.editor.helper", "com.apple.editor"}));
    for (const Case& c : cases)
        EXPECT_EQ(found.contains(c.path), c.found) << c.path.toStdString();
    EXPECT_EQ(QStringList(found).removeDuplicates(), 0);
    // The identifier search of the user folders comes before the system folders.
    EXPECT_LT(found.indexOf("~/Library/Preferences/com.example.editor.plist"),
              found.indexOf("/Library/LaunchDaemons/com.example.editor.helper.plist"));
}

TEST(Leftovers, NameRulesShortNamesSystemNamesAndDuplicates)
{
    Fixture fx;
    for (const char* p : {"/Library/Fonts", "/Library/Application Support/Fonts", "/Library/Java"})
        Fixture::mkdir(fx.inRoot(p));
    for (const char* p : {"Music/Music", "Documents/Notes", "Library/Application Support/QQ",
                          "Library/Application Support/微信", "Library/Caches/com.example.notes"})
        Fixture::mkdir(fx.inHome(p));
    Fixture::mkdir(fx.inHome("Library/Caches/Notes"));
    Fixture::mkdir(fx.inHome("Library/Logs/notes"));

    EXPECT_EQ(relativeTo(fx, AppScanner::leftovers("com.example.fonts", {"Fonts", "Java"}, std::nullopt, {})),
              QStringList({"/Library/Application Support/Fonts"}));
    EXPECT_EQ(relativeTo(fx, AppScanner::leftovers("com.example.music", {"Music"}, std::nullopt, {})), QStringList());
    EXPECT_EQ(relativeTo(fx, AppScanner::leftovers("com.example.short", {"QQ", "微信"}, QString("QQ"), {})),
              QStringList());
    EXPECT_EQ(relativeTo(fx, AppScanner::leftovers("com.example.notes", {"Notes", "notes"}, std::nullopt, {})),
              QStringList({"~/Library/Caches/com.example.notes", "~/Library/Caches/Notes", "~/Library/Logs/notes",
                           "~/Documents/Notes"}));
}

TEST(Leftovers, UnsafeNamesAndKeysNeverLeaveTheirFolder)
{
    Fixture fx;
    Fixture::write(fx.inHome("Library/Preferences/.DS_Store"), "x");
    Fixture::write(fx.inHome("Library/Preferences/com.plist"), "x");
    Fixture::write(fx.inHome("Library/Preferences/com.apple.finder.plist"), "x");
    Fixture::write(fx.inHome("Library/Application Support/CrashReporter/.._x"), "x");
    Fixture::mkdir(fx.inHome("Documents"));
    Fixture::mkdir(fx.inRoot("/Library/Application Support"));

    const QStringList badNames = {"..", ".", "", "../..", "a/b", QString("x") + QChar(u'\0') + "y", "/"};
    for (const QString& key :
         {QString(""), QString("com"), QString("com..x"), QString("."), QString("com.apple.finder")}) {
        const QStringList found = AppScanner::leftovers(key, badNames, QString(".."), {key, "", "com.apple.finder"});
        EXPECT_TRUE(found.isEmpty()) << key.toStdString() << " " << found.join(",").toStdString();
    }
    for (const char* k : {"com.example.app", "a.b.c", "com.example.app.helper"})
        EXPECT_TRUE(AppScanner::isIdentifierShaped(k));
    for (const char* k : {"", "com", "com.example", "com..app", ".a.b", "a.b.", "com/x.a.b"})
        EXPECT_FALSE(AppScanner::isIdentifierShaped(k));
}

TEST(AppScan, CandidatesInOrderWithDetailsReasonsAndRunningState)
{
    Fixture fx;
    // XML plist with version, App Store receipt and a home leftover.
    QVariantMap editor = appInfo("com.example.editor", "Editor Name", "EditorBin");
    editor["CFBundleShortVersionString"] = "2.1";
    editor["CFBundleDisplayName"] = "Editor";
    const QString editorApp = makeApp(fx.inRoot("/Applications/Editor.app"), editor, false);
    Fixture::write(editorApp + "/Contents/_MASReceipt/receipt", "r");
    Fixture::writeSized(fx.inHome("Library/Caches/com.example.editor/blob"), 200000);
    // Binary plist, privileged helper and a system extension: three reasons minus the first.
    QVariantMap tool = appInfo("com.example.tool");
    tool["SMPrivilegedExecutables"] = QVariantMap{{"com.example.tool.helper", "anchor"}};
    const QString toolApp = makeApp(fx.inRoot("/Applications/Vendor/Tool.app"), tool);
    Fixture::write(toolApp + "/Contents/Library/SystemExtensions/.hidden", "e");
    Fixture::write(fx.inRoot("/Library/PrivilegedHelperTools/com.example.tool.helper"), "h");
    Fixture::write(fx.inRoot("/Library/LaunchDaemons/com.example.tool.helper.plist"), "h");
    // Not listed, but counted in the progress texts.
    makeApp(fx.inRoot("/Applications/Apple.app"), appInfo("COM.Apple.Safari"));
    makeApp(fx.inRoot("/Applications/Self.app"), appInfo("Com.Quelda.Toolkit"));
    makeApp(fx.inRoot("/Applications/NoPlist.app"), {});
    QVariantMap numeric{{"CFBundleIdentifier", 42}};
    makeApp(fx.inRoot("/Applications/Numeric.app"), numeric);
    const QString broken = makeApp(fx.inRoot("/Applications/Broken.app"), {});
    Fixture::write(broken + "/Contents/Info.plist", "bplist00\xff\xff garbage <plist");
    // Listed: a name merely starting with the letters com.apple, with a crafted name.
    QVariantMap sauce = appInfo("com.applesauce.tool", "..", "../..");
    sauce["CFBundleShortVersionString"] = 3;
    makeApp(fx.inRoot("/Applications/Sauce.app"), sauce);
    const QString running = makeApp(fx.inHome("Applications/Runner.app"), appInfo("com.example.Runner"));

    Plist::writeFile(SpotlightStore::storePath(),
                     QVariantMap{{"/Applications/Editor.app", QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC)}});
    RunningProcesses table({"/usr/bin/true", running + "/Contents/MacOS/main"});

    QStringList progress;
    const QList<CleanItem> items = AppScanner::scan([&](const QString& t) { progress << t; });

    QStringList titles;
    for (const CleanItem& i : items)
        titles << i.title;
    EXPECT_EQ(titles, QStringList({"Editor", "Tool", "..", "Runner"})) << titles.join(",").toStdString();
    for (int i = 1; i < items.size(); ++i)
        EXPECT_GE(items[i - 1].size, items[i].size);
    const int total = int(AppScanner::installedApps().size());
    EXPECT_EQ(total, 9);
    EXPECT_EQ(progress.size(), 4);
    EXPECT_TRUE(progress.contains(
        QString("正在分析 Editor.app（%1/%2）").arg(AppScanner::installedApps().indexOf(editorApp) + 1).arg(total)));

    const CleanItem& ed = items[0];
    EXPECT_EQ(ed.detail,
              "v2.1 · com.example.editor · 残留 "
                  + ByteCount::file(FS::size(fx.inHome("Library/Caches/com.example.editor"))) + " · App Store");
    EXPECT_EQ(relativeTo(fx, ed.related), QStringList({"~/Library/Caches/com.example.editor"}));
    EXPECT_EQ(ed.size, FS::size(editorApp) + FS::size(fx.inHome("Library/Caches/com.example.editor")));
    EXPECT_EQ(ed.date, QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC));
    EXPECT_FALSE(ed.adminReason.has_value());
    EXPECT_FALSE(ed.blocked.has_value());
    EXPECT_FALSE(ed.preselected);
    EXPECT_EQ(ed.risk, Risk::caution);
    EXPECT_TRUE(ed.impact.has_value() && !ed.impact->isEmpty());

    const CleanItem& tl = items[1];
    EXPECT_TRUE(tl.detail.startsWith("com.example.tool · 残留 "));
    EXPECT_EQ(relativeTo(fx, tl.related),
              QStringList({"/Library/LaunchDaemons/com.example.tool.helper.plist",
                           "/Library/PrivilegedHelperTools/com.example.tool.helper"}));
    EXPECT_EQ(tl.adminReason.value_or(""),
              "含系统扩展，用管理员权限卸载，系统才会一并移除；有 2 项系统级残留（后台程序等）");
    EXPECT_FALSE(tl.date.has_value());

    EXPECT_EQ(items[2].detail, "com.applesauce.tool");
    EXPECT_TRUE(items[2].related.isEmpty());
    EXPECT_EQ(items[3].blocked.value_or(""), "正在运行，请先退出后再卸载");
}

TEST(AppScan, AdministratorReasonsForABundleTheUserCannotWrite)
{
    Fixture fx;
    for (const QString& dir : {fx.base(), fx.base() + "/home", fx.home(), fx.root()})
        chmod(dir.toLocal8Bit().constData(), 0755);
    const QString app = makeApp(fx.inRoot("/Applications/Locked.app"), appInfo("com.example.locked"));
    Fixture::write(app + "/Contents/Library/SystemExtensions/ext.systemextension", "e");
    const int code = runAsNobody([&] {
        if (!AppScanner::needsAdmin(app))
            return 1;
        const QList<CleanItem> items = AppScanner::scan({});
        if (items.size() != 1)
            return 2;
        return items[0].adminReason == QString("应用属于管理员；含系统扩展，用管理员权限卸载，系统才会一并移除") ? 0
                                                                                                                 : 3;
    });
    if (code == -1)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(AppScanner::needsAdmin(app));
}
