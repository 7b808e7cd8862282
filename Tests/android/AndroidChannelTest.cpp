#include "AndroidTestSupport.h"

#include <gtest/gtest.h>

using Output = AndroidManager::Output;

// Without a tool nothing runs, and the action is never called.
TEST(AndroidChannel, NoToolRunsNothing)
{
    AndroidWorld w;
    bool called = false;
    AndroidManagerProbe::adbRun(*w.manager, {"shell", "ls"}, true, [&](const Output&) { called = true; });
    AndroidWorld::settle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(w.adb.calls().isEmpty());
}

// The device selector comes first when a phone is selected, and is left out when
// none is, whatever `device` says.
TEST(AndroidChannel, DeviceSelector)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    w.adb.answer({"shell", "echo hi"}, {"hi\n"});
    w.adb.answer({"-s", "R58M", "shell", "echo hi"}, {"phone\n"});

    QStringList texts;
    auto collect = [&](const Output& o) { texts.append(o.text()); };
    AndroidManagerProbe::adbRun(*w.manager, {"shell", "echo hi"}, true, collect);
    ASSERT_TRUE(waitFor([&] { return texts.size() == 1; }));
    w.manager->setSerial(QStringLiteral("R58M"));
    AndroidManagerProbe::adbRun(*w.manager, {"shell", "echo hi"}, true, collect);
    ASSERT_TRUE(waitFor([&] { return texts.size() == 2; }));
    AndroidManagerProbe::adbRun(*w.manager, {"shell", "echo hi"}, false, collect);
    ASSERT_TRUE(waitFor([&] { return texts.size() == 3; }));

    EXPECT_EQ(texts, QStringList({"hi\n", "phone\n", "hi\n"}));
    EXPECT_EQ(w.adb.calls(),
              QList<QStringList>({{"shell", "echo hi"}, {"-s", "R58M", "shell", "echo hi"}, {"shell", "echo hi"}}));
}

// Commands are not queued: a quick one started after a slow one reports first.
TEST(AndroidChannel, ResultsArriveInFinishOrder)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    w.adb.answer({"slow"}, {"slow", {}, 0, 0.8});
    w.adb.answer({"quick"}, {"quick"});
    QStringList order;
    AndroidManagerProbe::adbRun(*w.manager, {"slow"}, false, [&](const Output& o) { order.append(o.text()); });
    AndroidManagerProbe::adbRun(*w.manager, {"quick"}, false, [&](const Output& o) { order.append(o.text()); });
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"quick", "slow"}));
}

// A tool deleted after it was found fails like any command, with the reason it
// could not start as the line to show.
TEST(AndroidChannel, VanishedToolReportsTheStartError)
{
    AndroidWorld w;
    w.manager->setAdb(w.fixture.inRoot("/usr/bin/gone"));
    std::optional<Output> result;
    AndroidManagerProbe::adbRun(*w.manager, {"version"}, false, [&](const Output& o) { result = o; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, -1);
    EXPECT_FALSE(AndroidManager::lastLine(*result).isEmpty());
}
