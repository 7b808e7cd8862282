/*
 * Drives a MenuPanel through its widgets and compares the texts, hidden flags and stored defaults
 * that result. Readings go in through the feed, the privacy monitor or the shell's junk figure,
 * and come out as label texts looked up by object name. Clicks go the other way, into counters and
 * the page kept by the fake shell, into the defaults, or into closures given as MenuPanelPlaces.
 * Those places have to be filled before the panel is built, because its constructor takes them.
 * Most checks follow their trigger directly, so the panel has to update within the same call; only
 * the junk scan is waited for.
 */
#include "MenuPanel.h"
#include "AppMemoryRow.h"
#include "BatteryRow.h"
#include "ClampedLabel.h"
#include "CleanPreferences.h"
#include "Fixture.h"
#include "MonitorFeed.h"
#include "PrivacyMonitor.h"
#include "SpeedTest.h"
#include "Switch.h"
#include "WithText.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A panel over a fed monitor and a recording shell, in a fixture home.
struct Panel {
    // Without places nothing optional is wired, and the tests for hidden sections and the absent
    // launcher button rely on that default.
    explicit Panel(MenuPanelPlaces places = {})
        : view(feed.monitor, privacy, speed, shell, std::move(places))
    {
    }

    QString text(const char* name) const
    {
        const QLabel* label = view.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString status(const char* name) const
    {
        const ClampedLabel* label = view.findChild<ClampedLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Finds a button by what the user reads: push buttons by text, then tool buttons by text, then
    // tool buttons by tooltip. The result is null when nothing matches, which the launcher check
    // uses to prove absence; callers that click at once need the button to exist.
    QAbstractButton* button(const QString& text) const
    {
        if (QAbstractButton* b = withText<QPushButton>(view, text))
            return b;
        if (QAbstractButton* b = withText<QToolButton>(view, text))
            return b;
        // Reached only when no text matched, so a tool button that names itself in its tooltip
        // alone is still found.
        for (QToolButton* b : view.findChildren<QToolButton*>()) {
            if (b->toolTip() == text)
                return b;
        }
        return nullptr;
    }
    // The named card must exist, since the lookup is dereferenced unchecked; a card without a
    // switch gives null.
    Switch* toggle(const char* card) const
    {
        return view.findChild<QWidget*>(QLatin1String(card))->findChild<Switch*>();
    }

    // The order of these members matters: the fixture is built first and destroyed last, and the
    // view comes after everything its constructor receives, so it is also destroyed before them.
    Fixture fx;
    CleanPreferences clean;
    MonitorFeed feed;
    PrivacyMonitor privacy{std::make_shared<FakeRunningApps>()};
    SpeedTest speed;
    FakeShell shell;
    MenuPanel view;
};

// Builds a battery whose values follow from its number: battery(2) is "Mouse 2" at 20 percent and
// the only one charging, so a row in the wrong place shows.
PeripheralBattery battery(int n)
{
    return {QStringLiteral("Mouse %1").arg(n), 10 * n, n == 2, QStringLiteral("computermouse")};
}

} // namespace

// The stored tab decides what opens, any value but 0 the second tab; choosing a
// tab stores it.
TEST(MenuPanel, StoredTabDecidesWhatShows)
{
    // Panel creates its fixture and its view in one step, leaving no moment to store a tab in
    // between, so the parts are spelled out here and the default is set before the view exists.
    // The stored 7 stands for a value that names no tab.
    for (const auto& [stored, shown] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{7, 1}}) {
        Fixture fx;
        CleanPreferences clean;
        Defaults::standard().set(QStringLiteral("menuTab"), stored);
        MonitorFeed feed;
        PrivacyMonitor privacy{std::make_shared<FakeRunningApps>()};
        SpeedTest speed;
        FakeShell shell;
        MenuPanel view(feed.monitor, privacy, speed, shell, {});
        EXPECT_EQ(view.shownTab(), shown) << stored;
    }
    // The last round above stored 7, so opening on tab 0 also shows that a new fixture starts
    // without the earlier value.
    Panel p;
    EXPECT_EQ(p.view.shownTab(), 0);
    withText<QPushButton>(p.view, "系统功能")->click();
    EXPECT_EQ(Defaults::standard().integer("menuTab"), 1);
    EXPECT_EQ(p.view.shownTab(), 1);
}

