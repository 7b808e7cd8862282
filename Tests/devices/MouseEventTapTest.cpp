#include "MouseEventTap.h"
#include "DeviceSnapshot.h"
#include "EmulatedEventTap.h"
#include "EventPoster.h"
#include "MissionControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Field = TapEvent::Field;

struct TapRig {
    double now = 1000;
    bool trusted = true;
    DeviceSnapshot snapshot{[this] { return now; }};
    EmulatedEventTapBackend backend;
    RecordingEventPoster poster;
    RecordingMissionControl missionControl;
    MouseEventTap tap{
        {&backend, &poster, &missionControl, &snapshot, [this] { return trusted; }, SmoothScroller::Ticks::manual}};

    void govern(const MouseProfile& profile)
    {
        MouseProfile p = profile;
        p.enabled = true;
        snapshot.update({{"m", p}}, {"m"});
    }
    // What the tap makes of an event; nothing when it swallows it.
    std::optional<TapEvent> handle(TapEvent event)
    {
        if (tap.handle(event.type(), event))
            return event;
        return std::nullopt;
    }
    void runActions() { QCoreApplication::processEvents(); }
};

MouseProfile profile(bool reverse, double scrollSpeed, bool smooth = false)
{
    MouseProfile p;
    p.reverseScroll = reverse;
    p.scrollSpeed = scrollSpeed;
    p.smoothScroll = smooth;
    return p;
}

TapEvent marked(TapEvent e)
{
    e.setInteger(Field::sourceUserData, ownEventMarker);
    return e;
}

// The threads of this process with one of the names.
int threadsNamed(const QList<QByteArray>& names)
{
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && names.contains(comm.readAll().trimmed()))
            ++count;
    }
    return count;
}

TapEvent trackpad(double dy)
{
    TapEvent e = TapEvent::wheel(dy, 0);
    e.setInteger(Field::scrollIsContinuous, 1);
    return e;
}

} // namespace

