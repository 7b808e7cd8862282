#include "IcnsFile.h"
#include "LaunchFixtures.h"

#include "EnvScope.h"
#include "PreferenceDomain.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString A = QStringLiteral("/Applications/");

QStringList fileNames(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out.append(p.section(u'/', -1));
    return out;
}

} // namespace

// The fixture root of the listing rules: vendor folder, two levels deep, a linked
// folder, a link to a listed bundle, a hidden bundle, the three roots, a duplicate
// identifier in the home folder, the stub, and bundles with missing or bad Info.plist.
TEST(LaunchpadModel, ListsEachInstalledApplicationOnceFromTheFirstRoot)
{
    LaunchWorld w;
    const Fixture& fx = w.fx;
    makeApp(w.app("Alpha"), appInfo("com.example.alpha", "productivity"), false);
    makeApp(fx.inRoot(A + "Vendor/Beta.app"), appInfo("com.example.beta"));
    makeApp(fx.inRoot(A + "Vendor/Deep/Gamma.app"), appInfo("com.example.gamma"));
    makeApp(fx.inRoot("/Elsewhere/Delta.app"), appInfo("com.example.delta"));
    Fixture::symlink(fx.inRoot("/Elsewhere"), fx.inRoot(A + "Linked"));
    Fixture::symlink(w.app("Alpha"), w.app("Zeta Link"));
    makeApp(w.app(".Hidden"), appInfo("com.example.hidden"));
    makeApp(w.app("NoInfo"), std::nullopt);
    Fixture::write(makeApp(w.app("Broken"), std::nullopt) + "/Contents/Info.plist", "<plist><dict><key>");
    makeApp(fx.inRoot("/System/Applications/Calculator.app"), appInfo("com.example.calc", "utilities"));
    makeApp(fx.inHome("Applications/Alpha Copy.app"), appInfo("com.example.alpha"));
    makeApp(fx.inHome("Applications/启动台.app"), appInfo(Launchpad::identifier()));

    EXPECT_EQ(fileNames(Launchpad::scanApps()),
              (QStringList{"Alpha.app", "Broken.app", "NoInfo.app", "Beta.app", "Calculator.app", "Alpha Copy.app",
                           "启动台.app"}));

    w.reload();
    EXPECT_EQ(w.names(w.lp->apps()), (QStringList{"Alpha", "Beta", "Broken", "Calculator", "NoInfo"}));
    const LaunchApp broken = w.lp->apps().at(2);
    EXPECT_EQ(broken.category, "其他");
    EXPECT_EQ(w.lp->apps().at(0).category, "效率");
    EXPECT_EQ(w.lp->apps().at(0).path, w.app("Alpha"));

    // Hidden paths are skipped before identifiers are compared: the copy takes over.
    w.lp->hide(w.lp->apps().at(0));
    EXPECT_EQ(w.names(w.lp->apps()), (QStringList{"Beta", "Broken", "Calculator", "NoInfo"}));
    w.reload();
    EXPECT_EQ(w.names(w.lp->apps()), (QStringList{"Alpha Copy", "Beta", "Broken", "Calculator", "NoInfo"}));
}

