#include "WindowSnap.h"
#include "FakeEventHotKeys.h"
#include "FakeWindowControl.h"
#include "Fixture.h"
#include "PreferenceDomain.h"

#include <gtest/gtest.h>

namespace {

using Action = WindowSnap::Action;

// A 1440×900 screen with a 25-pixel menu bar at the top, and a 1280×1024 screen
// to its right without one, in root-window pixels.
QList<WindowSnap::Screen> twoScreens()
{
    return {{{0, 0, 1440, 900}, {0, 25, 1440, 875}}, {{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}}};
}

struct Snap {
    Fixture fx;
    FakeEventHotKeys system;
    HotKeys keys{system};
    FakeWindowControl windows;
    WindowSnap snap{keys, windows, [] { return twoScreens(); }};

    void focus(QRectF frame) { windows.window = WindowControl::Window{42, frame, {}}; }
};

} // namespace

TEST(WindowSnap, SyncFollowsTheSettingAndNeverLeavesTwoSets)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        size_t registered;
    };
    const Case cases[] = {
        {"absent", std::nullopt, 10},
        {"false", QVariant(false), 0},
        {"true", QVariant(true), 10},
        {"a string", QVariant(QStringLiteral("false")), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snap s;
        if (c.stored)
            Defaults::standard().set(WindowSnap::settingKey, *c.stored);
        s.snap.sync();
        s.snap.sync();
        EXPECT_EQ(s.system.live().size(), c.registered);
        EXPECT_EQ(s.snap.refs().size(), c.registered);
    }

    Snap s;
    s.snap.sync();
    std::vector<quint32> codes;
    for (const auto& r : s.system.live()) {
        EXPECT_EQ(r.modifiers, 0x1800u);
        codes.push_back(r.keyCode);
    }
    EXPECT_EQ(codes, (std::vector<quint32>{123, 124, 126, 125, 36, 8, 32, 34, 38, 40}));
    // Off lets all ten go; on again registers ten new ones.
    Defaults::standard().set(WindowSnap::settingKey, false);
    s.snap.sync();
    EXPECT_TRUE(s.system.live().empty());
    Defaults::standard().set(WindowSnap::settingKey, true);
    s.snap.sync();
    EXPECT_EQ(s.system.live().size(), 10u);
    EXPECT_EQ(s.system.live().front().id.id, 11u);
}

TEST(WindowSnap, ARefusedCombinationIsLeftOutAndTheOthersWork)
{
    Snap s;
    s.system.taken = {{124, 0x1800}};
    s.snap.sync();
    EXPECT_EQ(s.snap.refs().size(), 9u);
    s.focus({100, 100, 400, 300});
    EXPECT_TRUE(s.system.press(123, 0x1800));
    EXPECT_EQ(s.windows.window->frame, QRectF(0, 25, 720, 875));
}

TEST(WindowSnap, PlacesTheFocusedWindowInTheScreenHoldingItsCentre)
{
    struct Case {
        const char* name;
        Action action;
        QRectF window; // root-window pixels
        QRectF placed;
    };
    const Case cases[] = {
        {"left", Action::left, {100, 100, 400, 300}, {0, 25, 720, 875}},
        {"right", Action::right, {100, 100, 400, 300}, {720, 25, 720, 875}},
        {"top", Action::top, {100, 100, 400, 300}, {0, 25, 1440, 437.5}},
        {"bottom", Action::bottom, {100, 100, 400, 300}, {0, 462.5, 1440, 437.5}},
        {"bottomRight", Action::bottomRight, {100, 100, 400, 300}, {720, 462.5, 720, 437.5}},
        {"topLeft", Action::topLeft, {100, 100, 400, 300}, {0, 25, 720, 437.5}},
        {"center keeps the size", Action::center, {0, 0, 800, 600}, {320, 162.5, 800, 600}},
        {"center of a window larger than the screen", Action::center, {0, 0, 2000, 1000}, {-280, -37.5, 2000, 1000}},
        {"second screen", Action::left, {1600, 100, 400, 300}, {1440, 0, 640, 1024}},
        {"second screen, bottom half", Action::bottom, {1600, 100, 400, 300}, {1440, 512, 1280, 512}},
        {"centre off every screen, mostly on the second",
         Action::maximize,
         {2600, 900, 400, 300},
         {1440, 0, 1280, 1024}},
        {"on no screen at all", Action::maximize, {5000, 5000, 100, 100}, {0, 25, 1440, 875}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snap s;
        s.focus(c.window);
        s.snap.perform(c.action);
        EXPECT_EQ(s.windows.window->frame, c.placed);
    }
}

TEST(WindowSnap, SetsTheSizeOnBothSidesOfTheMove)
{
    Snap s;
    s.focus({100, 100, 400, 300});
    s.snap.perform(Action::left);
    EXPECT_EQ(s.windows.changes, (QStringList{"size 720×875", "position 0,25", "size 720×875"}));
}

TEST(WindowSnap, WithoutTrustOrWindowOrScreenNothingMoves)
{
    Snap untrusted;
    untrusted.windows.trust = false;
    untrusted.focus({100, 100, 400, 300});
    untrusted.snap.sync();
    untrusted.system.press(123, 0x1800);
    EXPECT_TRUE(untrusted.windows.changes.isEmpty());

    Snap noWindow;
    noWindow.snap.perform(Action::left);
    EXPECT_TRUE(noWindow.windows.changes.isEmpty());

    Fixture fx;
    FakeEventHotKeys system;
    HotKeys keys(system);
    FakeWindowControl windows;
    windows.window = WindowControl::Window{42, {100, 100, 400, 300}, {}};
    WindowSnap noScreens(keys, windows, [] { return QList<WindowSnap::Screen>(); });
    noScreens.perform(Action::left);
    EXPECT_TRUE(windows.changes.isEmpty());
}

TEST(WindowSnap, ActionsFromRawValuesAndTheirKeyTable)
{
    EXPECT_FALSE(WindowSnap::fromRaw(0));
    EXPECT_FALSE(WindowSnap::fromRaw(11));
    EXPECT_EQ(WindowSnap::fromRaw(1), Action::left);
    EXPECT_EQ(WindowSnap::fromRaw(10), Action::bottomRight);
    EXPECT_EQ(WindowSnap::title(Action::topRight), "右上 1/4");
    EXPECT_EQ(WindowSnap::keySign(Action::maximize), "↩");
    EXPECT_EQ(WindowSnap::keySign(Action::bottomLeft), "J");
}
