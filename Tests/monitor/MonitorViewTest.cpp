/*
 * Checks the monitor page by feeding readings by hand and comparing its tiles, application rows,
 * charts and speed-test labels. A reading passes from the feed into the monitor, and the page has
 * to show it before the call returns. Two things take longer and are waited for: the charts, which
 * appear after the page is shown and events have run, and the speed test, which runs a fake tool.
 * Several tests apply a second reading or run to show that old rows, points and messages are
 * replaced or removed.
 */
#include "MonitorView.h"
#include "AppMemoryRow.h"
#include "Fixture.h"
#include "MonitorFeed.h"
#include "NetChart.h"
#include "SpeedTest.h"
#include "StatTile.h"
#include "Style.h"

#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Gives null for an unknown name; apart from the "noApps" check, callers use the result directly,
// so those names must exist in the view.
QLabel* label(const MonitorView& view, const char* name)
{
    return view.findChild<QLabel*>(QLatin1String(name));
}

} // namespace

// The tiles follow the fed readings: percentages clamped, memory coloured and
// worded by pressure, the fan in the temperature tile, disk use.
TEST(MonitorView, TilesFollowTheReadings)
{
    Fixture fx;
    MonitorFeed feed(quint64(16ull << 30));
    SpeedTest speed;
    MonitorView view(feed.monitor, speed);
    const QList<StatTile*>& tiles = view.tiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->title(), "CPU 使用率");
    EXPECT_EQ(tiles[0]->detail(), QStringLiteral("%1 核").arg(MonitorView::processorCount()));
    // No reading has been applied yet, so temperature and fan show their texts for missing values.
    EXPECT_EQ(tiles[2]->value(), "—");
    EXPECT_EQ(tiles[2]->detail(), "无风扇或读不到");

    // Taken from the view's own palette, so the check for the normal colour holds under a light or
    // dark theme.
    const QColor primary = view.palette().color(QPalette::WindowText);
    struct Case {
        double cpu;
        int pressure;
        const char* cpuText;
        const char* word;
        QColor color;
    };
    // Pairs load limits with pressure levels: 1.3 and not-a-number give 100%, -0.1 gives 0%. Level
    // 3 is worded and coloured as normal although it lies between 2 and 4, so the levels must not
    // be compared as a rising scale.
    for (const Case& c :
         {Case{1.3, 1, "100%", "正常", primary}, Case{-0.1, 2, "0%", "偏高", Style::tint(Style::Tint::orange)},
          Case{std::nan(""), 3, "100%", "正常", primary},
          Case{0.574, 4, "57%", "紧张", Style::tint(Style::Tint::red)}}) {
        feed.apply([&](Sampler::Snapshot& s) {
            s.cpu = c.cpu;
            s.pressure = c.pressure;
            s.memoryUsed = 4ull << 30;
            s.temperature = 71.2;
            s.fanRPM = 1234.9;
            s.fanMaxRPM = 5800;
            s.diskFree = 400'000'000'000;
            s.diskTotal = 1'000'000'000'000;
        });
        EXPECT_EQ(tiles[0]->value(), QString::fromUtf8(c.cpuText)) << c.cpu;
        // 4 GiB used of the 16 GiB given to the feed.
        EXPECT_EQ(tiles[1]->value(), "25%");
        EXPECT_EQ(tiles[1]->detail(), QStringLiteral("已用 4 GB / 16 GB · 压力") + QString::fromUtf8(c.word));
        EXPECT_EQ(tiles[1]->color(), c.color) << c.pressure;
    }
    EXPECT_EQ(tiles[2]->value(), "71°C");
    EXPECT_EQ(tiles[2]->detail(), "风扇 1234 转/分（最高 5800）");
    // The tile shows the used share: 400 GB free of 1 TB leaves 60%.
    EXPECT_EQ(tiles[3]->value(), "60%");
    EXPECT_EQ(tiles[3]->detail(), "可用 400 GB / 1 TB");

    MonitorFeed none(quint64(0));
    MonitorView zero(none.monitor, speed);
    none.apply([](Sampler::Snapshot& s) { s.memoryUsed = 5; });
    EXPECT_EQ(zero.tiles()[1]->value(), "100%"); // a total of 0 counts as 1
}

