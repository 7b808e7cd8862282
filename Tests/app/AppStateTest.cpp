#include "AppState.h"
#include "AppDelegate.h"
#include "Extractor.h"
#include "Fixture.h"
#include "FloatingPanel.h"
#include "MainWindow.h"
#include "OnboardingView.h"
#include "PreferenceDomain.h"
#include "Registered.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

TEST(AppState, JunkSummaryRunsAtMostEvery600Seconds)
{
    Fixture fx;
    QDateTime now(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    std::atomic<int> scans{0};
    std::atomic<qint64> bytes{0};
    AppState state([&] { return now; },
                   [&] {
                       ++scans;
                       return bytes.load();
                   });
    EXPECT_EQ(state.page(), Page::home);
    EXPECT_FALSE(state.safeJunk().has_value());

    QSignalSpy spy(&state, &AppState::safeJunkChanged);
    state.refreshJunkSummary();
    now = now.addSecs(1);
    state.refreshJunkSummary(); // one second later: skipped, even while the first still runs
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.safeJunk().has_value(); }, patienceMs));
    EXPECT_EQ(scans.load(), 1);
    EXPECT_EQ(state.safeJunk(), 0); // no junk is 0, not absent

    bytes = 4096;
    now = now.addSecs(598); // 599 s after the start
    state.refreshJunkSummary();
    settle();
    EXPECT_EQ(scans.load(), 1);
    EXPECT_EQ(state.safeJunk(), 0);

    now = now.addSecs(1); // exactly 600 s
    state.refreshJunkSummary();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.safeJunk() == 4096; }, patienceMs));
    EXPECT_EQ(scans.load(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST(AppState, ShowMainSetsThePageAndUsesTheReopenAction)
{
    Fixture fx;
    AppState state([] { return QDateTime::currentDateTimeUtc(); }, [] { return qint64(0); });
    int reopened = 0;
    state.openMainWindow = [&] { ++reopened; };
    QSignalSpy spy(&state, &AppState::pageChanged);
    state.showMain(Page::archive);
    EXPECT_EQ(state.page(), Page::archive);
    state.showMain();
    state.setPage(Page::archive);
    EXPECT_EQ(state.page(), Page::archive);
    EXPECT_EQ(reopened, 2);
    EXPECT_EQ(spy.count(), 1);
}

// Reopening a closed window shows it, and showing it installs the reopen action
// anew while that action still runs.
TEST(AppState, TheReopenActionMayReplaceItselfWhileItRuns)
{
    Fixture fx;
    AppState state([] { return QDateTime::currentDateTimeUtc(); }, [] { return qint64(0); });
    const auto calls = std::make_shared<int>(0);
    state.openMainWindow = [&state, calls] {
        state.openMainWindow = [calls] { ++*calls; };
        ++*calls;
    };
    state.showMain();
    state.showMain();
    EXPECT_EQ(*calls, 2);
}

// The tray item, a second launch and an opened archive all come here, whatever the
// window is doing: never shown, on screen, closed, minimised, behind another
// window, or gone.
TEST(AppState, ShowMainIsSafeFromAnyStateAndAnyNumberOfTimes)
{
    Fixture fx;
    Registered none{};
    PageRegistry::add(Page::home, [] { return new QWidget; });
    OnboardingView::markDone();
    AppState state([] { return QDateTime::currentDateTimeUtc(); }, [] { return qint64(0); });
    state.showMain(Page::battery); // no window yet: only the page changes
    EXPECT_EQ(state.page(), Page::battery);

    auto window = std::make_unique<MainWindow>(state);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), patienceMs));
    QWidget other;
    const auto frontAfter = [&](auto step) {
        step();
        state.showMain();
        state.showMain();
        return window->isVisible() && !window->isMinimized() && QTest::qWaitForWindowActive(window.get(), patienceMs);
    };
    EXPECT_TRUE(frontAfter([&] { window->close(); }));
    EXPECT_TRUE(frontAfter([&] { window->showMinimized(); }));
    EXPECT_TRUE(frontAfter([&] {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, patienceMs));
    }));
    window->close();
    state.showMain(Page::archive);
    EXPECT_EQ(state.page(), Page::archive);
    EXPECT_TRUE(window->isVisible());

    window.reset();
    state.showMain(Page::home);
    EXPECT_EQ(state.page(), Page::home);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&other, patienceMs)); // the application still comes forward
}