// The wheel cases: what reaches the applications for each profile and event.
TEST(MouseEventTap, WheelTable)
{
    struct Case {
        const char* what;
        MouseProfile profile;
        TapEvent event;
        double fixed;
        std::int64_t line;
        std::int64_t point;
    };
    MouseProfile buttonsOnly; // the default actions, no scroll change
    MouseProfile hostile = profile(false, 1e300);
    const Case cases[] = {
        {"reversed", profile(true, 1), TapEvent::wheel(1, 0), -1, -1, -10},
        {"scaled by 2.5, halves away from zero", profile(false, 2.5), TapEvent::wheel(1, 0), 2.5, 3, 25},
        {"reversed and scaled down", profile(true, 0.5), TapEvent::wheel(-1, 0), 0.5, 1, 5},
        {"a button-only profile still rewrites the point deltas", buttonsOnly, TapEvent::wheel(0.35, 0), 0.35, 0, 4},
        {"a trackpad passes as it came", profile(true, 2), trackpad(1), 1, 1, 10},
        {"our own events pass as they came", profile(true, 2), marked(TapEvent::wheel(1, 0)), 1, 1, 10},
        {"a distance beyond any wheel passes as it came", hostile, TapEvent::wheel(1e10, 0), 1e10, 10000000000,
         100000000000},
    };
    for (const Case& c : cases) {
        TapRig r;
        r.govern(c.profile);
        const auto out = r.handle(c.event);
        ASSERT_TRUE(out) << c.what;
        EXPECT_DOUBLE_EQ(out->real(Field::scrollFixedDelta1), c.fixed) << c.what;
        EXPECT_EQ(out->integer(Field::scrollLineDelta1), c.line) << c.what;
        EXPECT_EQ(out->integer(Field::scrollPointDelta1), c.point) << c.what;
    }

    // The horizontal axis follows the same rule.
    TapRig r;
    r.govern(profile(true, 2.5));
    const auto out = r.handle(TapEvent::wheel(0, 1));
    EXPECT_EQ(out->integer(Field::scrollLineDelta2), -3);
    EXPECT_EQ(out->integer(Field::scrollPointDelta2), -25);

    // Not a number: passed unchanged, and nothing reaches the scroller.
    TapRig smooth;
    smooth.govern(profile(false, 1, true));
    TapEvent nan = TapEvent::wheel(0, 0);
    nan.setReal(Field::scrollFixedDelta1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(smooth.handle(nan));
    smooth.tap.smooth().tick();
    EXPECT_FALSE(smooth.tap.smooth().gliding());
}

// Button 3 with the action back: Command-[ down and up on the main thread, and
// neither edge reaches the applications. Button 5 and an action of none pass.
TEST(MouseEventTap, ButtonsTakenOverAndPassed)
{
    TapRig r;
    MouseProfile p;
    p.middle = ButtonAction::none;
    r.govern(p);
    EXPECT_FALSE(r.handle(TapEvent::button(TapEvent::otherMouseDown, 3)));
    EXPECT_TRUE(r.poster.posted().empty()) << "the action runs later, on the main thread";
    r.runActions();
    const auto posted = r.poster.posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].event, marked(TapEvent::key(TapEvent::keyDown, 33, TapEvent::commandFlag)));
    EXPECT_EQ(posted[1].event, marked(TapEvent::key(TapEvent::keyUp, 33, TapEvent::commandFlag)));
    EXPECT_EQ(posted[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(r.handle(TapEvent::button(TapEvent::otherMouseUp, 3)));

    for (std::int64_t button : {2, 5, 9}) {
        EXPECT_TRUE(r.handle(TapEvent::button(TapEvent::otherMouseDown, button))) << button;
        EXPECT_TRUE(r.handle(TapEvent::button(TapEvent::otherMouseUp, button))) << button;
    }
    // A press passed because its action was none, whose action changes before the
    // release: the release passes too.
    r.handle(TapEvent::button(TapEvent::otherMouseDown, 2));
    p.middle = ButtonAction::missionControl;
    r.govern(p);
    EXPECT_TRUE(r.handle(TapEvent::button(TapEvent::otherMouseUp, 2)));
    r.runActions();
    EXPECT_EQ(r.poster.posted().size(), 2u);
    EXPECT_TRUE(r.missionControl.opened().isEmpty());
}

// A release whose press was swallowed is swallowed even when no profile governs by
// then, so the applications never see a release without its press; and it is
// swallowed once.
TEST(MouseEventTap, ReleaseFollowsItsPressWithoutAProfile)
{
    TapRig r;
    r.govern(MouseProfile{});
    EXPECT_FALSE(r.handle(TapEvent::button(TapEvent::otherMouseDown, 4)));
    r.snapshot.update({}, {"m"}); // the profile is switched off while the button is down
    EXPECT_FALSE(r.handle(TapEvent::button(TapEvent::otherMouseUp, 4)));
    EXPECT_TRUE(r.handle(TapEvent::button(TapEvent::otherMouseDown, 4)));
    EXPECT_TRUE(r.handle(TapEvent::button(TapEvent::otherMouseUp, 4)));
}

TEST(MouseEventTap, ActionsOfEveryKind)
{
    struct Case {
        ButtonAction action;
        QStringList opened;
        std::int64_t key;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {ButtonAction::forward, {}, 30, TapEvent::commandFlag},
        {ButtonAction::missionControl, {""}, -1, 0},
        {ButtonAction::appWindows, {"2"}, -1, 0},
        {ButtonAction::showDesktop, {"1"}, -1, 0},
        {ButtonAction::desktopLeft, {}, 123, TapEvent::controlFlag},
        {ButtonAction::desktopRight, {}, 124, TapEvent::controlFlag},
    };
    for (const Case& c : cases) {
        TapRig r;
        MouseProfile p;
        p.middle = c.action;
        r.govern(p);
        EXPECT_FALSE(r.handle(TapEvent::button(TapEvent::otherMouseDown, 2)));
        r.runActions();
        EXPECT_EQ(r.missionControl.opened(), c.opened) << int(c.action);
        const auto posted = r.poster.posted();
        if (c.key < 0) {
            EXPECT_TRUE(posted.empty());
        } else {
            ASSERT_EQ(posted.size(), 2u);
            EXPECT_EQ(posted[0].event.integer(Field::keyboardKeycode), c.key);
            EXPECT_EQ(posted[0].event.flags(), c.flags);
        }
    }
}

// Smooth scrolling swallows the wheel and glides in marked pixel scrolls, which the
// tap lets through unchanged.
TEST(MouseEventTap, SmoothScrollingGoesThroughTheScroller)
{
    TapRig r;
    r.govern(profile(true, 1, true));
    EXPECT_FALSE(r.handle(TapEvent::wheel(1, 0, TapEvent::optionFlag)));
    r.tap.smooth().tick();
    const auto posted = r.poster.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].event.integer(Field::scrollPointDelta1), -11); // reversed before it glides
    EXPECT_EQ(posted[0].event.flags(), TapEvent::optionFlag);
    EXPECT_EQ(r.handle(posted[0].event), posted[0].event);
}

