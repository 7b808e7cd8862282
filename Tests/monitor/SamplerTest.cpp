#include "Sampler.h"
#include "Fixture.h"
#include "VolumeSpace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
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
    double now = 1;
    Sampler sampler([&] { return now; });
    auto s = sampler.snapshot(false);
    EXPECT_FALSE(s.fanRPM);
    EXPECT_FALSE(s.fanMaxRPM);
    EXPECT_FALSE(s.processes); // absent, not empty
    EXPECT_TRUE(s.diskKnown);
    EXPECT_GT(s.diskTotal, 1);

    const QString dir = fx.inRoot("/sys/class/hwmon/hwmon0");
    Fixture::write(dir + "/name", "fan\n");
    Fixture::write(dir + "/fan1_input", "3100\n");
    now += Sampler::relearnSeconds; // a new chip is found when the folders are listed again
    s = sampler.snapshot(true);
    EXPECT_EQ(s.fanRPM, 3100);
    EXPECT_FALSE(s.fanMaxRPM); // unreadable maximum alone is absent
    ASSERT_TRUE(s.processes);
    EXPECT_TRUE(s.processes->isEmpty());

    // A non-finite fan reading from the key table is absent, never an integer.
    QFile::remove(dir + "/fan1_input");
    Fixture::write(fx.inRoot("/var/lib/QueldaToolkit/smc-keys"),
                   "FNum:ui8 :01\nF0Ac:flt :0000c07f\nF0Mx:flt :00409c45\n");
    now += Sampler::relearnSeconds;
    s = sampler.snapshot(false);
    EXPECT_FALSE(s.fanRPM);
    EXPECT_EQ(s.fanMaxRPM, 5000);

    qputenv("HOME", "/no/such/home");
    s = sampler.snapshot(false);
    EXPECT_EQ(s.diskFree, 0);
    EXPECT_EQ(s.diskTotal, 1);
    EXPECT_FALSE(s.diskKnown);
}

// The disk figures count as df does: the root reserve is neither in use nor free
// for the user, so the total is used + available and the share used / total.
TEST(Sampler, DiskFiguresLeaveTheReserveOut)
{
    struct Case {
        VolumeSpace::Figures figures;
        qint64 available;
        qint64 total;
    };
    constexpr quint64 most = quint64(std::numeric_limits<qint64>::max());
    const Case cases[] = {
        // 1,000 blocks of 4 KiB, 600 free of which 50 are reserved: 400 used, 550
        // available, 42 % in use where the whole volume would say 45 %.
        {{1000, 600, 550, 4096}, 550 * 4096, 950 * 4096},
        {{1000, 600, 600, 4096}, 600 * 4096, 1000 * 4096},    // no reserve
        {{1000, 30, 0, 512}, 0, 970 * 512},                   // only the reserve is left
        {{1000, 1200, 1100, 4096}, 1000 * 4096, 1000 * 4096}, // free beyond the volume: none used
        {{most, 0, 0, 4096}, 0, qint64(most)},                // a byte count too large to hold
    };
    for (const Case& c : cases) {
        const VolumeSpace::Space s = VolumeSpace::fromFigures(c.figures);
        EXPECT_EQ(s.available, c.available) << c.figures.blocks << ' ' << c.figures.free;
        EXPECT_EQ(s.total, c.total) << c.figures.blocks << ' ' << c.figures.free;
    }
    const VolumeSpace::Space reserved = VolumeSpace::fromFigures(cases[0].figures);
    EXPECT_NEAR(double(reserved.total - reserved.available) / double(reserved.total), 400.0 / 950.0, 1e-12);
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

    QMap<int, std::tuple<int, int, quint64>> got;
    for (const auto& p : Sampler::readProcesses())
        got.insert(p.pid, {p.parent, p.responsible, p.footprint});
    const QMap<int, std::tuple<int, int, quint64>> expected{{1, {0, 1, 10 * page}},      {100, {1, 100, 40 * page}},
                                                            {101, {100, 100, 0}},        {102, {101, 100, 20 * page}},
                                                            {103, {100, 103, 5 * page}}, {104, {1, 104, 7 * page}}};
    EXPECT_EQ(got, expected);
}

// Sensor files are listed once and then opened only while they are there: one that
// appears is found at the next listing, one that goes brings the listing forward.
TEST(Sampler, SensorFilesAreListedAgainWhenDueOrGone)
{
    Fixture fx;
    double now = 1000;
    Sampler sampler([&] { return now; });
    const auto temperature = [&] { return sampler.snapshot(false).temperature; };
    const auto sensor = [&](int hwmon, const char* milli) {
        const QString dir = fx.inRoot(QStringLiteral("/sys/class/hwmon/hwmon%1").arg(hwmon));
        Fixture::write(dir + "/name", "coretemp\n");
        Fixture::write(dir + "/temp1_input", QByteArray(milli) + "\n");
    };
    EXPECT_FALSE(temperature());
    sensor(0, "41000");
    now += Sampler::relearnSeconds - 1;
    EXPECT_FALSE(temperature()) << "listed again only when due";
    now += 1;
    EXPECT_EQ(temperature(), 41);
    sensor(0, "43000");
    EXPECT_EQ(temperature(), 43) << "a listed file is read on every reading";

    // The driver comes back under another number: the old file fails once, and the
    // next reading lists the folders again at once.
    QDir(fx.inRoot("/sys/class/hwmon/hwmon0")).removeRecursively();
    sensor(3, "47000");
    EXPECT_FALSE(temperature());
    EXPECT_EQ(temperature(), 47);

    // A clock set back lists again as well.
    sensor(4, "49000");
    now -= 10;
    EXPECT_EQ(temperature(), 48);
}

