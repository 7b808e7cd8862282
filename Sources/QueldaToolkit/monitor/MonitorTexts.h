#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The wording of the live figures, the same on every monitor surface (the menu-bar
// panel, the floating window, the monitor and hardware pages).
namespace MonitorTexts {

// A fraction as a whole percentage: below 1 it is clamped at 0 and scaled; 1 or
// more, and not-a-number, give 100 ("57%", "100%").
QString percent(double fraction);
// A disk's use as df shows it: the used part of what is in use or available,
// rounded up to a whole percentage, so the two never disagree ("0%" for an empty
// or unknown total).
QString diskPercent(qint64 total, qint64 free);
// Memory in use as a fraction of the total, a total of 0 counting as 1.
double memoryFraction(quint64 used, quint64 total);

// A sensor reading as a whole number, truncated toward zero. Nothing when the
// reading is absent, not finite, or beyond what a 64-bit integer holds, so a
// damaged reading never reaches an integer conversion.
std::optional<qint64> whole(std::optional<double> value);
// A temperature in the given printf format ("%.0f°C"), or "—" when it is absent or
// not finite.
QString temperature(std::optional<double> celsius, const char* format = "%.0f°C");
// The panel's fan figure: "1234 转", or "—".
QString fanShort(std::optional<double> rpm);
// The monitor page's fan detail: "风扇 1234 转/分（最高 5800）", or
// "无风扇或读不到" without a usable reading.
QString fanDetail(std::optional<double> rpm, std::optional<double> maxRpm);

// The word and colour of a memory-pressure level: 2 "偏高" orange, 4 "紧张" red,
// any other level "正常" green (normal).
struct Pressure {
    QString text;
    QColor color;
    bool normal = true;
};
Pressure pressureText(int level);

} // namespace MonitorTexts