// The tap runs exactly while an enabled profile needs it and the program is trusted;
// a stopped tap's thread ends and a new start makes a new tap and thread.
TEST(MouseEventTap, StartsAndStopsWithTheProfilesAndTrust)
{
    TapRig r;
    r.tap.sync();
    EXPECT_FALSE(r.tap.running());
    EXPECT_EQ(r.backend.created(), 0);

    MouseProfile speed;
    speed.middle = speed.back = speed.forward = ButtonAction::none;
    r.govern(speed);
    r.tap.sync();
    EXPECT_FALSE(r.tap.running()) << "speed alone needs no tap";

    r.govern(profile(true, 1));
    r.tap.setSources({{"m", {"/dev/input/event7"}}});
    r.tap.sync();
    EXPECT_TRUE(r.tap.running());
    QTRY_VERIFY(r.backend.running());
    EXPECT_TRUE(r.backend.enabled());
    EXPECT_EQ(r.backend.sources(), (QList<TapSource>{{"m", {"/dev/input/event7"}}}));

    // Delivered through the session: the tap rewrites.
    EXPECT_EQ(r.backend.deliver(TapEvent::wheel(1, 0))->integer(Field::scrollPointDelta1), -10);

    // Disabled by the system: the next callback of that kind enables it again.
    r.backend.disableBySystem();
    EXPECT_FALSE(r.backend.enabled());
    r.backend.deliver(TapEvent(TapEvent::tapDisabledByTimeout));
    EXPECT_TRUE(r.backend.enabled());

    r.trusted = false;
    r.tap.sync();
    EXPECT_FALSE(r.tap.running());
    QTRY_VERIFY(!r.backend.running());
    EXPECT_EQ(r.backend.deliver(TapEvent::wheel(1, 0))->integer(Field::scrollPointDelta1), 10) << "untouched";

    r.trusted = true;
    r.backend.setCreatable(false);
    r.tap.sync();
    EXPECT_FALSE(r.tap.running()) << "a tap that cannot be made";
    r.backend.setCreatable(true);
    r.tap.sync();
    EXPECT_TRUE(r.tap.running());
    EXPECT_EQ(r.backend.created(), 2);
    QTRY_VERIFY(r.backend.running());

    r.snapshot.update({}, {});
    r.tap.sync();
    EXPECT_FALSE(r.tap.running());
}

// The program's last step ends the tap's thread and the scroller's: the shared tap
// lives as long as the process, and its threads must not outlive the program.
TEST(MouseEventTap, StopEndsTheTapAndTheScrollerThreads)
{
    TapRig r;
    MouseEventTap tap{{&r.backend, &r.poster, &r.missionControl, &r.snapshot, [] { return true; }}};
    const QList<QByteArray> names{"MouseEventTap", "SmoothScroller"};
    r.govern(profile(true, 1));
    tap.sync();
    QTRY_VERIFY(r.backend.running());
    QTRY_COMPARE(threadsNamed(names), 2);
    tap.stop();
    EXPECT_FALSE(tap.running());
    EXPECT_FALSE(r.backend.running());
    EXPECT_EQ(threadsNamed(names), 0);
}
