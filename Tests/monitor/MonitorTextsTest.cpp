#include "MonitorTexts.h"
#include "Style.h"

#include <QColor>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace MonitorTexts;

// One rule for every surface: below 1 clamped at 0 and scaled, 1 or more and
// not-a-number give 100, no decimals.
TEST(MonitorTexts, PercentagesAndPressure)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, const char*> percents[] = {
        {0.574, "57%"},
        {0.995, "100%"},
        {1.0, "100%"},
        {1.3, "100%"},
        {nan, "100%"},
        {-0.1, "0%"},
        {-std::numeric_limits<double>::infinity(), "0%"},
        {0.0, "0%"},
    };
    for (const auto& [fraction, text] : percents)
        EXPECT_EQ(percent(fraction), QString::fromUtf8(text)) << fraction;
    EXPECT_EQ(percent(memoryFraction(5, 0)), "100%"); // a total of 0 counts as 1
    EXPECT_EQ(percent(memoryFraction(8, 16)), "50%");
    EXPECT_EQ(percent(memoryFraction(20, 16)), "100%");
    // A disk rounds up as df does: a byte in use shows, and 57.1% is 58%.
    const struct {
        qint64 total, free;
        const char* text;
    } disks[] = {{1000, 429, "58%"}, {1000, 430, "57%"}, {1000, 999, "1%"},  {1000, 1000, "0%"},
                 {1000, 0, "100%"},  {0, 0, "0%"},       {1000, 2000, "0%"}, {qint64(1) << 62, qint64(1) << 61, "50%"}};
    for (const auto& d : disks)
        EXPECT_EQ(diskPercent(d.total, d.free), QString::fromUtf8(d.text)) << d.total << ' ' << d.free;

    struct Level {
        int level;
        const char* text;
        Style::Tint tint;
        bool normal;
    };
    for (const Level& l : {Level{1, "正常", Style::Tint::green, true}, Level{2, "偏高", Style::Tint::orange, false},
                           Level{3, "正常", Style::Tint::green, true}, Level{4, "紧张", Style::Tint::red, false},
                           Level{0, "正常", Style::Tint::green, true}}) {
        const Pressure p = pressureText(l.level);
        EXPECT_EQ(p.text, QString::fromUtf8(l.text)) << l.level;
        EXPECT_EQ(p.color, Style::tint(l.tint)) << l.level;
        EXPECT_EQ(p.normal, l.normal) << l.level;
    }
}

// Fan readings are truncated; a reading that is absent, not finite or beyond a
// 64-bit integer shows as missing rather than reaching an integer conversion.
TEST(MonitorTexts, FanAndTemperatureTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(fanShort(1234.9), "1234 转");
    EXPECT_EQ(fanShort(std::nullopt), "—");
    EXPECT_EQ(fanShort(inf), "—");
    EXPECT_EQ(fanShort(1e30), "—");
    EXPECT_EQ(fanDetail(1234.9, 5800.0), "风扇 1234 转/分（最高 5800）");
    EXPECT_EQ(fanDetail(1234.9, std::nullopt), "风扇 1234 转/分");
    EXPECT_EQ(fanDetail(1234.9, std::numeric_limits<double>::quiet_NaN()), "风扇 1234 转/分");
    EXPECT_EQ(fanDetail(std::nullopt, 5800.0), "无风扇或读不到");
    EXPECT_EQ(fanDetail(-inf, 5800.0), "无风扇或读不到");
    EXPECT_EQ(whole(-0.9), 0);
    EXPECT_EQ(whole(9.2e18), qint64(9.2e18));
    EXPECT_FALSE(whole(9223372036854775808.0));

    EXPECT_EQ(temperature(55.4), "55°C");
    EXPECT_EQ(temperature(55.6, "%.0f°"), "56°");
    EXPECT_EQ(temperature(std::nullopt), "—");
    EXPECT_EQ(temperature(inf), "—");
}
