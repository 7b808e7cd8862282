#include "SystemMonitor.h"
#include "Fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FakeSampler : public Sampler {
public:
    int calls = 0;
    Snapshot snapshot(bool includeProcesses) override
    {
        ++calls;
        Snapshot s;
        s.cpu = 0.25;
        s.memoryUsed = 512;
        if (includeProcesses)
            s.processes = QList<Process>{{10, 10, 300}};
        return s;
    }
};

class FakeApps : public RunningAppList {
public:
    QList<RunningApp> list() override { return {{10, "Editor", {}, RunningApp::Policy::Regular, {}}}; }
};

RunningApp app(qint32 pid, RunningApp::Policy policy, QString name = {})
{
    return RunningApp{pid, name, {}, policy, {}};
}

} // namespace

TEST(SystemMonitor, ApplyPublishesAndCapsTheHistory)
{
    Fixture fx;
    SystemMonitor m(std::make_shared<FakeSampler>(), std::make_shared<FakeApps>(), quint64(1));
    EXPECT_DOUBLE_EQ(m.diskUsedPercent(), 1.0); // free 0 of total 1 before any reading
    QSignalSpy changed(&m, &SystemMonitor::changed);
    Sampler::Snapshot s;
    s.cpu = 0.5;
    s.memoryUsed = 3;
    s.diskFree = 25;
    s.diskTotal = 100;
    s.diskKnown = true;
    s.temperature = 50;
    for (int i = 0; i < 61; ++i)
        m.apply(s);
    EXPECT_EQ(changed.count(), 61);
    EXPECT_EQ(m.history().size(), 60);
    EXPECT_DOUBLE_EQ(m.history().last().memory, 3.0); // memoryTotal 1 divides by 1
    EXPECT_DOUBLE_EQ(m.diskUsedPercent(), 0.75);
    EXPECT_EQ(m.cpuTemperature(), 50);
    EXPECT_TRUE(m.apps().isEmpty());

    SystemMonitor zero(std::make_shared<FakeSampler>(), std::make_shared<FakeApps>(), quint64(0));
    s.memoryUsed = 7;
    zero.apply(s);
    EXPECT_DOUBLE_EQ(zero.history().last().memory, 7.0);
}

TEST(SystemMonitor, AppsFollowProcessesOnlyWhenTheReadingCarriesThem)
{
    Fixture fx;
    SystemMonitor m(std::make_shared<FakeSampler>(), std::make_shared<FakeApps>(), 1000);
    Sampler::Snapshot s;
    s.processes = QList<Sampler::Process>{{10, 10, 100}};
    m.apply(s, {app(10, RunningApp::Policy::Regular, "Editor")});
    ASSERT_EQ(m.apps().size(), 1);
    s.processes.reset();
    m.apply(s, {});
    EXPECT_EQ(m.apps().size(), 1); // unchanged without processes
    s.processes = QList<Sampler::Process>{};
    m.apply(s, {app(10, RunningApp::Policy::Regular)});
    EXPECT_TRUE(m.apps().isEmpty()); // an empty list publishes empty
}

TEST(SystemMonitor, BuildAppsSumsByResponsibleApplication)
{
    using P = RunningApp::Policy;
    const QList<RunningApp> running{app(1, P::Regular, "Editor"), app(2, P::Prohibited, "daemonA"),
                                    app(3, P::Prohibited, "daemonB"), app(4, P::Accessory, "Menu")};
    const QList<Sampler::Process> procs{
        {1, 1, 100},                     // the application itself
        {11, 1, 50},                     // its helper
        {12, 99, 1000},                  // neither responsible-by-app nor an app: not counted
        {2, 2, 200'000'000},             // background exactly at the limit: dropped
        {3, 3, 199'999'999}, {31, 3, 2}, // background above the limit after summing
        {4, 4, 5},
    };
    const QList<AppUsage> apps = SystemMonitor::buildApps(procs, running);
    QList<std::pair<qint32, quint64>> got;
    for (const AppUsage& a : apps)
        got.append({a.id(), a.bytes});
    const QList<std::pair<qint32, quint64>> expected{{3, 200'000'001}, {1, 150}, {4, 5}};
    EXPECT_EQ(got, expected);

    EXPECT_EQ((AppUsage{app(5, P::Regular), 0}.name()), "未知应用");
    EXPECT_EQ((AppUsage{RunningApp{5, {}, "/opt/tool/bin/tool.bin", P::Regular, {}}, 0}.name()), "tool");
}

TEST(SystemMonitor, StartTakesOneReadingAndKeepsOneTimer)
{
    Fixture fx;
    auto sampler = std::make_shared<FakeSampler>();
    SystemMonitor m(sampler, std::make_shared<FakeApps>(), 1000);
    m.start();
    m.start();
    EXPECT_EQ(m.tick(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m.history().isEmpty(); }, patienceMs));
    EXPECT_EQ(sampler->calls, 1);
    EXPECT_DOUBLE_EQ(m.cpu(), 0.25);
    ASSERT_EQ(m.apps().size(), 1); // the first cycle reads processes
    EXPECT_EQ(m.apps().first().name(), "Editor");
}
