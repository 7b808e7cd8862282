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

// A process counts for the nearest process above it that owns a window, up to the
// one responsible for it: where a session keeps all of a user's programs in one
// control group, that is its first process (a wrapper, xinit), which has none.
TEST(SystemMonitor, BuildAppsCountsForTheNearestApplicationWithAWindow)
{
    using P = RunningApp::Policy;
    const auto proc = [](qint32 pid, qint32 responsible, quint64 bytes, qint32 parent) {
        Sampler::Process p{pid, responsible, bytes};
        p.parent = parent;
        return p;
    };
    struct Case {
        const char* what;
        QList<Sampler::Process> processes;
        QList<RunningApp> running;
        QList<std::pair<qint32, quint64>> expected;
    };
    const Case cases[] = {
        {"a wrapper without a window, the application it started, that one's helper",
         {proc(5, 5, 1, 1), proc(6, 5, 100, 5), proc(7, 5, 40, 6)},
         {app(5, P::Prohibited, "dbus-run-session"), app(6, P::Regular, "Editor")},
         {{6, 140}}},
        {"a session's first process, a window manager, two applications, one started from the other",
         {proc(20, 20, 3, 1), proc(21, 20, 2, 20), proc(22, 20, 100, 21), proc(23, 20, 10, 22), proc(24, 20, 300, 23),
          proc(25, 20, 5, 24)},
         {app(20, P::Prohibited, "xinit"), app(22, P::Regular, "Terminal"), app(24, P::Regular, "Browser")},
         {{24, 305}, {22, 110}}},
        {"each application in a group of its own",
         {proc(30, 30, 100, 1), proc(31, 30, 50, 30), proc(32, 32, 9, 30), proc(40, 40, 150'000'000, 1),
          proc(41, 40, 60'000'000, 40), proc(50, 50, 7, 30)},
         {app(30, P::Regular, "Editor"), app(32, P::Prohibited, "agent"), app(40, P::Prohibited, "daemon"),
          app(50, P::Regular, "Viewer")},
         {{40, 210'000'000}, {30, 150}, {50, 7}}},
        {"parents that go round, as ids reused during a reading may give",
         {proc(60, 99, 5, 61), proc(61, 99, 5, 60)},
         {app(99, P::Regular, "Editor")},
         {{99, 10}}},
    };
    for (const Case& c : cases) {
        QList<std::pair<qint32, quint64>> got;
        for (const AppUsage& a : SystemMonitor::buildApps(c.processes, c.running))
            got.append({a.id(), a.bytes});
        EXPECT_EQ(got, c.expected) << c.what;
    }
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