// The process pass names each process and its executable from the same reading;
// kernel threads have none, and a reader kept between readings forgets what went.
TEST(Sampler, ProcessesCarryNameAndExecutable)
{
    Fixture fx;
    const auto write = [&](int pid, const QByteArray& stat, const char* exe) {
        const QString dir = fx.inRoot(QStringLiteral("/proc/%1").arg(pid));
        Fixture::write(dir + "/statm", "10 5 1 1 0 1 0\n");
        Fixture::write(dir + "/stat", QByteArray::number(pid) + " " + stat + "\n");
        if (exe)
            Fixture::symlink(exe, dir + "/exe");
    };
    write(2, "(kthreadd) S 0 0 0 0 -1 2129984 0", nullptr);
    write(30, "(kworker/0:1) I 2 0 0 0 -1 69238880 0", "/should/not/be/read");
    write(400, "(we(i)rd) name) S 1 400 400 0 -1 4194304 0", "/usr/bin/weird");
    write(401, "(helper) S 400 400 400 0 -1 4194560 0", "/opt/Editor.app/Contents/MacOS/helper");

    ProcessTable::Reader reader;
    QMap<int, std::pair<QString, QString>> got;
    for (const ProcessInfo& p : reader.read())
        got.insert(p.pid, {p.name, p.executable});
    const QMap<int, std::pair<QString, QString>> expected{{2, {"kthreadd", ""}},
                                                          {30, {"kworker/0:1", ""}},
                                                          {400, {"we(i)rd) name", "/usr/bin/weird"}},
                                                          {401, {"helper", "/opt/Editor.app/Contents/MacOS/helper"}}};
    EXPECT_EQ(got, expected);

    QDir(fx.inRoot("/proc/400")).removeRecursively();
    const QList<ProcessInfo> again = reader.read();
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(again[2].pid, 401);
    EXPECT_EQ(again[2].responsible, 401) << "its parent has gone";
    EXPECT_EQ(again[2].executable, "/opt/Editor.app/Contents/MacOS/helper");
}

// What a process keeps for its life is read again while it is young, every
// recheck period, when its parent goes, and for a new process under an old id.
TEST(Sampler, ProcessDetailsAreReadAgainWhenTheyMayHaveChanged)
{
    Fixture fx;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    // The files are rewritten in place, so the process's folder stays the same.
    const auto write = [&](int pid, const char* name, int ppid, double started) {
        const QString dir = fx.inRoot(QStringLiteral("/proc/%1").arg(pid));
        Fixture::write(dir + "/statm", "10 5 1 1 0 1 0\n");
        Fixture::write(dir + "/stat",
                       QByteArray::number(pid) + " (" + name + ") S " + QByteArray::number(ppid)
                           + " 0 0 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(qint64(started * ticks))
                           + " 1000 5\n");
        Fixture::write(dir + "/cgroup", "0::/app.scope\n");
    };
    double now = 1000;
    ProcessTable::Reader reader([&] { return now; });
    const auto names = [&] {
        QMap<int, QString> got;
        for (const ProcessInfo& p : reader.read())
            got.insert(p.pid, p.name);
        return got;
    };
    write(500, "launcher", 1, 998); // started 2 s ago
    write(600, "old", 1, 100);      // started long ago
    write(601, "child", 600, 100);
    EXPECT_EQ(names(), (QMap<int, QString>{{500, "launcher"}, {600, "old"}, {601, "child"}}));

    // The young one runs another program at once; the old one later, seen at the recheck.
    write(500, "Editor", 1, 998);
    write(600, "new", 1, 100);
    now += 5;
    EXPECT_EQ(names(), (QMap<int, QString>{{500, "Editor"}, {600, "old"}, {601, "child"}}));
    now += ProcessTable::Reader::recheckSeconds;
    EXPECT_EQ(names().value(600), "new");

    // A new process takes the id of one that went between two readings: it is read
    // afresh. (The old folder is kept aside meanwhile, so the new one cannot get its
    // inode, as a new process's folder never does.)
    ASSERT_TRUE(QDir().rename(fx.inRoot("/proc/600"), fx.inRoot("/proc/gone")));
    write(600, "reused", 1, 100);
    EXPECT_EQ(names().value(600), "reused");

    // The parent goes: its child, handed to init, answers for itself at once.
    QList<ProcessInfo> table = reader.read();
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[2].responsible, 600);
    QDir(fx.inRoot("/proc/600")).removeRecursively();
    write(601, "child", 1, 100);
    table = reader.read();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[1].responsible, 601);
}

// The program's one reader serves every fixture: under another system root it reads
// afresh, even a process whose folder (and so its inode) came along.
TEST(Sampler, TheSharedReaderStartsAfreshUnderAnotherRoot)
{
    const auto write = [](const Fixture& fx, const char* name) {
        const QString dir = fx.inRoot("/proc/400");
        Fixture::write(dir + "/statm", "10 5 1 1 0 1 0\n");
        Fixture::write(dir + "/stat", QByteArray("400 (") + name + ") S 1 400 400 0 -1 4194304 0\n");
    };
    const auto names = [] {
        QStringList got;
        for (const ProcessInfo& p : ProcessTable::Reader::shared().read())
            got.append(p.name);
        return got;
    };
    Fixture first;
    write(first, "first");
    EXPECT_EQ(names(), QStringList{"first"});
    Fixture second;
    ASSERT_TRUE(QDir().mkpath(second.inRoot("/proc")));
    ASSERT_TRUE(QDir().rename(first.inRoot("/proc/400"), second.inRoot("/proc/400")));
    write(second, "second");
    EXPECT_EQ(names(), QStringList{"second"});
}
