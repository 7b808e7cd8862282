#include "LaunchFixtures.h"

#include "PreferenceDomain.h"

#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    qint64 stored;
    std::optional<std::pair<quint32, quint32>> live;
};

} // namespace

TEST(LaunchpadStart, HotKeyFollowsTheStoredChoice)
{
    LaunchWorld w;
    w.lp->start({});
    // A fresh installation: Shift+Command(Super)+Space.
    ASSERT_EQ(w.keys.live().size(), 1u);
    EXPECT_EQ(w.keys.live().front().keyCode, 49u);
    EXPECT_EQ(w.keys.live().front().modifiers, 0x300u);
    EXPECT_FALSE(w.lp->hotKeyFailed());

    const KeyCase cases[] = {
        {3, std::pair{118u, 0u}}, {2, std::pair{37u, 0x900u}}, // switching leaves only the new one
        {-1, std::nullopt},       {0, std::pair{49u, 0x800u}}, {4, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        Defaults::standard().set("launchpadHotKey", c.stored);
        w.lp->syncHotKey();
        EXPECT_FALSE(w.lp->hotKeyFailed()) << c.stored;
        if (c.live) {
            ASSERT_EQ(w.keys.live().size(), 1u) << c.stored;
            EXPECT_EQ(w.keys.live().front().keyCode, c.live->first) << c.stored;
            EXPECT_EQ(w.keys.live().front().modifiers, c.live->second) << c.stored;
        } else {
            EXPECT_TRUE(w.keys.live().empty()) << c.stored;
            EXPECT_FALSE(w.lp->hotKey());
        }
    }
}

TEST(LaunchpadStart, RefusedCombinationIsReportedUntilAFreeOneIsChosen)
{
    LaunchWorld w;
    w.keys.taken.insert({37, 0x900});
    QSignalSpy toggles(w.lp.get(), &Launchpad::toggleRequested);
    Defaults::standard().set("launchpadHotKey", 2);
    w.lp->syncHotKey();
    EXPECT_TRUE(w.lp->hotKeyFailed());
    EXPECT_FALSE(w.lp->hotKey());
    Defaults::standard().set("launchpadHotKey", 3);
    w.lp->syncHotKey();
    EXPECT_FALSE(w.lp->hotKeyFailed());
    EXPECT_TRUE(w.keys.press(118, 0));
    EXPECT_EQ(toggles.count(), 1);
}

TEST(LaunchpadStart, LaunchArgumentShowsSoonOtherwiseTheListIsPreloaded)
{
    for (const bool withArgument : {true, false}) {
        LaunchWorld w;
        makeApp(w.app("A"), appInfo("id.a"));
        QSignalSpy shows(w.lp.get(), &Launchpad::showRequested);
        w.lp->start(withArgument ? QStringList{"QueldaToolkit", "--launchpad"} : QStringList{"QueldaToolkit"});
        ASSERT_EQ(w.later.size(), 1);
        EXPECT_EQ(w.later.front().first, withArgument ? 600 : 4000);
        w.later.front().second();
        EXPECT_EQ(shows.count(), withArgument ? 1 : 0);
        // The list is built on a worker either way; with the argument it is built
        // during the wait, so the launcher opens with it.
        EXPECT_TRUE(waitFor([&] { return w.lp->apps().size() == 1; }));
    }
}

TEST(LaunchpadStart, EveryConnectionToTheSocketToggles)
{
    LaunchWorld w;
    // The session's runtime folder, private to the test's fixture.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    QSignalSpy toggles(w.lp.get(), &Launchpad::toggleRequested);
    w.lp->start({});
    EXPECT_EQ(w.lp->socketPath(), runtime + "/" + Launchpad::identifier());
    for (int i = 1; i <= 2; ++i) {
        QLocalSocket knock;
        knock.connectToServer(w.lp->socketPath());
        ASSERT_TRUE(knock.waitForConnected(2000));
        EXPECT_TRUE(waitFor([&] { return toggles.count() == i; }));
    }
    // A second instance of the same session leaves the socket to the one answering on it.
    LaunchWorld other;
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    other.lp->start({});
    EXPECT_TRUE(other.lp->socketPath().isEmpty());
}