TEST(LaunchpadModel, ReloadReadsAnInfoPlistAgainOnlyOnceItChanged)
{
    LaunchWorld w;
    makeApp(w.app("Alpha"), appInfo("com.example.alpha", "music"));
    makeApp(w.app("Beta"), appInfo("com.example.beta", "video"));
    w.reload();
    EXPECT_EQ(w.lp->apps().at(0).category, "音乐");

    // Rewritten: a new category, and now the same identifier as Beta, which drops Beta.
    makeApp(w.app("Alpha"), appInfo("com.example.beta", "weather"), false);
    w.reload();
    ASSERT_EQ(w.names(w.lp->apps()), QStringList{"Alpha"});
    EXPECT_EQ(w.lp->apps().at(0).category, "天气");

    // Removed: the bundle stays listed, without identifier, in the catch-all.
    QFile::remove(w.app("Alpha") + "/Contents/Info.plist");
    w.reload();
    EXPECT_EQ(w.names(w.lp->apps()), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(w.lp->apps().at(0).category, "其他");
}

TEST(LaunchpadModel, CategoryFollowsTheSlug)
{
    const struct {
        QVariant type;
        QString title;
    } cases[] = {
        {QStringLiteral("public.app-category.productivity"), "效率"},
        {QStringLiteral("public.app-category.games"), "游戏"},
        {QStringLiteral("public.app-category.action-games"), "游戏"},
        {QStringLiteral("public.app-category.medical"), "健康"},
        {QStringLiteral("public.app-category.healthcare-fitness"), "健康"},
        {QStringLiteral("public.app-category.knitting"), "其他"},
        {QStringLiteral("weather"), "天气"},
        {QVariant(7), "其他"},
        {QVariant(), "其他"},
    };
    for (const auto& c : cases) {
        QVariantMap info;
        if (c.type.isValid())
            info.insert("LSApplicationCategoryType", c.type);
        EXPECT_EQ(Launchpad::category(info), c.title) << c.type.toString().toStdString();
    }
    EXPECT_EQ(Launchpad::categoryNames().size(), 20);
}

TEST(LaunchpadModel, SearchKeysJoinTheLatinFormAndItsInitials)
{
    const struct {
        QString name;
        QStringList keys;
    } cases[] = {
        {"Google Chrome", {"google chrome", "google chrome", "googlechrome", "gc"}},
        {"微信", {"微信", "微信", "weixin", "wx"}},
        {"网易云音乐", {"网易云音乐", "网易云音乐", "wangyiyunyinle", "wyyyl"}},
        {"Café Über 2", {"café über 2", "café über 2", "cafeuber2", "cu2"}},
        {"--", {"--", "--", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Launchpad::searchKeys(c.name, c.name), c.keys) << c.name.toStdString();
}

TEST(LaunchpadModel, QueryFindsBySubstringPrefixFirstAndIgnoresTheCategory)
{
    LaunchWorld w;
    makeApp(w.app("Google Chrome"), appInfo("com.google.chrome", "productivity"));
    makeApp(w.app("Graphic Converter"), appInfo("com.example.gc", "graphics-design"));
    makeApp(w.app("Big Cat"), appInfo("com.example.bc", "utilities"));
    makeApp(w.app("微信"), appInfo("com.tencent.wechat", "social-networking"));
    w.reload();

    const struct {
        QString query;
        std::optional<QString> category;
        QStringList names;
    } cases[] = {
        {"chrome", std::nullopt, {"Google Chrome"}},
        {"gc", std::nullopt, {"Google Chrome", "Graphic Converter", "Big Cat"}},
        {"GC ", QStringLiteral("社交"), {"Google Chrome", "Graphic Converter", "Big Cat"}},
        {"weixin", std::nullopt, {"微信"}},
        {"wx", std::nullopt, {"微信"}},
        {"   ", QStringLiteral("社交"), {"微信"}},
        {"", std::nullopt, {"Big Cat", "Google Chrome", "Graphic Converter", "微信"}},
        {"zzz", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        w.lp->setCategory(c.category);
        w.lp->setQuery(c.query);
        EXPECT_EQ(w.names(w.lp->visibleApps()), c.names) << c.query.toStdString();
    }
}

TEST(LaunchpadModel, QueryAndCategoryResetPageAndSelection)
{
    LaunchWorld w;
    Launchpad& lp = *w.lp;
    lp.setPage(3);
    lp.setQuery("a");
    EXPECT_EQ(lp.page(), 0);
    EXPECT_EQ(lp.selection(), 0);
    lp.setSelection(4);
    lp.setQuery("a"); // the same text changes nothing
    EXPECT_EQ(lp.selection(), 4);
    lp.setQuery("");
    EXPECT_EQ(lp.selection(), -1);
    lp.setPage(2);
    lp.setSelection(1);
    lp.setCategory(std::nullopt); // even the same value resets
    EXPECT_EQ(lp.page(), 0);
    EXPECT_EQ(lp.selection(), -1);
}

TEST(LaunchpadModel, CategoriesByCountThenCodePointWithOtherLast)
{
    LaunchWorld w;
    int n = 0;
    for (const char* slug : {"utilities", "utilities", "music", "video", "", "games", "games", "action-games"}) {
        makeApp(w.app(QStringLiteral("App %1").arg(n)), appInfo(QStringLiteral("id.%1").arg(n), slug));
        ++n;
    }
    w.reload();
    // Equal counts in code-point order: 视 (U+89C6) before 音 (U+97F3).
    EXPECT_EQ(w.lp->categories(), (QStringList{"游戏", "实用工具", "视频", "音乐", "其他"}));
}

TEST(LaunchpadModel, PagingAndArrowKeys)
{
    LaunchWorld w;
    Launchpad& lp = *w.lp;
    lp.turnPage(1); // an empty list has one page
    EXPECT_EQ(lp.page(), 0);
    lp.arrow(125);
    EXPECT_EQ(lp.selection(), -1);

    for (int i = 0; i < 80; ++i)
        makeApp(w.app(QStringLiteral("App %1").arg(i, 2, 10, QChar('0'))), appInfo(QStringLiteral("id.%1").arg(i)));
    w.reload();

    struct Step {
        int perPage, cols, page, selection, key, page2, selection2;
    };
    const Step steps[] = {
        {35, 7, 2, -1, 125, 2, 70}, // down with no selection: first entry of the page
        {35, 7, 0, -1, 124, 1, -1}, // right with no selection turns the page
        {35, 7, 0, -1, 123, 0, -1}, // left on the first page stays
        {35, 7, 0, 34, 124, 1, 35}, // the page follows the selection
        {35, 7, 1, 40, 126, 0, 33}, // up by a row
        {35, 7, 2, 78, 125, 2, 79}, // beyond the end: the last entry
        {35, 7, 0, 3, 126, 0, 0},   // before the start: the first
        {35, 7, 0, 5, 36, 0, 5},    // not an arrow
        {0, 7, 0, 10, 124, 11, 11}, // perPage 0 counts one entry per page
    };
    for (const Step& s : steps) {
        lp.perPage = s.perPage;
        lp.cols = s.cols;
        lp.setPage(s.page);
        lp.setSelection(s.selection);
        lp.arrow(s.key);
        EXPECT_EQ(lp.page(), s.page2) << s.key << " from " << s.selection;
        EXPECT_EQ(lp.selection(), s.selection2) << s.key << " from " << s.selection;
    }
    lp.perPage = 0;
    lp.setPage(0);
    lp.turnPage(200);
    EXPECT_EQ(lp.page(), 79);

    // Down on page 2 with fewer entries than the page start: the last entry.
    lp.setQuery("app 0");
    lp.setSelection(-1);
    lp.perPage = 35;
    lp.setPage(2);
    lp.arrow(125);
    EXPECT_EQ(lp.selection(), 9);
}

TEST(LaunchpadModel, ReturnOpensTheSelectionOrTheBestMatch)
{
    LaunchWorld w;
    makeApp(w.app("Google Chrome"), appInfo("com.google.chrome"));
    makeApp(w.app("Mail"), appInfo("com.example.mail"));
    Launchpad& lp = *w.lp;
    w.reload();
    QSignalSpy closes(&lp, &Launchpad::closeRequested);

    lp.openSelection(); // empty query, no selection
    EXPECT_TRUE(w.opened.isEmpty());
    lp.setQuery("mail");
    lp.setSelection(-1);
    lp.openSelection();
    lp.setQuery("");
    lp.setSelection(0);
    lp.openSelection();
    lp.setQuery("nothing");
    lp.openSelection();
    EXPECT_EQ(w.opened, (QStringList{w.app("Mail"), w.app("Google Chrome")}));
    EXPECT_EQ(closes.count(), 2);
}

TEST(LaunchpadModel, DragMovesAndStoresTheCustomOrder)
{
    LaunchWorld w;
    for (const char* n : {"A", "B", "C", "D", "E", "F"})
        makeApp(w.app(n), appInfo(QStringLiteral("id.") + n));
    PreferenceDomain& d = Defaults::standard();
    d.set("launchpadSort", 1);
    Launchpad& lp = *w.lp;
    w.reload();

    lp.move(w.app("C"), w.app("F"));
    EXPECT_EQ(d.integer("launchpadSort"), 0);
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"A", "B", "D", "E", "F", "C"}));
    lp.move(w.app("C"), w.app("A"));
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"C", "A", "B", "D", "E", "F"}));
    lp.move(w.app("C"), w.app("nowhere"));
    lp.move(w.app("C"), w.app("C"));
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"C", "A", "B", "D", "E", "F"}));
    EXPECT_FALSE(d.stringArray("launchpadOrder")); // stored only on the drop

    lp.moveToFront(lp.apps().at(4));
    EXPECT_EQ(d.stringArray("launchpadOrder").value_or(QStringList()), w.paths());
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"E", "C", "A", "B", "D", "F"}));
    w.reload();
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"E", "C", "A", "B", "D", "F"}));
}

