#include "MonitorTexts.h"

#include "Localization.h"
#include "Style.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MonitorTexts {

QString percent(double fraction)
{
    const double value = fraction < 1 ? std::max(fraction, 0.0) * 100 : 100;
    return QString::asprintf("%.0f%%", value);
}

QString diskPercent(qint64 total, qint64 free)
{
    if (total <= 0)
        return QStringLiteral("0%");
    const qint64 used = std::clamp<qint64>(total - free, 0, total);
    // In hundredths of a byte a total of 92 petabytes still fits 63 bits; beyond
    // that the fraction is exact enough.
    const qint64 percent = used <= std::numeric_limits<qint64>::max() / 100
        ? used * 100 / total + ((used * 100) % total != 0)
        : qint64(std::ceil(double(used) / double(total) * 100));
    return QStringLiteral("%1%").arg(std::min<qint64>(percent, 100));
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