// Shown: the closure that reopens the main window is stored and a junk
// measurement asked for; the figure shows once it is known.
TEST(MenuPanel, JunkSummaryAndMemory)
{
    Panel p;
    // Building the panel must not ask for a measurement; only showing it does.
    EXPECT_EQ(p.shell.summaries, 0);
    p.view.show();
    EXPECT_EQ(p.shell.summaries, 1);
    EXPECT_TRUE(bool(p.shell.openMainWindow));
    EXPECT_FALSE(p.view.findChild<QProgressBar*>("junkSpinner")->isHidden());
    EXPECT_TRUE(withText<QLabel>(p.view, "正在计算…")->isVisible());
    // Stores the figure and emits safeJunkChanged, which the panel has to handle before the next
    // line. Units are decimal here: 1'500'000'000 bytes read as 1.5 GB.
    p.shell.setSafeJunk(1'500'000'000);
    EXPECT_TRUE(p.view.findChild<QProgressBar*>("junkSpinner")->isHidden());
    EXPECT_EQ(p.text("junkValue"), "1.5 GB");
    EXPECT_TRUE(withText<QLabel>(p.view, "可放心清理的缓存和日志")->isVisible());

    // 12 GiB of the feed's default 16 GiB is 75%, and pressure level 2 is the raised one.
    p.feed.apply([](Sampler::Snapshot& s) {
        s.memoryUsed = 12ull << 30;
        s.pressure = 2;
    });
    EXPECT_EQ(p.text("memoryPercent"), "75%");
    EXPECT_EQ(p.text("memoryPressure"), "压力偏高");
    // Nine applications are cut to seven rows. Going down to two must detach the surplus rows at
    // once, because findChildren would still count any left under the panel.
    p.feed.applyApps(9);
    const QList<AppMemoryRow*> rows = p.view.findChildren<AppMemoryRow*>();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.first()->nameText(), "App 1");
    p.feed.applyApps(2);
    EXPECT_EQ(p.view.findChildren<AppMemoryRow*>().size(), 2);
}

// "去清理" scans only a model that was never scanned, then opens the junk page.
TEST(MenuPanel, CleanScansOnlyAFreshModel)
{
    Panel p;
    ScanModel& junk = p.shell.junk();
    ASSERT_FALSE(junk.scanned());
    p.view.findChild<QPushButton*>("cleanButton")->click();
    // The scan is under way as soon as the click returns and ends later, hence the wait. The fake
    // finds no items, and that still counts as scanned.
    EXPECT_TRUE(junk.scanning());
    EXPECT_EQ(p.shell.page, Page::junk);
    EXPECT_TRUE(waitFor([&] { return junk.scanned(); }));

    // Back to another page first, so that the second click has to set the junk page itself.
    p.shell.page = Page::home;
    p.view.findChild<QPushButton*>("cleanButton")->click();
    EXPECT_FALSE(junk.scanning());
    EXPECT_EQ(p.shell.page, Page::junk);
}

// "打开主窗口" after the window was closed brings it back on the page it showed;
// the stored closure stays for the next caller; the links name their pages.
TEST(MenuPanel, LinksLeadIntoTheMainWindow)
{
    Panel p;
    QWidget main;
    // Closing only hides this widget, so it can be shown again; it lives on the stack and is never
    // deleted by the close.
    main.show();
    main.close();
    p.shell.mainWindow = &main;
    p.shell.page = Page::processes;
    // With no closure stored, showMain would open nothing. One opening after the click therefore
    // means the panel supplied the closure itself, and the direct showMain below reaching two
    // means it stayed stored.
    p.shell.openMainWindow = nullptr;
    p.button("打开主窗口")->click();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(p.shell.page, Page::processes);
    EXPECT_EQ(p.shell.opened, 1);
    p.shell.showMain(std::nullopt); // another caller later uses the same closure
    EXPECT_EQ(p.shell.opened, 2);

    const std::pair<const char*, Page> links[] = {{"全部", Page::monitor},
                                                  {"磁盘分析", Page::disk},
                                                  {"硬件详情", Page::hardware},
                                                  {"反馈与建议", Page::feedback},
                                                  {"设置", Page::settings}};
    for (const auto& [text, page] : links) {
        p.button(QString::fromUtf8(text))->click();
        EXPECT_EQ(p.shell.page, page) << text;
    }
    EXPECT_EQ(p.shell.quits, 0);
    p.button("退出 Quelda 工具箱")->click();
    EXPECT_EQ(p.shell.quits, 1);
    // Without the launcher in the build its button is not there.
    EXPECT_EQ(p.button("启动器"), nullptr);
}

