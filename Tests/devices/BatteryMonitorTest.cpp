/*
 * Checks the battery history, the full and low notices and the list of busiest programs against a
 * battery, a clock and a /proc that the tests write themselves. Harness gives BatteryMonitor
 * callbacks that read its own fields, so a test changes the battery or the time, calls refresh()
 * and looks at the history, the saved JSON or the captured notices. The energy tests feed text to
 * parseEnergy() or let loadEnergyApps() read fake processes twice.
 */
#include "BatteryMonitor.h"
#include "FakeProc.h"
#include "Fixture.h"
#include "PreferenceDomain.h"
#include "ProcessStatus.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The callbacks capture this, so a Harness has to stay where it was built. The monitor is declared
// last and so destroyed first, while the fields its callbacks read still exist.
struct Harness {
    Fixture fx;
    std::optional<BatteryInfo> battery = BatteryInfo{};
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QStringList posted;
    std::unique_ptr<BatteryMonitor> monitor;
    Harness()
    {
        monitor = std::make_unique<BatteryMonitor>(BatteryMonitor::Environment{
            [this] { return battery; }, [this] { return now; },
            [this](const QString& title, const QString& body) { posted.append(title + "|" + body); }, [] {}});
    }
    // Needs a battery to be present: after battery.reset() these writes would go into an empty
    // optional, which is undefined.
    void at(int percent, bool plugged, bool full = false)
    {
        battery->percent = percent;
        battery->pluggedIn = plugged;
        battery->fullyCharged = full;
        monitor->refresh();
    }
    QByteArray file() const
    {
        QFile f(monitor->historyURL());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(BatteryMonitor, HistorySpacingPruningAndFile)
{
    Harness h;
    EXPECT_TRUE(h.monitor->hasBattery());
    EXPECT_EQ(h.monitor->historyURL(), h.fx.inHome("Library/Application Support/QueldaToolkit/battery-history.json"));
    const QDateTime start = h.now;
    // Seven days are 604800 seconds, so the first sample is one second past the limit and the
    // second exactly on it.
    const QList<BatteryMonitor::Sample> old{{start.addSecs(-604801), 10, false}, {start.addSecs(-604800), 20, true}};
    Fixture::write(h.monitor->historyURL(), BatteryMonitor::encodeHistory(old));
    // That is 100 seconds after the newest loaded sample, less than the 300 required between
    // samples, so start() appends nothing.
    h.now = start.addSecs(-604800 + 100); // the loaded history is kept as it is until a sample is appended
    h.monitor->start();
    h.now = start;
    h.at(50, false);
    ASSERT_EQ(h.monitor->history().size(), 2); // exactly seven days stays, older goes
    EXPECT_EQ(h.monitor->history()[0].percent, 20);
    h.now = start.addSecs(299);
    h.at(49, false);
    EXPECT_EQ(h.monitor->history().size(), 2);
    EXPECT_EQ(h.monitor->info()->percent, 49);
    h.now = start.addSecs(300);
    h.at(48, false);
    ASSERT_EQ(h.monitor->history().size(), 2); // the seven-day-old sample aged out meanwhile
    EXPECT_EQ(h.monitor->history()[0].percent, 50);
    EXPECT_EQ(h.monitor->history()[1].percent, 48);
    const auto saved = BatteryMonitor::decodeHistory(h.file());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, h.monitor->history());
    EXPECT_EQ(QFile(h.monitor->historyURL()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    h.battery.reset(); // an unreadable battery changes nothing
    h.monitor->refresh();
    EXPECT_EQ(h.monitor->info()->percent, 48);
}

TEST(BatteryMonitor, UndecodableHistoryIsKeptAside)
{
    // One text is not JSON, one has a fractional percent and one lacks the charging key; a single
    // bad field rejects the whole history.
    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray(R"([{"date": 1, "percent": 5.5, "charging": true}])"),
          QByteArray(R"([{"date": 1, "percent": 5}])")}) {
        Harness h;
        Fixture::write(h.monitor->historyURL(), bad);
        h.monitor->start();
        // The one sample is the reading start() takes itself; nothing comes from the rejected
        // file.
        EXPECT_EQ(h.monitor->history().size(), 1);
        QFile aside(h.monitor->historyURL() + ".corrupt");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bad);
        EXPECT_TRUE(BatteryMonitor::decodeHistory(h.file()));
    }
    // Dates are stored as seconds since the start of 2001 in UTC, so one minute past that midnight
    // becomes 60.
    const QByteArray encoded =
        BatteryMonitor::encodeHistory({{QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC), 5, true}});
    EXPECT_EQ(encoded, R"([{"charging":true,"date":60,"percent":5}])");
}

