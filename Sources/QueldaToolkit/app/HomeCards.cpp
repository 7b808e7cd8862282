#include "HomeCards.h"

#include "ByteCount.h"
#include "Localization.h"

#include <cmath>

namespace HomeCards {

int memoryPercent(quint64 used, quint64 total)
{
    return int(std::trunc(double(used) / double(total == 0 ? 1 : total) * 100.0));
}

int healthPercent(int maxCapacity, int designCapacity)
{
    if (designCapacity <= 0)
        return 0;
    return int(std::trunc(double(maxCapacity) / double(designCapacity) * 100.0));
}

QList<HomeCard> build(const HomeFigures& f, std::optional<qint64> safeJunk)
{
    QList<HomeCard> cards;
    cards.append({QStringLiteral("internaldrive"), f.diskUsedPercent > 0.9 ? Style::Tint::red : Style::Tint::blue,
                  L("磁盘可用"), ByteCount::file(f.diskFree), L("共 {0}", ByteCount::file(f.diskTotal)),
                  f.diskUsedPercent, Page::disk});
    cards.append({QStringLiteral("trash"), Style::Tint::green, L("可安全清理"),
                  safeJunk ? ByteCount::file(*safeJunk) : QStringLiteral("…"), L("缓存、日志等"), std::nullopt,
                  Page::junk});
    cards.append({QStringLiteral("memorychip"), f.pressure < 2 ? Style::Tint::purple : Style::Tint::orange, L("内存"),
                  QString::number(memoryPercent(f.memoryUsed, f.memoryTotal)) + u'%',
                  L("{0} / {1}", ByteCount::memory(qint64(f.memoryUsed)), ByteCount::memory(qint64(f.memoryTotal))),
                  double(f.memoryUsed) / double(qMax<quint64>(f.memoryTotal, 1)), Page::monitor});
    if (f.battery) {
        const auto& b = *f.battery;
        cards.append(
            {b.charging ? QStringLiteral("battery.100.bolt") : QStringLiteral("battery.75percent"),
             b.percent > 19 ? Style::Tint::green : Style::Tint::red, L("电池"), QString::number(b.percent) + u'%',
             L("健康度 {0}%", healthPercent(b.maxCapacity, b.designCapacity)), b.percent / 100.0, Page::battery});
    } else {
        cards.append({QStringLiteral("cpu"), Style::Tint::teal, QStringLiteral("CPU"),
                      QString::number(int(std::trunc(f.cpu * 100.0))) + u'%', L("实时占用"), f.cpu, Page::monitor});
    }
    return cards;
}

} // namespace HomeCards