TEST(LaunchpadModel, StoredOrderUsesTheFirstPositionAndUnnamedFollowByName)
{
    LaunchWorld w;
    for (const char* n : {"app10", "App2", "Zed", "Mid", "Beta"})
        makeApp(w.app(n), appInfo(QStringLiteral("id.") + n));
    Defaults::standard().set("launchpadOrder", QStringList{w.app("Zed"), w.app("Mid"), w.app("Zed"), w.app("gone")});
    w.reload();
    // Digits by value, case-insensitive: App2 before app10.
    EXPECT_EQ(w.names(w.lp->apps()), (QStringList{"Zed", "Mid", "App2", "app10", "Beta"}));
}

TEST(LaunchpadModel, RecentFirstWithTiesByNameThenScanOrder)
{
    LaunchWorld w;
    makeApp(w.app("Old"), appInfo("id.old"));
    makeApp(w.app("New"), appInfo("id.new"));
    makeApp(w.app("Same"), appInfo("id.same1"));
    makeApp(w.fx.inHome("Applications/Same.app"), appInfo("id.same2"));
    makeApp(w.app("Never"), appInfo("id.never"));
    w.lastUsed.insert(w.app("Old"), QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    w.lastUsed.insert(w.app("New"), QDateTime::fromSecsSinceEpoch(5000, Qt::UTC));
    Defaults::standard().set("launchpadSort", 2);
    w.reload();
    EXPECT_EQ(w.names(w.lp->apps()), (QStringList{"New", "Old", "Never", "Same", "Same"}));
    EXPECT_EQ(w.lp->apps().at(3).path, w.app("Same"));
}

TEST(LaunchpadModel, HidingTwiceStoresTwiceAndUnhideRemovesBoth)
{
    LaunchWorld w;
    makeApp(w.app("A"), appInfo("id.a"));
    makeApp(w.app("B"), appInfo("id.b"));
    Launchpad& lp = *w.lp;
    w.reload();
    const LaunchApp a = lp.apps().at(0);
    QSignalSpy hidden(&lp, &Launchpad::hiddenChanged);
    lp.hide(a);
    lp.hide(a);
    EXPECT_EQ(Defaults::standard().stringArray("launchpadHidden").value_or(QStringList()),
              (QStringList{a.path, a.path}));
    EXPECT_EQ(w.names(lp.apps()), QStringList{"B"});
    QSignalSpy reloaded(&lp, &Launchpad::reloaded);
    lp.unhide(a.path);
    EXPECT_EQ(Defaults::standard().stringArray("launchpadHidden").value_or(QStringList{"x"}), QStringList());
    ASSERT_TRUE(reloaded.wait(patienceMs));
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"A", "B"}));
    EXPECT_EQ(hidden.count(), 3);
}