TEST(BatteryMonitor, FullAndLowNoticesOncePerEpisode)
{
    Harness h;
    h.at(100, true);
    h.at(100, true);
    EXPECT_EQ(h.posted, QStringList{"电池已充满|可以拔掉电源了。长期保持 100% 会加快电池老化。"});
    // Unplugging ends the full episode, so the next full reading posts again. It comes at 95 %,
    // where the fullyCharged flag alone is enough.
    h.at(100, false);
    h.at(95, true, true);
    EXPECT_EQ(h.posted.size(), 2);

    h.posted.clear();
    // 20 % posts; 19 and 15 belong to the same episode, and 25 is not high enough to end it, so
    // the second 20 stays silent. The 26 further down does end it.
    h.at(20, false);
    h.at(19, false);
    h.at(15, false);
    h.at(25, false);
    h.at(20, false);
    EXPECT_EQ(h.posted, QStringList{"电池电量低|剩余 20%，请连接电源。"});
    h.at(26, false);
    h.at(20, false);
    EXPECT_EQ(h.posted.size(), 2);

    // A notice that is switched off does not use up its episode: notifiedLow() stays false, so the
    // same 10 % posts once the setting counts as on.
    Defaults::standard().set("notifyBatteryLow", false);
    h.at(30, true);
    h.at(10, false);
    EXPECT_EQ(h.posted.size(), 2);
    EXPECT_FALSE(h.monitor->notifiedLow());
    Defaults::standard().set("notifyBatteryLow", "no"); // not a Boolean: on
    h.at(10, false);
    EXPECT_EQ(h.posted.size(), 3);
}

TEST(BatteryMonitor, EnergyListing)
{
    using Apps = QList<BatteryMonitor::EnergyApp>;
    const QString out = "  3.0 first\n 12.5  Google Chrome Helper \n  0.0 idle\n7\nabc name\n  3.0 second\n";
    EXPECT_EQ(BatteryMonitor::parseEnergy(out),
              (Apps{{"Google Chrome Helper", 12.5}, {"first", 3}, {"second", 3}})); // busiest first, ties in order
    EXPECT_TRUE(BatteryMonitor::parseEnergy("").isEmpty());
    // Processes of one name are one row with their shares added, placed by the sum.
    EXPECT_EQ(BatteryMonitor::parseEnergy(" 4.0 bash\n 5.0 editor\n 2.5 bash\n"), (Apps{{"bash", 6.5}, {"editor", 5}}));
    QString many;
    // Shares are written in rising order, so the sort must come before the cut: p20 down to p9 are
    // the twelve rows kept.
    for (int i = 1; i <= 20; ++i)
        many += QString(" %1.0 p%1\n").arg(i);
    const Apps twelve = BatteryMonitor::parseEnergy(many);
    ASSERT_EQ(twelve.size(), BatteryMonitor::energyRows);
    EXPECT_EQ(twelve.first(), (BatteryMonitor::EnergyApp{"p20", 20}));
    EXPECT_EQ(twelve.last(), (BatteryMonitor::EnergyApp{"p9", 9}));
}

// The listing is the processor time each process took between two readings of /proc.
TEST(BatteryMonitor, EnergyListingSamplesTheProcesses)
{
    Fixture fx;
    ProcessStatus::resetBaselines();
    const auto proc = [&](qint32 pid, const char* name, quint64 ticks, bool kernel = false) {
        FakeProcess p;
        p.pid = pid;
        p.comm = name;
        p.userTicks = ticks;
        p.startTicks = 100;
        p.kernelThread = kernel;
        p.arguments = {QByteArray("/usr/bin/") + name};
        writeProcess(fx, p);
    };
    writeUptime(fx, 1000);
    proc(10, "compiler", 50'000);
    proc(11, "editor", 90'000); // busy in the past, idle during the sample
    proc(12, "player", 1'000);
    proc(13, "kworker", 0, true);
    // The last callback replaces the wait between the two readings. At 100 ticks a second the
    // compiler's 300 are 3 s of processor time within 2 s, or 150 %, and the player's 20 are 0.2
    // s, or 10 %. The kernel thread is left out in spite of its 500 ticks.
    BatteryMonitor monitor({[] { return BatteryInfo{}; },
                            {},
                            [](const QString&, const QString&) {},
                            [&] {
                                writeUptime(fx, 1002);
                                proc(10, "compiler", 50'000 + 300); // 1.5 cores over two seconds
                                proc(12, "player", 1'000 + 20);
                                proc(13, "kworker", 500, true);
                            }});
    QSignalSpy spy(&monitor, &BatteryMonitor::energyAppsChanged);
    monitor.loadEnergyApps();
    ASSERT_TRUE(spy.wait(patienceMs));
    EXPECT_EQ(monitor.energyApps(), (QList<BatteryMonitor::EnergyApp>{{"compiler", 150}, {"player", 10}}));
}
