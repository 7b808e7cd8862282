/*
 * Feeds readings one at a time to SmartAlerts and counts the notices it posts. The clock, the
 * posting and the process list are replaced by functions of the harness, so the tests set the time
 * themselves and see a notice as soon as check() returns. Streaks are counted in calls of check(),
 * which is why the tests loop: 15 in a row for memory and heat, 30 for each process listing.
 */
#include "SmartAlerts.h"
#include "FakeProc.h"
#include "Fixture.h"
#include "PreferenceDomain.h"

#include <gtest/gtest.h>
#include <unistd.h>

using Kind = SmartAlerts::Kind;

namespace {

struct Harness {
    Fixture fx;
    SmartAlerts alerts;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QList<std::pair<Kind, QString>> sent;
    QList<SmartAlerts::Listed> listing;
    // The hooks capture this, so a Harness must stay where it was built. The lister delivers
    // before it returns, which puts the effect of a listing inside the check() that asked for it.
    Harness()
    {
        alerts.setClock([this] { return now; });
        alerts.setPoster([this](Kind k, const QString& body) { sent.append({k, body}); });
        alerts.setLister([this](std::function<void(QList<SmartAlerts::Listed>)> deliver) { deliver(listing); });
    }
    SmartAlerts::Readings calm() const
    {
        SmartAlerts::Readings r;
        r.diskFree = 400'000'000'000;
        r.diskTotal = 500'000'000'000;
        return r;
    }
    int count(Kind k) const
    {
        return int(std::count_if(sent.begin(), sent.end(), [k](const auto& s) { return s.first == k; }));
    }
};

} // namespace

