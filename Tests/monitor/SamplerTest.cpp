#include "Sampler.h"
#include "Fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void stat(const Fixture& fx, const char* cpuLine)
{
    Fixture::write(fx.inRoot("/proc/stat"), QByteArray(cpuLine) + "\ncpu0 1 2 3 4\nintr 5\n");
}

void iface(const Fixture& fx, const QString& name, int index, quint64 rx, quint64 tx, bool physical)
{
    const QString dir = fx.inRoot("/sys/class/net/" + name);
    Fixture::write(dir + "/ifindex", QByteArray::number(index) + "\n");
    Fixture::write(dir + "/statistics/rx_bytes", QByteArray::number(rx) + "\n");
    Fixture::write(dir + "/statistics/tx_bytes", QByteArray::number(tx) + "\n");
    if (physical)
        Fixture::mkdir(dir + "/device");
}

void process(const Fixture& fx, int pid, int ppid, quint64 residentPages, quint64 sharedPages, const char* cgroup)
{
    const QString dir = fx.inRoot(QStringLiteral("/proc/%1").arg(pid));
    Fixture::write(dir + "/statm",
                   QByteArray::number(residentPages * 2) + " " + QByteArray::number(residentPages) + " "
                       + QByteArray::number(sharedPages) + " 1 0 1 0\n");
    Fixture::write(dir + "/stat", QByteArray::number(pid) + " (a name) with) S " + QByteArray::number(ppid) + " 1 1\n");
    if (cgroup)
        Fixture::write(dir + "/cgroup", QByteArray("0::") + cgroup + "\n");
}

} // namespace

TEST(Sampler, LoadIsTheBusyShareOfTheTickDelta)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 400 kB\n");
    double now = 100;
    Sampler sampler([&] { return now; });
    stat(fx, "cpu  100 0 100 800 0 0 0 0 0 0");
    EXPECT_EQ(sampler.snapshot(false).cpu, 0); // first reading has no delta
    stat(fx, "cpu  150 10 140 900 0 0 0 0 0 0");
    EXPECT_DOUBLE_EQ(sampler.snapshot(false).cpu, 0.5);
    // A total that did not grow, and a busy sum that went backwards, give 0.
    stat(fx, "cpu  150 10 140 900 0 0 0 0 0 0");
    EXPECT_EQ(sampler.snapshot(false).cpu, 0);
    stat(fx, "cpu  10 0 0 2000 0 0 0 0 0 0");
    EXPECT_EQ(sampler.snapshot(false).cpu, 0);
    stat(fx, "cpu  20 0 0 2030 10 0 0 0 0 0"); // iowait counts as idle
    EXPECT_DOUBLE_EQ(sampler.snapshot(false).cpu, 0.2);
}

TEST(Sampler, MemoryUsedAndPressure)
{
    Fixture fx;
    struct Case {
        QByteArray meminfo;
        QByteArray pressure;
        quint64 used;
        int level;
    } cases[] = {
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 250 kB\n",
         "some avg10=0.00 avg60=0 avg300=0 total=1\nfull avg10=0.00 avg60=0 avg300=0 total=0\n", 750 * 1024, 1},
        {"MemTotal: 1000 kB\nMemAvailable: 2000 kB\n",
         "some avg10=12.50 avg60=0 avg300=0 total=1\nfull avg10=1.00 avg60=0 avg300=0 total=0\n", 0, 2},
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 50 kB\n",
         "some avg10=20.00 avg60=0\nfull avg10=10.00 avg60=0\n", 800 * 1024, 4},
        {"garbage\n", "", 0, 1},
    };
    for (const Case& c : cases) {
        Fixture::write(fx.inRoot("/proc/meminfo"), c.meminfo);
        if (c.pressure.isEmpty())
            QFile::remove(fx.inRoot("/proc/pressure/memory"));
        else
            Fixture::write(fx.inRoot("/proc/pressure/memory"), c.pressure);
        const auto [used, level] = Sampler::readMemory();
        EXPECT_EQ(used, c.used) << c.meminfo.constData();
        EXPECT_EQ(level, c.level) << c.pressure.constData();
    }
    EXPECT_EQ(Sampler::pressureLevel(39.9, 9.9), 2);
    EXPECT_EQ(Sampler::pressureLevel(40, 0), 4);
    EXPECT_EQ(Sampler::pressureLevel(9.99, 0), 1);
}

