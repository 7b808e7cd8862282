#include "MonitorTexts.h"

#include "Localization.h"
#include "Style.h"

#include <algorithm>
#include <cmath>

namespace MonitorTexts {

QString percent(double fraction)
{
    const double value = fraction < 1 ? std::max(fraction, 0.0) * 100 : 100;
    return QString::asprintf("%.0f%%", value);
}

double memoryFraction(quint64 used, quint64 total)
{
    return double(used) / double(std::max<quint64>(total, 1));
}

std::optional<qint64> whole(std::optional<double> value)
{
    // 2^63 is the first double a 64-bit integer cannot hold.
    constexpr double limit = 9223372036854775808.0;
    if (!value || !std::isfinite(*value) || *value >= limit || *value <= -limit)
        return std::nullopt;
    return qint64(std::trunc(*value));
}

QString temperature(std::optional<double> celsius, const char* format)
{
    if (!celsius || !std::isfinite(*celsius))
        return QStringLiteral("—");
    return QString::asprintf(format, *celsius);
}

QString fanShort(std::optional<double> rpm)
{
    const auto n = whole(rpm);
    return n ? L("{0} 转", *n) : QStringLiteral("—");
}

QString fanDetail(std::optional<double> rpm, std::optional<double> maxRpm)
{
    const auto n = whole(rpm);
    if (!n)
        return L("无风扇或读不到");
    QString text = L("风扇 {0} 转/分", *n);
    if (const auto max = whole(maxRpm))
        text += L("（最高 {0}）", *max);
    return text;
}

Pressure pressureText(int level)
{
    switch (level) {
    case 2: return {L("偏高"), Style::tint(Style::Tint::orange), false};
    case 4: return {L("紧张"), Style::tint(Style::Tint::red), false};
    default: return {L("正常"), Style::tint(Style::Tint::green), true};
    }
}

} // namespace MonitorTexts
