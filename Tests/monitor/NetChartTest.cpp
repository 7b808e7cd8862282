#include "NetChart.h"

#include <QLineSeries>

#include <gtest/gtest.h>

namespace {

QList<SystemMonitor::Sample> samples(std::initializer_list<std::pair<double, double>> rates, qint64 firstId = 1)
{
    QList<SystemMonitor::Sample> list;
    for (const auto& [up, down] : rates)
        list.append({firstId++, 0, 0, up, down});
    return list;
}

} // namespace

// The value axis: two round steps in the unit of the largest rate, written by fmtRate.
TEST(NetChart, ScaleReachesTheLargestRateInRoundSteps)
{
    struct Case {
        double max;
        double step;
    };
    for (const Case& c : {Case{0, 512}, Case{800, 512}, Case{1500, 1024}, Case{300'000, 200 * 1024.0},
                          Case{3'000'000, 2 * 1048576.0}, Case{90'000'000, 50 * 1048576.0}}) {
        const NetChart::Scale s = NetChart::scale(c.max);
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.max;
        EXPECT_DOUBLE_EQ(s.top, 2 * c.step) << c.max;
        EXPECT_GE(s.top, c.max);
    }
}

// Each sample replaces the points of the same two series; the axis labels follow
// the largest rate; an empty history draws nothing.
TEST(NetChart, SamplesUpdateTheSameSeries)
{
    NetChart chart;
    EXPECT_EQ(chart.pointCount(), 0);
    EXPECT_EQ(chart.axisLabels(), (QStringList{"0 B/s", "512 B/s", "1.0 KB/s"}));
    QLineSeries* down = chart.downSeries();
    QLineSeries* up = chart.upSeries();

    chart.setHistory(samples({{100, 2'000'000}, {200, 3'000'000}}));
    EXPECT_EQ(chart.pointCount(), 4);
    EXPECT_EQ(chart.axisLabels(), (QStringList{"0 B/s", "2.0 MB/s", "4.0 MB/s"}));
    EXPECT_EQ(down->at(1), QPointF(2, 3'000'000));
    EXPECT_EQ(up->at(0), QPointF(1, 100));

    // A rate that is not a number draws as none.
    chart.setHistory(samples({{std::nan(""), -5}, {300, 1000}, {0, 0}}, 7));
    EXPECT_EQ(chart.downSeries(), down);
    EXPECT_EQ(chart.upSeries(), up);
    EXPECT_EQ(chart.pointCount(), 6);
    EXPECT_EQ(up->at(0), QPointF(7, 0));
    EXPECT_EQ(down->at(0), QPointF(7, 0));
    EXPECT_EQ(chart.axisLabels(), (QStringList{"0 B/s", "512 B/s", "1.0 KB/s"}));

    chart.setHistory({});
    EXPECT_EQ(chart.pointCount(), 0);
}
