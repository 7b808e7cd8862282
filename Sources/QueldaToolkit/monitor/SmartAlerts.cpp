#include "SmartAlerts.h"

#include "ByteCount.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Notifier.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "SystemMonitor.h"
#include "ToolColumns.h"

#include <QFileInfo>
#include <QThreadPool>

#include <cmath>
#include <unistd.h>

const QList<SmartAlerts::Kind>& SmartAlerts::allKinds()
{
    static const QList<Kind> kinds{Kind::disk, Kind::memory, Kind::heat, Kind::runaway};
    return kinds;
}

QString SmartAlerts::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::disk: return QStringLiteral("disk");
    case Kind::memory: return QStringLiteral("memory");
    case Kind::heat: return QStringLiteral("heat");
    case Kind::runaway: return QStringLiteral("runaway");
    }
    return {};
}

QString SmartAlerts::title(Kind kind)
{
    switch (kind) {
    case Kind::disk: return L("磁盘空间不足");
    case Kind::memory: return L("内存长时间紧张");
    case Kind::heat: return L("CPU 温度过高");
    case Kind::runaway: return L("有程序长时间占满 CPU");
    }
    return {};
}

bool SmartAlerts::enabled(Kind kind)
{
    PreferenceDomain& defaults = Defaults::standard();
    const QString key = QStringLiteral("alert.") + rawValue(kind);
    return defaults.isBool(key) ? defaults.boolValue(key) : true;
}

SmartAlerts& SmartAlerts::shared()
{
    static SmartAlerts instance;
    return instance;
}

SmartAlerts::SmartAlerts() = default;

void SmartAlerts::check(const SystemMonitor& monitor)
{
    Readings r;
    r.diskFree = monitor.diskFree();
    r.diskTotal = monitor.diskTotal();
    r.diskKnown = monitor.diskKnown();
    r.pressure = monitor.pressure();
    r.cpuTemperature = monitor.cpuTemperature();
    if (!monitor.apps().isEmpty()) {
        r.topAppName = monitor.apps().first().name();
        r.topAppBytes = monitor.apps().first().bytes;
    }
    check(r);
}

void SmartAlerts::check(const Readings& r)
{
    ++m_tick;
    // A volume that could not be read says nothing about free space.
    if (r.diskKnown && enabled(Kind::disk)) {
        if (r.diskFree < 10'000'000'000LL || double(r.diskFree) / double(std::max<qint64>(r.diskTotal, 1)) < 0.05)
            send(Kind::disk,
                 L("只剩 {0} 可用空间。可以用“垃圾与缓存”“磁盘分析”腾出空间。", ByteCount::file(r.diskFree)));
    }

    m_pressureStreak = r.pressure >= 4 ? m_pressureStreak + 1 : 0;
    if (enabled(Kind::memory) && m_pressureStreak >= 15) {
        QString body = L("内存压力持续偏高，电脑可能变卡。");
        if (!r.topAppName.isEmpty())
            body += L("占用最多的是 {0}（{1}）。", r.topAppName, ByteCount::memory(qint64(r.topAppBytes)));
        send(Kind::memory, body);
    }

    m_heatStreak = (r.cpuTemperature && *r.cpuTemperature > 95) ? m_heatStreak + 1 : 0;
    if (enabled(Kind::heat) && m_heatStreak >= 15)
        send(Kind::heat, L("CPU 温度已超过 95°C 半分钟，建议检查是否有程序在高负载运行，并保持通风。"));

    if (enabled(Kind::runaway) && m_tick % 30 == 0) {
        auto deliver = [this](QList<Listed> list) { trackRunaway(list); };
        if (m_lister) {
            m_lister(deliver);
        } else {
            Pools::tasks().start([] {
                QList<Listed> list = listProcesses();
                MainThread::post([list] { SmartAlerts::shared().trackRunaway(list); });
            });
        }
    }
}

QList<SmartAlerts::Listed> SmartAlerts::listProcesses()
{
    const QString out =
        FS::run(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("pid=,uid=,%cpu=,comm=")});
    return parseProcessList(out, ::getuid());
}

// Owners are compared by numeric user id: ps may shorten or replace a long user
// name, and a name of another user could otherwise match by its prefix.
QList<SmartAlerts::Listed> SmartAlerts::parseProcessList(const QString& output, uint uid)
{
    QList<Listed> list;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList pieces = ToolColumns::split(line, 4);
        if (pieces.size() != 4)
            continue;
        const QString& command = pieces[3];
        bool pidOk = false, uidOk = false, pctOk = false;
        const qint32 pid = pieces[0].toInt(&pidOk);
        const uint owner = pieces[1].toUInt(&uidOk);
        const double percent = pieces[2].toDouble(&pctOk);
        if (!pidOk || !uidOk || !pctOk || owner != uid || !std::isfinite(percent))
            continue;
        list.append(Listed{pid, QFileInfo(command).fileName(), percent});
    }
    return list;
}

void SmartAlerts::trackRunaway(const QList<Listed>& list)
{
    QHash<qint32, int> next;
    for (const Listed& p : list) {
        if (!(p.percent > 90))
            continue;
        const int count = m_runaway.value(p.pid, 0) + 1;
        next.insert(p.pid, count);
        if (count >= 5)
            send(Kind::runaway,
                 L("“{0}”已经连续 5 分钟占用 {1}% 的 CPU，可以在“进程与端口”里查看或结束它。", p.name,
                   qint64(std::trunc(std::min(p.percent, 1e15)))));
    }
    m_runaway = next;
}

void SmartAlerts::send(Kind kind, const QString& body)
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    const auto last = m_lastSent.constFind(int(kind));
    if (last != m_lastSent.constEnd() && last->secsTo(now) < windowSeconds)
        return;
    m_lastSent.insert(int(kind), now);
    if (m_poster)
        m_poster(kind, body);
    else
        Notifier::post(Notifier::Notice{QStringLiteral("alert-") + rawValue(kind), title(kind), body, false});
}
