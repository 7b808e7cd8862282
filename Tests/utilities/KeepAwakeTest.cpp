#include "KeepAwake.h"
#include "FakePowerAssertions.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Today at 14:00 on the local clock.
QDateTime twoPm()
{
    return QDateTime(QDate::currentDate(), QTime(14, 0));
}

QTimer* endTimer(KeepAwake& awake)
{
    return awake.findChild<QTimer*>("keepAwakeEnd");
}

// What the timer does when its time has come.
void timeRunsOut(KeepAwake& awake)
{
    QMetaObject::invokeMethod(endTimer(awake), "timeout");
}

} // namespace

TEST(KeepAwake, ThirtyMinutesFromTwoHoldOneDisplayAssertionUntilHalfPast)
{
    FakePowerAssertions system;
    QDateTime now = twoPm();
    KeepAwake awake(system, [&now] { return now; });
    awake.start(30);
    EXPECT_TRUE(awake.active());
    EXPECT_EQ(awake.until(), QDateTime(QDate::currentDate(), QTime(14, 30)));
    EXPECT_EQ(system.log, QStringList{"create PreventUserIdleDisplaySleep Quelda Toolkit"});
    ASSERT_EQ(system.held.size(), 1u);
    ASSERT_TRUE(endTimer(awake)->isActive());

    // The timer looks at the clock at least once a minute, so time the computer
    // spent suspended counts towards the end; before the end it waits on.
    EXPECT_NEAR(endTimer(awake)->remainingTime(), 60'000, 2000);
    now = now.addSecs(29 * 60 + 30);
    timeRunsOut(awake);
    EXPECT_TRUE(awake.active());
    EXPECT_NEAR(endTimer(awake)->remainingTime(), 30'000, 2000);

    now = now.addSecs(30);
    timeRunsOut(awake);
    EXPECT_FALSE(awake.active());
    EXPECT_FALSE(awake.until());
    EXPECT_TRUE(system.held.empty());
    // A late stop after the end is harmless.
    awake.stop();
    EXPECT_EQ(system.log.size(), 2);
}

TEST(KeepAwake, WithoutTheDisplayOnlyTheSystemStaysAwake)
{
    FakePowerAssertions system;
    KeepAwake awake(system, &twoPm);
    awake.setKeepDisplay(false);
    awake.start(60);
    EXPECT_EQ(system.log, QStringList{"create PreventUserIdleSystemSleep Quelda Toolkit"});
}

TEST(KeepAwake, AStartReleasesWhatWasHeldFirstAndAnIndefiniteOneHasNoEnd)
{
    FakePowerAssertions system;
    KeepAwake awake(system, &twoPm);
    awake.start(30);
    awake.start(std::nullopt);
    EXPECT_EQ(system.log,
              (QStringList{"create PreventUserIdleDisplaySleep Quelda Toolkit", "release 1",
                           "create PreventUserIdleDisplaySleep Quelda Toolkit"}));
    ASSERT_EQ(system.held.size(), 1u);
    EXPECT_TRUE(awake.active());
    EXPECT_FALSE(awake.until());
    EXPECT_FALSE(endTimer(awake)->isActive());
}

TEST(KeepAwake, ARefusedAssertionLeavesItOffAndAStopWhileOffChangesNothing)
{
    FakePowerAssertions system;
    system.refuse = true;
    KeepAwake awake(system, &twoPm);
    QSignalSpy changed(&awake, &KeepAwake::changed);
    awake.start(30);
    EXPECT_FALSE(awake.active());
    EXPECT_FALSE(awake.until());
    EXPECT_FALSE(endTimer(awake)->isActive());
    awake.stop();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(system.log.size(), 1);
}

TEST(KeepAwake, AnAnswerThatArrivesAfterAStopIsHandedBack)
{
    FakePowerAssertions system;
    system.defer = true;
    KeepAwake awake(system, &twoPm);
    awake.start(30);
    EXPECT_FALSE(awake.active());
    awake.stop();
    system.answer();
    EXPECT_FALSE(awake.active());
    EXPECT_TRUE(system.held.empty());
    EXPECT_EQ(system.log.last(), "release 1");
}