TEST(SmartAlerts, DiskRule)
{
    struct Case {
        qint64 free, total;
        bool known, alert;
    } cases[] = {
        {9'999'999'999, 4'000'000'000'000, true, true},
        {10'000'000'000, 100'000'000'000, true, false},
        {12'000'000'000, 500'000'000'000, true, true},
        {0, 1, false, false}, // a failed volume reading says nothing
    };
    // Size and share both count: the first three cases leave about 0.25 %, 10 % and 2.4 % free, so
    // 12 GB still alerts on a 500 GB volume while exactly 10 GB of 100 GB does not.
    for (const Case& c : cases) {
        Harness h;
        auto r = h.calm();
        r.diskFree = c.free;
        r.diskTotal = c.total;
        r.diskKnown = c.known;
        h.alerts.check(r);
        EXPECT_EQ(h.count(Kind::disk), c.alert ? 1 : 0) << c.free << " of " << c.total;
    }
    Harness h;
    auto r = h.calm();
    r.diskFree = 5'000'000'000;
    h.alerts.check(r);
    ASSERT_EQ(h.sent.size(), 1);
    EXPECT_EQ(h.sent[0].second, "只剩 5 GB 可用空间。可以用“垃圾与缓存”“磁盘分析”腾出空间。");
}

TEST(SmartAlerts, StreaksAndTheHalfHourWindow)
{
    Harness h;
    auto r = h.calm();
    r.pressure = 4;
    // 14 checks at level 4, one at level 2 and 14 more stay silent because the streak restarts;
    // the 15th in a row posts.
    for (int i = 0; i < 14; ++i)
        h.alerts.check(r);
    EXPECT_EQ(h.count(Kind::memory), 0);
    r.pressure = 2;
    h.alerts.check(r); // resets
    r.pressure = 4;
    for (int i = 0; i < 14; ++i)
        h.alerts.check(r);
    EXPECT_EQ(h.count(Kind::memory), 0);
    h.alerts.check(r);
    ASSERT_EQ(h.count(Kind::memory), 1);
    EXPECT_EQ(h.sent.last().second, "内存压力持续偏高，电脑可能变卡。"); // no apps yet

    r.topAppName = "Editor";
    r.topAppBytes = 1024 * 1024;
    h.now = h.now.addSecs(1799);
    h.alerts.check(r);
    EXPECT_EQ(h.count(Kind::memory), 1); // inside the window, even with another body
    // 1799 + 1 s makes the full 1800, and one check is enough, since the streak was kept through
    // the window.
    h.now = h.now.addSecs(1);
    h.alerts.check(r);
    ASSERT_EQ(h.count(Kind::memory), 2);
    EXPECT_TRUE(h.sent.last().second.endsWith("占用最多的是 Editor（1 MB）。")) << qPrintable(h.sent.last().second);
    h.now = h.now.addSecs(-7200); // clock set back: still inside the window
    h.alerts.check(r);
    EXPECT_EQ(h.count(Kind::memory), 2);

    // Heat: an absent temperature resets; a switched-off kind keeps counting.
    Defaults::standard().set("alert.heat", false);
    r.pressure = 1;
    r.cpuTemperature = 96;
    for (int i = 0; i < 14; ++i)
        h.alerts.check(r);
    r.cpuTemperature.reset();
    h.alerts.check(r);
    EXPECT_EQ(h.alerts.heatStreak(), 0);
    r.cpuTemperature = 96;
    for (int i = 0; i < 20; ++i)
        h.alerts.check(r);
    EXPECT_EQ(h.count(Kind::heat), 0);
    EXPECT_EQ(h.alerts.heatStreak(), 20);
    // The streak already stands at 20, past the limit, so the first check with the alert back on
    // posts at once.
    Defaults::standard().set("alert.heat", 0); // not a Boolean: on
    h.alerts.check(r);
    EXPECT_EQ(h.count(Kind::heat), 1);
}

TEST(SmartAlerts, RunawayNeedsFiveListingsInARow)
{
    Harness h;
    // 30 checks bring about one listing, which the notice counts as one minute.
    auto listOnce = [&](QList<SmartAlerts::Listed> list) {
        h.listing = list;
        for (int i = 0; i < 30; ++i)
            h.alerts.check(h.calm());
    };
    // Four listings are one short of five, and the listing without pid 7 clears its count, so four
    // more still stay silent.
    for (int i = 0; i < 4; ++i)
        listOnce({{7, "render", 250.7}, {8, "idle", 3}});
    listOnce({{8, "idle", 3}});
    EXPECT_TRUE(h.alerts.runaway().isEmpty());
    for (int i = 0; i < 4; ++i)
        listOnce({{7, "render", 250.7}});
    EXPECT_EQ(h.count(Kind::runaway), 0);
    // 250.7 appears as 250 in the text: the share is cut, not rounded.
    listOnce({{7, "render", 250.7}});
    ASSERT_EQ(h.count(Kind::runaway), 1);
    EXPECT_EQ(h.sent.last().second, "“render”已经连续 5 分钟占用 250% 的 CPU，可以在“进程与端口”里查看或结束它。");
}

TEST(SmartAlerts, ALongLivedProcessThatStartsSpinningIsReported)
{
    Harness h;
    h.alerts.setLister(
        [](std::function<void(QList<SmartAlerts::Listed>)> deliver) { deliver(SmartAlerts::listProcesses()); });
    const quint64 t = quint64(sysconf(_SC_CLK_TCK));
    // Idle for a day, then one core busy from the first listing on: its lifetime
    // average stays near 1 %, its share of each minute is 100 %.
    double uptime = 86400;
    quint64 busy = 0;
    // The first listing only gives a starting point. Each later one sees busy grow by 60 * t ticks
    // over 60 s of uptime, which is 100 %, so the fifth such share falls in round 5.
    for (int minute = 0; minute <= 5; ++minute) {
        writeUptime(h.fx, uptime);
        writeProcess(h.fx, {700, "render", busy, 0, 100 * t, 0, 0, "/opt/Render/bin/render", {"render"}});
        for (int i = 0; i < 30; ++i)
            h.alerts.check(h.calm());
        EXPECT_EQ(h.count(Kind::runaway), minute == 5 ? 1 : 0) << minute;
        uptime += 60;
        busy += 60 * t;
    }
    ASSERT_FALSE(h.sent.isEmpty());
    EXPECT_EQ(h.sent.last().second, "“render”已经连续 5 分钟占用 100% 的 CPU，可以在“进程与端口”里查看或结束它。");
}

TEST(SmartAlerts, ProcessListingKeepsOnlyThisUsersLines)
{
    // The columns are pid, user id, share and command. Only 12 and 14 pass: 13 belongs to user
    // 1001, x and abc are not numbers, and 16 has no command. My Helper keeps its space, as only
    // the folders before it are cut off.
    const QString out = "  12  1000 95.5 /usr/lib/app/My Helper\n"
                        "  13  1001 99.0 /bin/other\n"
                        "  14  1000  1.0 short\n"
                        "  x   1000  1.0 bad-pid\n"
                        "  15  1000 abc  bad-pct\n"
                        "  16  1000 2.0\n"
                        "\n";
    const auto list = SmartAlerts::parseProcessList(out, 1000);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].pid, 12);
    EXPECT_EQ(list[0].name, "My Helper");
    EXPECT_DOUBLE_EQ(list[0].percent, 95.5);
    EXPECT_EQ(list[1].name, "short");
    EXPECT_EQ(SmartAlerts::title(Kind::runaway), "有程序长时间占满 CPU");
    EXPECT_EQ(SmartAlerts::rawValue(Kind::disk), "disk");
}
