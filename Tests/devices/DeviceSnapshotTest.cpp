#include "DeviceSnapshot.h"

#include <gtest/gtest.h>

namespace {

MouseProfile enabled(double scrollSpeed = 1)
{
    MouseProfile p;
    p.enabled = true;
    p.scrollSpeed = scrollSpeed;
    return p;
}

MouseProfile speedOnly()
{
    MouseProfile p;
    p.enabled = true;
    p.speed = 2;
    p.middle = p.back = p.forward = ButtonAction::none;
    return p;
}

} // namespace

TEST(DeviceSnapshot, AnyEnabledCountsOnlyWhatNeedsTheTap)
{
    DeviceSnapshot s([] { return 0.0; });
    EXPECT_FALSE(s.anyEnabled());
    s.update({{"a", enabled()}}, {"a"}); // the default side-button actions need it
    EXPECT_TRUE(s.anyEnabled());
    s.update({{"a", speedOnly()}}, {"a"});
    EXPECT_FALSE(s.anyEnabled());
    MouseProfile off = enabled(2);
    off.enabled = false;
    s.update({{"a", off}}, {"a"});
    EXPECT_FALSE(s.anyEnabled());
    s.update({{"unplugged", enabled()}}, {"a"}); // not connected, still counts
    EXPECT_TRUE(s.anyEnabled());
}

// Which profile governs: the recently active mouse for 2 seconds, otherwise the one
// governed mouse among the connected ones, if there is exactly one.
TEST(DeviceSnapshot, ActiveProfileFollowsTheLastActiveMouse)
{
    double now = 100;
    DeviceSnapshot s([&] { return now; });
    const MouseProfile a = enabled(2), b = enabled(3);

    s.update({{"a", a}, {"b", b}}, {"a", "b"});
    EXPECT_FALSE(s.activeProfile()); // two governed mice, none active yet
    s.markActive("b");
    EXPECT_EQ(s.activeProfile(), b);

    s.update({{"a", a}}, {"a", "b"}); // b no longer governed
    EXPECT_FALSE(s.activeProfile()) << "b moved within 2 s and has no profile";
    now += 1.999;
    EXPECT_FALSE(s.activeProfile());
    now = 102; // exactly 2 seconds: no longer counts
    EXPECT_EQ(s.activeProfile(), a);
    s.markActive("a");
    EXPECT_EQ(s.activeProfile(), a);

    // An unplugged mouse still decides for its 2 seconds.
    s.update({{"a", a}, {"gone", b}}, {"a"});
    s.markActive("gone");
    now += 1;
    EXPECT_EQ(s.activeProfile(), b);
    now += 1;
    EXPECT_EQ(s.activeProfile(), a);

    s.update({{"a", a}}, {});
    EXPECT_FALSE(s.activeProfile()) << "a governed mouse that is not connected does not govern by itself";
}