// The system tab's figures: missing readings show "—", the fan whole.
TEST(MenuPanel, SystemFigures)
{
    Panel p;
    EXPECT_EQ(p.text("temperature"), "—");
    EXPECT_EQ(p.text("fan"), "—");
    p.feed.apply([](Sampler::Snapshot& s) {
        // Not-a-number counts as full load, so the text below is "100%".
        s.cpu = std::nan("");
        s.temperature = 61.6;
        // The two sensors are treated differently: 1234.9 is cut to 1234, while the temperature of
        // 61.6 is rounded to 62.
        s.fanRPM = 1234.9;
        s.diskFree = 250'000'000'000;
        s.diskTotal = 1'000'000'000'000;
        // Rates use steps of 1024, so 2048 reads as 2.0 KB/s, whereas the disk sizes above use
        // steps of 1000.
        s.up = 2048;
        s.down = 3 * 1048576.0;
    });
    EXPECT_EQ(p.text("temperature"), "62°C");
    EXPECT_EQ(p.text("fan"), "1234 转");
    EXPECT_EQ(p.text("cpu"), "100%");
    EXPECT_EQ(p.text("disk"), "可用 250 GB / 共 1 TB");
    EXPECT_EQ(p.text("up"), "↑ 2.0 KB/s");
    EXPECT_EQ(p.text("down"), "   ↓ 3.0 MB/s");
}

// The microphone card names the capturing applications; the switches write their
// defaults and ask for permission on each turn-on only.
TEST(MenuPanel, CameraAndMicrophoneCards)
{
    Panel p;
    int requests = 0;
    // Has to be in place before the first switch is clicked, or that request would not be counted.
    p.view.setPermissionRequest([&] { ++requests; });
    EXPECT_EQ(p.status("watchCameraStatus"), "已关闭");
    EXPECT_EQ(p.status("watchMicStatus"), "已关闭");

    p.toggle("watchMic")->click();
    EXPECT_TRUE(Defaults::standard().boolValue("watchMic"));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(p.status("watchMicStatus"), "监控中 · 未在使用");
    p.toggle("watchMic")->click();
    EXPECT_FALSE(Defaults::standard().boolValue("watchMic"));
    EXPECT_EQ(requests, 1);
    p.toggle("watchMic")->click();
    p.toggle("watchCamera")->click();
    // Microphone on, off, on again, then camera on: three turn-ons, and the turn-off adds nothing.
    EXPECT_EQ(requests, 3);

    // The first flag is the camera, the second the microphone, followed by the capturing
    // applications. The tags in the last name must come through as typed.
    p.privacy.publish({true, true, {"Zoom", "Chrome", "<i>Teams</i>"}});
    EXPECT_EQ(p.status("watchMicStatus"), "使用中：Zoom、Chrome、<i>Teams</i>");
    EXPECT_EQ(p.status("watchCameraStatus"), "使用中");
    // In use but with no names known, the text stops after "使用中", without the colon.
    p.privacy.publish({false, true, {}});
    EXPECT_EQ(p.status("watchMicStatus"), "使用中");
    EXPECT_EQ(p.status("watchCameraStatus"), "监控中 · 未在使用");

    // A change made elsewhere (the settings page) shows here.
    Defaults::standard().set("watchCamera", false);
    // Nothing was clicked here, so the switch and its status have to follow the change of the
    // default itself.
    EXPECT_FALSE(p.toggle("watchCamera")->isChecked());
    EXPECT_EQ(p.status("watchCameraStatus"), "已关闭");

    QCheckBox* floating = withText<QCheckBox>(p.view, "桌面悬浮窗");
    floating->click();
    EXPECT_TRUE(Defaults::standard().boolValue("showFloating"));
}