TEST(LaunchpadModel, RunningSetComesFromTheRunningApplications)
{
    LaunchWorld w;
    w.runningSet = {w.app("A")};
    QSignalSpy changed(w.lp.get(), &Launchpad::runningChanged);
    w.reload();
    EXPECT_EQ(w.lp->running(), QSet<QString>{w.app("A")});
    w.lp->refreshRunning();
    EXPECT_EQ(changed.count(), 1);
}

namespace {

// An ICNS file holding one plain square per (type, side, colour).
QByteArray icns(const QList<std::tuple<const char*, int, QColor>>& images)
{
    QList<std::pair<QByteArray, QImage>> squares;
    for (const auto& [type, side, colour] : images) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        squares.append({QByteArray(type), image});
    }
    return icnsFile(squares);
}

} // namespace

TEST(LaunchpadModel, IconIsTheNearestSizeFromAboveElseTheLargestElseGeneric)
{
    Fixture fx;
    const struct {
        const char* file; // CFBundleIconFile
        QList<std::tuple<const char*, int, QColor>> images;
        QColor expected; // invalid: the generic icon
    } cases[] = {
        {"icon", {{"icp4", 16, Qt::red}, {"ic08", 256, Qt::green}, {"ic07", 128, Qt::blue}}, Qt::blue},
        {"icon.icns", {{"icp4", 16, Qt::red}, {"icp5", 32, Qt::green}}, Qt::green},
        {"../../icon", {{"ic07", 128, Qt::blue}}, QColor()},
        {"icon", {}, QColor()},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString bundle = fx.inRoot(QStringLiteral("/Applications/I%1.app").arg(n++));
        QVariantMap info = appInfo("id.icon");
        info.insert("CFBundleIconFile", c.file);
        makeApp(bundle, info);
        if (!c.images.isEmpty())
            Fixture::write(bundle + "/Contents/Resources/icon.icns", icns(c.images));
        const QImage image = Launchpad::appIcon(bundle);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(128, 128)) << c.file;
        if (c.expected.isValid())
            EXPECT_EQ(image.pixelColor(64, 64).rgb(), c.expected.rgb()) << c.file;
        else
            EXPECT_EQ(image, Launchpad::appIcon(fx.inRoot("/nowhere.app"))) << c.file;
    }
}