// The fifteen largest applications, in the monitor's order, under a caption naming
// their measure.
TEST(MonitorView, FifteenLargestApplications)
{
    Fixture fx;
    MonitorFeed feed;
    SpeedTest speed;
    MonitorView view(feed.monitor, speed);
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    // The caption is found by the beginning of its text, so the rest of the sentence may change
    // without failing this.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* l) { return l->text().startsWith("常驻内存减去共享部分"); }));
    EXPECT_TRUE(view.rows().isEmpty());
    // Application i is given the largest size divided by i, so "App 1" to "App 15" are the biggest
    // of the twenty, in falling order.
    feed.applyApps(20);
    ASSERT_EQ(view.rows().size(), 15);
    EXPECT_EQ(view.rows().first()->nameText(), "App 1");
    EXPECT_EQ(view.rows().last()->nameText(), "App 15");
    feed.applyApps(3);
    EXPECT_EQ(view.rows().size(), 3);
}

// The page shows its figures at once and builds its charts only once it has been
// painted, in the places kept for them: nothing below them moves. Built, the
// charts hold the history so far and follow it.
TEST(MonitorView, ChartsComeAfterTheFirstPaint)
{
    Fixture fx;
    MonitorFeed feed;
    // Both readings come before the view exists, so the charts can get them only from the
    // monitor's history.
    feed.apply([](Sampler::Snapshot& s) { s.cpu = 0.5; });
    feed.apply([](Sampler::Snapshot& s) { s.cpu = 0.25; });
    SpeedTest speed;
    MonitorView view(feed.monitor, speed);
    view.resize(960, 700);
    view.show();
    // Delivers posted events such as layout requests but none from the window system, so the page
    // is laid out while its charts are still absent.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(view.findChildren<QChartView*>().isEmpty());
    EXPECT_FALSE(view.netChart());
    EXPECT_EQ(view.tiles()[0]->value(), "25%");
    // Positions are taken relative to the page, so they do not depend on where the window is
    // placed.
    const auto placeOf = [&](const QWidget* w) { return QRect(w->mapTo(&view, QPoint(0, 0)), w->size()); };
    const QRect speedCard = placeOf(view.speedButton());
    // The speed card already lies lower than one chart's height of 150, as it must if room is kept
    // for the charts.
    EXPECT_GT(speedCard.top(), 150);

    ASSERT_TRUE(waitFor([&] { return view.findChildren<QChartView*>().size() == 2; }));
    settle();
    EXPECT_EQ(placeOf(view.speedButton()), speedCard);
    QStringList names;
    for (const QChartView* chart : view.findChildren<QChartView*>()) {
        EXPECT_EQ(chart->height(), 150);
        for (const QAbstractSeries* series : chart->chart()->series())
            names.append(series->name());
    }
    // Sorted, so the order in which the charts and their series are found does not matter.
    names.sort();
    EXPECT_EQ(names, (QStringList{"CPU", "上传", "下载", "内存"}));
    ASSERT_TRUE(view.netChart());
    EXPECT_EQ(view.netChart()->pointCount(), 4); // two readings, two series
    for (QChartView* chart : view.findChildren<QChartView*>()) {
        if (chart == view.netChart())
            continue;
        const QList<QAbstractSeries*> series = chart->chart()->series();
        ASSERT_EQ(series.size(), 2);
        const QList<SystemMonitor::Sample>& history = feed.monitor.history();
        ASSERT_EQ(history.size(), 2);
        // The first series is the CPU load: x is the sample's id and y the load in percent, so 0.5
        // and 0.25 become 50 and 25.
        EXPECT_EQ(static_cast<QLineSeries*>(series[0])->points(),
                  (QList<QPointF>{{double(history[0].id), 50}, {double(history[1].id), 25}}));
    }
    // The third reading adds one point to each of the two series, taking 4 to 6 without rebuilding
    // the chart.
    feed.apply([](Sampler::Snapshot& s) { s.cpu = 1; });
    EXPECT_EQ(view.netChart()->pointCount(), 6);
}

