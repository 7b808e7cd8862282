#include "HotKeys.h"
#include "FakeEventHotKeys.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr quint32 cmdShift = EventHotKeys::command | EventHotKeys::shift;

} // namespace

TEST(HotKeys, IdsStartAtOneAndARefusedRegistrationUsesItsIdUp)
{
    FakeEventHotKeys system;
    system.taken = {{9, cmdShift}};
    HotKeys keys(system);
    EXPECT_FALSE(keys.registerHotKey(9, cmdShift, [] {}));
    ASSERT_TRUE(keys.registerHotKey(49, EventHotKeys::option, [] {}));
    ASSERT_EQ(system.live().size(), 1u);
    EXPECT_EQ(system.live()[0].id.id, 2u);
    EXPECT_EQ(system.live()[0].id.signature, 0x5155454Cu); // "QUEL"
}

TEST(HotKeys, TheFirstRegistrationInstallsTheHandlerAndAFailedInstallationIsRetried)
{
    FakeEventHotKeys system;
    system.refuseHandler = true;
    HotKeys keys(system);
    int fired = 0;
    // Registrations still succeed without a handler, but nothing runs.
    ASSERT_TRUE(keys.registerHotKey(9, cmdShift, [&] { ++fired; }));
    EXPECT_FALSE(system.press(9, cmdShift));
    system.refuseHandler = false;
    ASSERT_TRUE(keys.registerHotKey(8, cmdShift, [] {}));
    ASSERT_TRUE(keys.registerHotKey(32, cmdShift, [] {}));
    EXPECT_EQ(system.handlerInstalls, 2);
    EXPECT_TRUE(system.press(9, cmdShift));
    EXPECT_EQ(fired, 1);
}

TEST(HotKeys, APressRunsItsActionOnceAndAReRegistrationRunsOnlyTheNewAction)
{
    FakeEventHotKeys system;
    HotKeys keys(system);
    QStringList ran;
    const auto first = keys.registerHotKey(9, cmdShift, [&] { ran.append("first"); });
    ASSERT_TRUE(first);
    system.press(9, cmdShift);
    EXPECT_EQ(ran, QStringList{"first"});

    keys.unregister(*first);
    EXPECT_FALSE(system.press(9, cmdShift));
    ASSERT_TRUE(keys.registerHotKey(9, cmdShift, [&] { ran.append("second"); }));
    EXPECT_EQ(system.live()[0].id.id, 2u);
    system.press(9, cmdShift);
    EXPECT_EQ(ran, (QStringList{"first", "second"}));
    // The old id never fires again, even if an event carries it.
    system.pressID({HotKeys::signature, 1});
    EXPECT_EQ(ran.size(), 3);
    EXPECT_EQ(ran.last(), "first");
}

TEST(HotKeys, AnEventWithAnUnknownOrUnreadableIdRunsNothing)
{
    FakeEventHotKeys system;
    HotKeys keys(system);
    int fired = 0;
    keys.registerHotKey(9, cmdShift, [&] { ++fired; });
    system.pressID({HotKeys::signature, 77});
    system.pressID({});
    EXPECT_EQ(fired, 0);
}

TEST(HotKeys, AnActionMayRegisterAnotherHotKeyWhileItRuns)
{
    FakeEventHotKeys system;
    HotKeys keys(system);
    int inner = 0;
    keys.registerHotKey(9, cmdShift, [&] {
        for (quint32 code : {8u, 32u, 34u, 38u, 40u, 37u})
            keys.registerHotKey(code, cmdShift, [&] { ++inner; });
    });
    EXPECT_TRUE(system.press(9, cmdShift));
    ASSERT_EQ(system.live().size(), 7u);
    EXPECT_TRUE(system.press(40, cmdShift));
    EXPECT_EQ(inner, 1);
}

TEST(HotKeys, IdsNeverWrapOnceTheLastIsGivenOut)
{
    FakeEventHotKeys system;
    HotKeys keys(system, std::numeric_limits<quint32>::max());
    ASSERT_TRUE(keys.registerHotKey(9, cmdShift, [] {}));
    EXPECT_EQ(system.live()[0].id.id, std::numeric_limits<quint32>::max());
    EXPECT_FALSE(keys.registerHotKey(8, cmdShift, [] {}));
    EXPECT_EQ(system.attempts, 1);
}