TEST(LaunchpadModel, OpeningStartsTheNamedExecutableInsideTheBundle)
{
    Fixture fx;
    const QString marker = fx.inHome("started");
    const QString ok = makeApp(fx.inRoot("/Applications/Ok.app"), appInfo("id.ok"));
    Fixture::write(ok + "/Contents/MacOS/main", "#!/bin/sh\nread line; echo \"[$line]\" > '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(ok + "/Contents/MacOS/main", QFile::ReadOwner | QFile::ExeOwner);
    QVariantMap escape = appInfo("id.escape");
    escape.insert("CFBundleExecutable", "../../../Ok.app/Contents/MacOS/main");
    const QString bad = makeApp(fx.inRoot("/Applications/Bad.app"), escape);

    EXPECT_EQ(Launchpad::openApp(bad), "无法打开“Bad”：它没有可以运行的程序。");
    EXPECT_FALSE(Launchpad::openBundle(bad));
    EXPECT_FALSE(Launchpad::openBundle(fx.inRoot("/Applications/Missing.app")));
    ASSERT_TRUE(Launchpad::openBundle(ok));
    // Standard input is the null device: the read ends at once with nothing.
    ASSERT_TRUE(waitFor([&] { return QFile(marker).size() > 0; }));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "[]\n");
}

namespace {

// A desktop entry among the system's applications of the fixture root.
QString entry(const Fixture& fx, const QString& id, const QByteArray& body)
{
    return Fixture::write(fx.inRoot("/usr/share/applications/" + id + ".desktop"),
                          "[Desktop Entry]\nType=Application\nExec=true\n" + body + "\n");
}

} // namespace