TEST(AppDelegate, LastWindowRule)
{
    Fixture fx;
    AppDelegate::initialise();
    PreferenceDomain& d = Defaults::standard();
    const QString menu = AppDelegate::showMenuBarKey, floating = AppDelegate::showFloatingKey;
    // Fresh defaults: the menu-bar item is registered on, so closing keeps running
    // where a tray shows it, and quits where nothing could bring the window back.
    EXPECT_FALSE(AppDelegate::shouldTerminateAfterLastWindowClosed(d, true));
    EXPECT_TRUE(AppDelegate::shouldTerminateAfterLastWindowClosed(d, false));
    struct Case {
        bool menuBar, floatingPanel, tray, quits;
    };
    for (const Case c : {Case{true, false, true, false}, Case{false, true, true, false}, Case{true, true, true, false},
                         Case{false, false, true, true}, Case{true, false, false, true},
                         Case{false, true, false, false}, Case{false, false, false, true}}) {
        d.set(menu, c.menuBar);
        d.set(floating, c.floatingPanel);
        EXPECT_EQ(AppDelegate::shouldTerminateAfterLastWindowClosed(d, c.tray), c.quits)
            << c.menuBar << c.floatingPanel << c.tray;
    }
    d.remove(menu);
    d.remove(floating);
}

TEST(AppDelegate, OpenedFilesKeepOnlyArchives)
{
    const QSet<QString> exts{"zip", "gz", "7z"};
    EXPECT_EQ(AppDelegate::archives({"/a/A.ZIP", "/a/notes.txt", "/a/backup.tar.gz", "/a/x.7z.txt"}, exts),
              (QStringList{"/a/A.ZIP", "/a/backup.tar.gz"}));
    EXPECT_TRUE(AppDelegate::archives({"/a/notes.txt"}, exts).isEmpty());
    EXPECT_EQ(AppDelegate::archiveExtensions(), Extractor::archiveExts());
}

TEST(AppDelegate, OpenedArchivesGoToTheExtractorAndTheArchivePage)
{
    Fixture fx;
    QStringList ran;
    Extractor::shared().setRunner([&ran](const Extractor::Job& job, bool, const Extractor::Progress&) {
        QMetaObject::invokeMethod(&Extractor::shared(), [&ran, job] { ran.append(job.sources); });
        return Extractor::Outcome(Extractor::Failure{"scripted", false});
    });
    AppDelegate delegate;
    AppState::shared().setPage(Page::home);
    // Nothing to extract: nothing happens.
    delegate.open({fx.base() + "/notes.txt"});
    EXPECT_EQ(AppState::shared().page(), Page::home);
    EXPECT_TRUE(Extractor::shared().jobs().isEmpty());

    delegate.open({fx.base() + "/A.ZIP", fx.base() + "/notes.txt"});
    EXPECT_EQ(AppState::shared().page(), Page::archive);
    ASSERT_TRUE(waitFor([&] { return !ran.isEmpty() && !Extractor::shared().isRunning(); }));
    EXPECT_EQ(ran, QStringList{fx.base() + "/A.ZIP"});
}

// The floating window follows "showFloating" from its phase of the start-up on,
// and again after every change of the user defaults; the registered steps run in
// the delegate's phases and the termination steps at quit.
TEST(AppDelegate, StartupAndDefaultsShowAndHideTheFloatingWindow)
{
    Fixture fx;
    Registered none{};
    Defaults::standard().set(QStringLiteral("showFloating"), true);
    auto shown = [] {
        const QWidget* window = FloatingPanel::shared().panel();
        return window && window->isVisible() ? QStringLiteral("yes") : QStringLiteral("no");
    };
    AppDelegate delegate;
    QStringList ran;
    using P = AppLifecycle::Phase;
    AppLifecycle::addStartupStep(P::updater, [&] { ran << "updater"; });
    AppLifecycle::addStartupStep(P::battery, [&] { ran << QStringLiteral("battery, window shown: %1").arg(shown()); });
    AppLifecycle::addStartupStep(P::systemMonitor,
                                 [&] { ran << QStringLiteral("monitor, window shown: %1").arg(shown()); });
    AppLifecycle::addTerminationStep([&] { ran << "devices restored"; });
    delegate.applicationDidFinishLaunching();
    delegate.applicationDidFinishLaunching(); // once only
    EXPECT_EQ(ran, (QStringList{"monitor, window shown: no", "battery, window shown: yes", "updater"}));
    QWidget* window = FloatingPanel::shared().panel();
    ASSERT_NE(window, nullptr);

    Defaults::standard().set(QStringLiteral("showFloating"), false);
    EXPECT_FALSE(window->isVisible());
    Defaults::standard().set(QStringLiteral("showFloating"), true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(FloatingPanel::shared().panel(), window); // the same window, shown again
    Defaults::standard().remove(QStringLiteral("showFloating"));
    EXPECT_FALSE(window->isVisible());

    delegate.applicationWillTerminate();
    EXPECT_EQ(ran.last(), "devices restored");
}