// At most four batteries; without any the section is gone.
TEST(MenuPanel, PeripheralBatteries)
{
    QList<PeripheralBattery> items{battery(1), battery(2), battery(3), battery(4), battery(5)};
    std::function<void()> changed;
    MenuPanelPlaces places;
    // Reads the test's list at each call, so a changed list reaches the panel only when it asks
    // again, which calling `changed` makes it do.
    places.batteries.items = [&] { return items; };
    // Keeps the panel's callback for the test to call; it is filled while the panel is being
    // built.
    places.batteries.observe = [&](QObject*, std::function<void()> f) { changed = std::move(f); };
    Panel p(places);
    QWidget* section = p.view.findChild<QWidget*>("batteries");
    QList<BatteryRow*> rows = section->findChildren<BatteryRow*>();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3]->nameText(), "Mouse 4");
    EXPECT_EQ(rows[1]->percentText(), "20%");
    EXPECT_TRUE(rows[1]->showsCharging());
    EXPECT_FALSE(rows[0]->showsCharging());
    EXPECT_FALSE(section->isHidden());

    items.clear();
    changed();
    EXPECT_TRUE(section->isHidden());
    EXPECT_TRUE(section->findChildren<BatteryRow*>().isEmpty());

    Panel none;
    EXPECT_TRUE(none.view.findChild<QWidget*>("batteries")->isHidden());
}

// The keep-awake place: hidden until keep-awake is wired, then its status and
// actions.
TEST(MenuPanel, KeepAwakeRow)
{
    EXPECT_EQ(MenuPanel::keepAwakeStatus(false, std::nullopt), "防休眠");
    EXPECT_EQ(MenuPanel::keepAwakeStatus(true, std::nullopt), "一直保持唤醒");
    // Built in local time and handed over in UTC, so "14:05" comes out only if the status converts
    // back to local time, whatever zone the test runs in.
    const QDateTime end = QDateTime(QDate(2025, 3, 1), QTime(14, 5)).toUTC();
    EXPECT_EQ(MenuPanel::keepAwakeStatus(true, end), "保持唤醒到 14:05");

    Panel none;
    EXPECT_TRUE(none.view.findChild<QWidget*>("keepAwake")->isHidden());

    // These variables play the keep-awake feature: start and stop change them and then call
    // `changed`, after which the panel reads active and until again.
    bool active = false;
    std::optional<QDateTime> until;
    QList<std::optional<int>> starts;
    std::function<void()> changed;
    MenuPanelPlaces places;
    places.keepAwake.active = [&] { return active; };
    places.keepAwake.until = [&] { return until; };
    places.keepAwake.start = [&](std::optional<int> minutes) {
        starts.append(minutes);
        active = true;
        // A timed start ends at the fixed `end` whatever the minutes, which keeps the expected
        // text independent of the clock.
        until = minutes ? std::optional(end) : std::nullopt;
        changed();
    };
    places.keepAwake.stop = [&] {
        active = false;
        until.reset();
        changed();
    };
    places.keepAwake.observe = [&](QObject*, std::function<void()> f) { changed = std::move(f); };
    Panel p(places);
    EXPECT_FALSE(p.view.findChild<QWidget*>("keepAwake")->isHidden());
    EXPECT_EQ(p.text("keepAwakeStatus"), "防休眠");
    QToolButton* start = withText<QToolButton>(p.view, "开启");
    QStringList items;
    for (QAction* a : start->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"30 分钟", "1 小时", "2 小时", "一直"}));

    // Triggering the action directly needs no open menu. Index 3 is "一直", which passes no minutes;
    // index 0 passes 30.
    start->menu()->actions()[3]->trigger();
    EXPECT_EQ(p.text("keepAwakeStatus"), "一直保持唤醒");
    EXPECT_FALSE(withText<QPushButton>(p.view, "停止")->isHidden());
    EXPECT_TRUE(start->isHidden());
    withText<QPushButton>(p.view, "停止")->click();
    start->menu()->actions()[0]->trigger();
    EXPECT_EQ(p.text("keepAwakeStatus"), "保持唤醒到 14:05");
    EXPECT_EQ(starts, (QList<std::optional<int>>{std::nullopt, 30}));
}

// With the launcher wired, its footer button opens it.
TEST(MenuPanel, LauncherPlace)
{
    int launched = 0;
    MenuPanelPlaces places;
    places.showLauncher = [&] { ++launched; };
    Panel p(places);
    // Stops the test here if the button is missing, since the next line dereferences it.
    ASSERT_NE(p.button("启动器"), nullptr);
    p.button("启动器")->click();
    EXPECT_EQ(launched, 1);
}