// The desktop's applications are listed beside the bundles: their file is their
// identity, their name the interface language's, their category from the entry's
// categories; the menu's rules, the hidden list and the Dock stub's id apply.
TEST(LaunchpadModel, DesktopEntriesAreListedBesideBundles)
{
    LaunchWorld w;
    const EnvScope dirs("XDG_DATA_DIRS", "/usr/share");
    makeApp(w.app("Alpha"), appInfo("com.example.alpha", "productivity"));
    const QString wechat =
        entry(w.fx, "wechat", "Name=WeChat\nName[zh_CN]=微信\nCategories=InstantMessaging;Network;\nIcon=wechat");
    entry(w.fx, "arcade", "Name=Arcade\nCategories=Game;ArcadeGame;");
    entry(w.fx, "mine", "Name=Mine\nCategories=X-Mine;");
    // A name that would break its line or turn around shows what it holds.
    const QString odd = entry(w.fx, "odd", "Name=Od\\nd\xe2\x80\xae\xe2\x80\x8b\nCategories=X-Mine;");
    entry(w.fx, "helper", "Name=Helper\nNoDisplay=true");
    entry(w.fx, Launchpad::identifier(), "Name=启动台");
    const QString hidden = entry(w.fx, "hidden", "Name=Hidden");
    Defaults::standard().set("launchpadHidden", QStringList{hidden});
    w.reload();

    QMap<QString, QString> categories;
    for (const LaunchApp& app : w.lp->apps())
        categories.insert(app.name, app.category);
    EXPECT_EQ(categories,
              (QMap<QString, QString>{{"Alpha", "效率"},
                                      {"微信", "社交"},
                                      {"Arcade", "游戏"},
                                      {"Mine", "其他"},
                                      {"Od\\nd\\u202E\\u200B", "其他"}}));
    EXPECT_EQ(Launchpad::displayName(odd), "Od\\nd\\u202E\\u200B");
    const auto it = std::find_if(w.lp->apps().begin(), w.lp->apps().end(),
                                 [](const LaunchApp& app) { return app.name == u"微信"; });
    ASSERT_NE(it, w.lp->apps().end());
    EXPECT_EQ(it->path, wechat);
    EXPECT_EQ(it->keys, (QStringList{"微信", "wechat", "weixin", "wx"}));
    EXPECT_EQ(Launchpad::displayName(wechat), "微信");

    w.lp->setQuery("wx");
    w.lp->openSelection();
    EXPECT_EQ(w.opened, QStringList{wechat});
}

// Why a desktop entry did not start, in words the launcher shows.
TEST(LaunchpadModel, AnEntryThatCannotStartSaysWhy)
{
    Fixture fx;
    const EnvScope path("PATH", "/usr/bin:/bin");
    const auto reason = [&](const char* name, const QByteArray& lines) {
        return Launchpad::openApp(
            Fixture::write(fx.inHome(QString::fromLatin1(name) + ".desktop"),
                           "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\n" + lines));
    };
    EXPECT_EQ(reason("Gone", "Exec=/opt/gone/run %U\n"), "无法打开“Gone”：找不到它的程序“/opt/gone/run”。");
    EXPECT_EQ(reason("Nameless", "Exec=no-such-program-here\n"),
              "无法打开“Nameless”：找不到它的程序“no-such-program-here”。");
    EXPECT_EQ(reason("Empty", "Exec=%U\n"), "无法打开“Empty”：它的启动文件没有写明要运行的命令。");
    EXPECT_EQ(Launchpad::openApp(fx.inHome("missing.desktop")), "无法打开“missing”：它的启动文件已不存在或无法读取。");
    EXPECT_EQ(reason("Fine", "Exec=true\n"), std::nullopt);
}