TEST(Sampler, NetworkCountsPhysicalInterfacesOnly)
{
    Fixture fx;
    iface(fx, "lo", 1, 1'000'000, 1'000'000, false);
    iface(fx, "wlp3s0", 3, 1000, 500, true);
    iface(fx, "enp0s31f6", 2, 2000, 100, true);
    iface(fx, "docker0", 4, 9'000'000, 9'000'000, false);
    const auto list = Sampler::readInterfaces();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "en0");
    EXPECT_EQ(list[0].kernelName, "enp0s31f6");
    EXPECT_EQ(list[1].name, "en1");
    EXPECT_EQ(list[1].kernelName, "wlp3s0");

    double now = 10;
    Sampler sampler([&] { return now; });
    auto s = sampler.snapshot(false);
    EXPECT_EQ(s.up, 0);
    EXPECT_EQ(s.down, 0);
    iface(fx, "wlp3s0", 3, 5000, 1500, true);
    now = 12;
    s = sampler.snapshot(false);
    EXPECT_DOUBLE_EQ(s.down, 2000); // (7000 - 3000) / 2
    EXPECT_DOUBLE_EQ(s.up, 500);    // (1600 - 600) / 2
    // An interface removed: the sums drop, that cycle is 0, the next one measures again.
    QDir(fx.inRoot("/sys/class/net/enp0s31f6")).removeRecursively();
    now = 14;
    s = sampler.snapshot(false);
    EXPECT_EQ(s.down, 0);
    iface(fx, "wlp3s0", 3, 6000, 1500, true);
    now = 16;
    EXPECT_DOUBLE_EQ(sampler.snapshot(false).down, 500);
    // A clock set backwards gives 0.
    iface(fx, "wlp3s0", 3, 9000, 1500, true);
    now = 15;
    EXPECT_EQ(sampler.snapshot(false).down, 0);
}

TEST(Sampler, FansDiskAndProcessPresence)
{
    Fixture fx;
    Sampler sampler([] { return 1.0; });
    auto s = sampler.snapshot(false);
    EXPECT_FALSE(s.fanRPM);
    EXPECT_FALSE(s.fanMaxRPM);
    EXPECT_FALSE(s.processes); // absent, not empty
    EXPECT_TRUE(s.diskKnown);
    EXPECT_GT(s.diskTotal, 1);

    const QString dir = fx.inRoot("/sys/class/hwmon/hwmon0");
    Fixture::write(dir + "/name", "fan\n");
    Fixture::write(dir + "/fan1_input", "3100\n");
    s = sampler.snapshot(true);
    EXPECT_EQ(s.fanRPM, 3100);
    EXPECT_FALSE(s.fanMaxRPM); // unreadable maximum alone is absent
    ASSERT_TRUE(s.processes);
    EXPECT_TRUE(s.processes->isEmpty());

    // A non-finite fan reading from the key table is absent, never an integer.
    QFile::remove(dir + "/fan1_input");
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"),
                   "FNum:ui8 :01\nF0Ac:flt :0000c07f\nF0Mx:flt :00409c45\n");
    s = sampler.snapshot(false);
    EXPECT_FALSE(s.fanRPM);
    EXPECT_EQ(s.fanMaxRPM, 5000);

    qputenv("HOME", "/no/such/home");
    s = sampler.snapshot(false);
    EXPECT_EQ(s.diskFree, 0);
    EXPECT_EQ(s.diskTotal, 1);
    EXPECT_FALSE(s.diskKnown);
}

TEST(Sampler, ProcessesOfThisUserWithTheirResponsibleProcess)
{
    Fixture fx;
    const quint64 page = quint64(sysconf(_SC_PAGESIZE));
    const char* app = "/user.slice/app-editor.scope";
    process(fx, 1, 0, 10, 0, "/init.scope");
    process(fx, 100, 1, 50, 10, app);                       // the application
    process(fx, 101, 100, 30, 40, app);                     // helper, more shared than resident
    process(fx, 102, 101, 20, 0, app);                      // grandchild
    process(fx, 103, 100, 5, 0, "/user.slice/other.scope"); // started by it, another unit
    process(fx, 104, 1, 7, 0, nullptr);
    process(fx, 200, 1, 99, 0, app); // another user's
    ASSERT_EQ(::chown(fx.inRoot("/proc/200").toLocal8Bit().constData(), 65534, 65534), 0);
    Fixture::write(fx.inRoot("/proc/self/statm"), "1 1 1 1 1 1 1\n");
    Fixture::write(fx.inRoot("/proc/stat"), "cpu 1 1 1 1\n");

    QMap<int, std::pair<int, quint64>> got;
    for (const auto& p : Sampler::readProcesses())
        got.insert(p.pid, {p.responsible, p.footprint});
    const QMap<int, std::pair<int, quint64>> expected{{1, {1, 10 * page}},    {100, {100, 40 * page}},
                                                      {101, {100, 0}},        {102, {100, 20 * page}},
                                                      {103, {103, 5 * page}}, {104, {104, 7 * page}}};
    EXPECT_EQ(got, expected);
}