// A reading without applications says so in one line, which goes when some come;
// before the first reading of processes the card is simply empty.
TEST(MonitorView, SaysWhenNoApplicationIsRead)
{
    Fixture fx;
    MonitorFeed feed;
    SpeedTest speed;
    MonitorView view(feed.monitor, speed);
    QLabel* none = label(view, "noApps");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isHidden());
    // This reading carries a list of processes that is empty, which differs from having had no
    // reading at all: only now may the line appear.
    feed.applyApps(0);
    EXPECT_FALSE(none->isHidden());
    EXPECT_EQ(none->text(), "没有读到正在运行的应用");
    EXPECT_EQ(none->palette().color(QPalette::WindowText), Style::secondary(view.palette()));
    feed.applyApps(2);
    EXPECT_TRUE(none->isHidden());
    EXPECT_EQ(view.rows().size(), 2);
}

// A second test keeps the previous figures beside the progress; a failure keeps
// them too and adds the error; no "RPM" without responsiveness.
TEST(MonitorView, SpeedTestKeepsThePreviousResult)
{
    Fixture fx;
    const QString answer = fx.inHome("answer.json");
    // The fake tool prints the answer file at the end of its run, so rewriting that file before a
    // click decides the next result. The pause keeps the run going long enough to check the button
    // and the kept figures meanwhile.
    fx.fakeTool("/usr/bin/networkQuality", QStringLiteral("sleep 0.3; cat '%1'").arg(answer).toUtf8());
    Fixture::write(answer, R"({"dl_throughput": 250000000, "ul_throughput": 40000000, "responsiveness": 612.8})");
    MonitorFeed feed;
    SpeedTest speed;
    MonitorView view(feed.monitor, speed);
    QPushButton* start = view.speedButton();
    EXPECT_EQ(start->text(), "开始测速");
    EXPECT_TRUE(label(view, "download")->isHidden());

    start->click();
    EXPECT_EQ(start->text(), "测速中（约 20 秒）…");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(waitFor([&] { return !speed.running(); }));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(label(view, "download")->text(), "下载 250 Mbps");
    EXPECT_EQ(label(view, "upload")->text(), "上传 40.0 Mbps");
    // 612.8 is cut, not rounded, to 612.
    EXPECT_EQ(label(view, "responsiveness")->text(), "响应 612 RPM");

    // The tool still runs and prints, but its output cannot be parsed, which has to end as a
    // failed test.
    Fixture::write(answer, "not json");
    start->click();
    EXPECT_FALSE(label(view, "download")->isHidden()); // the earlier figures stay during the run
    EXPECT_EQ(label(view, "download")->text(), "下载 250 Mbps");
    EXPECT_TRUE(waitFor([&] { return !speed.running(); }));
    EXPECT_EQ(label(view, "download")->text(), "下载 250 Mbps");
    EXPECT_FALSE(label(view, "speedError")->isHidden());
    EXPECT_EQ(label(view, "speedError")->text(), "测速失败，请检查网络后重试");

    // This success leaves responsiveness out: the earlier 612 must disappear rather than stand
    // beside the new speed, and the error of the failed run must go too.
    Fixture::write(answer, R"({"dl_throughput": 1000000})");
    start->click();
    EXPECT_TRUE(waitFor([&] { return !speed.running(); }));
    EXPECT_EQ(label(view, "download")->text(), "下载 1.0 Mbps");
    EXPECT_TRUE(label(view, "responsiveness")->isHidden());
    EXPECT_TRUE(label(view, "speedError")->isHidden());
}