TEST(LaunchpadModel, DesktopCategoriesMapOntoTheLauncherTitles)
{
    const struct {
        QStringList categories;
        QString title;
    } cases[] = {
        // The entry's own order decides: its first category that has a row.
        {{"GTK", "Game", "ArcadeGame"}, "游戏"},
        {{"Utility", "Game"}, "实用工具"},
        {{"Graphics", "Photography"}, "图形与设计"},
        {{"Photography", "Graphics"}, "摄影"},
        {{"Graphics", "2DGraphics"}, "图形与设计"},
        {{"AudioVideo", "Audio", "Player"}, "视频"},
        {{"Audio", "AudioVideo"}, "音乐"},
        {{"AudioVideo"}, "视频"},
        {{"Network", "Email"}, "实用工具"},
        {{"InstantMessaging", "Network"}, "社交"},
        {{"WebBrowser", "Network"}, "效率"},
        {{"Network", "FileTransfer"}, "实用工具"},
        {{"Finance", "Office"}, "财务"},
        {{"X-Dict", "Dictionary", "Office"}, "参考资料"},
        {{"Development", "IDE"}, "开发工具"},
        {{"Education", "Science", "Math"}, "教育"},
        {{"ProjectManagement", "Office"}, "商务"},
        {{"Utility", "TextEditor"}, "实用工具"},
        {{"System", "Settings"}, "实用工具"},
        {{"X-Vendor"}, "其他"},
        {{}, "其他"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Launchpad::desktopCategory(c.categories), c.title) << c.categories.join(u';').toStdString();
}

// Icons are decoded on workers after the list is in: until one arrives its entry
// shows the placeholder. An entry's icon is its file or its theme name's file; one
// without a usable icon gets the generic one.
TEST(LaunchpadModel, IconsArriveAfterThePlaceholder)
{
    LaunchWorld w;
    const EnvScope dirs("XDG_DATA_DIRS", "/usr/share");
    const auto square = [](const QString& path, int side, QColor colour) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        Fixture::mkdir(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString red = square(w.fx.inHome("icons/red.png"), 64, Qt::red);
    Fixture::write(w.fx.inRoot("/usr/share/icons/hicolor/index.theme"),
                   "[Icon Theme]\nName=Hicolor\nDirectories=128x128/apps\n[128x128/apps]\nSize=128\nType=Fixed\n");
    square(w.fx.inRoot("/usr/share/icons/hicolor/128x128/apps/blue.png"), 128, Qt::blue);
    entry(w.fx, "a", "Name=A\nIcon=" + red.toUtf8());
    entry(w.fx, "b", "Name=B\nIcon=blue");
    entry(w.fx, "c", "Name=C\nIcon=nowhere");

    QSignalSpy icons(w.lp.get(), &Launchpad::iconsChanged);
    w.reload();
    ASSERT_EQ(w.names(w.lp->apps()), (QStringList{"A", "B", "C"}));
    const QList<LaunchApp> apps = w.lp->apps();
    const QImage placeholder = w.lp->icon(apps.at(0));
    EXPECT_EQ(w.lp->icon(apps.at(1)), placeholder);

    QSet<QString> arrived;
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant>& signal : std::as_const(icons))
            for (const QString& path : signal.at(0).toStringList())
                arrived.insert(path);
        icons.clear();
        return arrived.size() == 3;
    }));
    EXPECT_EQ(w.lp->icon(apps.at(0)).size(), QSize(128, 128));
    EXPECT_EQ(w.lp->icon(apps.at(0)).pixelColor(64, 64).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(w.lp->icon(apps.at(1)).pixelColor(64, 64).rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(w.lp->icon(apps.at(2)), Launchpad::appIcon(apps.at(2).path));
}

// A build that ran while the list changed here (a drag, a hide) is not adopted
// over that change; a reload asked for meanwhile runs once it ends.
TEST(LaunchpadModel, ABuildOvertakenByAChangeHereIsNotAdopted)
{
    LaunchWorld w;
    for (const char* n : {"A", "B", "C"})
        makeApp(w.app(n), appInfo(QStringLiteral("id.") + n));
    Defaults::standard().set("launchpadSort", 1);
    w.reload();
    Launchpad& lp = *w.lp;
    QSignalSpy reloaded(&lp, &Launchpad::reloaded);

    w.holdBuilds = true;
    lp.reload();
    w.buildEntered.acquire();
    lp.move(w.app("A"), w.app("C")); // a drag, not stored yet
    w.holdBuilds = false;
    w.buildGo.release();
    ASSERT_TRUE(reloaded.wait(patienceMs));
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"B", "C", "A"}));

    w.holdBuilds = true;
    lp.reload();
    w.buildEntered.acquire();
    lp.hide(lp.apps().at(0));
    lp.reload();
    w.holdBuilds = false;
    w.buildGo.release();
    ASSERT_TRUE(reloaded.wait(patienceMs));
    EXPECT_EQ(reloaded.count(), 2); // the overtaken build announced nothing
    EXPECT_EQ(w.names(lp.apps()), (QStringList{"A", "C"}));
}
