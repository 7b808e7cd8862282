#include "Sampler.h"

#include "FS.h"
#include "ProcFiles.h"
#include "Roots.h"
#include "VolumeSpace.h"
#include "sensors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

double wallClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The fields of one "Key:   value kB" line of /proc/meminfo, in bytes.
QHash<QByteArray, quint64> meminfo()
{
    QHash<QByteArray, quint64> values;
    const auto data = ProcFiles::read(QStringLiteral("/proc/meminfo"));
    if (!data)
        return values;
    for (const QByteArray& line : data->split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const quint64 n = parts.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        const bool kilo = parts.value(1) == "kB";
        values.insert(line.left(colon), kilo ? n * 1024 : n);
    }
    return values;
}

// A fan or temperature figure is kept only when it is a real, plausible number.
std::optional<double> plausible(double value, double low, double high)
{
    if (!std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

Sampler::Sampler(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(wallClock))
    , m_sensorFiles(std::make_unique<sk_sensor_files>())
{
}

Sampler::~Sampler() = default;

// Sensor chips and network interfaces come and go with drivers and devices, so
// their folders are listed again only now and then; a file that could not be
// read, or a clock set back, brings the next listing forward.
void Sampler::learnIfDue(double now)
{
    if (m_learnedAt && !m_sensorFiles->stale && !m_countersStale && now >= *m_learnedAt
        && now - *m_learnedAt < relearnSeconds)
        return;
    m_learnedAt = now;
    sk_sensor_files_learn(m_sensorFiles.get());
    m_counters.clear();
    m_countersStale = false;
    const QString base = QStringLiteral("/sys/class/net/");
    for (const Interface& i : readInterfaces()) {
        const QString dir = Roots::system(base + i.kernelName + QStringLiteral("/statistics/"));
        m_counters.append(
            {QFile::encodeName(dir + QStringLiteral("rx_bytes")), QFile::encodeName(dir + QStringLiteral("tx_bytes"))});
    }
}

Sampler::Snapshot Sampler::snapshot(bool includeProcesses)
{
    QMutexLocker locker(&m_lock);
    const double now = m_clock();
    learnIfDue(now);
    Snapshot s;
    s.cpu = cpuUsage();
    std::tie(s.memoryUsed, s.pressure) = readMemory();
    std::tie(s.up, s.down) = network(now);

    sk_sensor_files* sensors = m_sensorFiles.get();
    s.temperature = plausible(sk_cpu_temperature_in(sensors), 5, 130);
    const double fans = sk_smc_value_in(sensors, "FNum");
    if (std::isfinite(fans) && fans > 0) {
        s.fanRPM = plausible(sk_smc_value_in(sensors, "F0Ac"), 0, 1e6);
        s.fanMaxRPM = plausible(sk_smc_value_in(sensors, "F0Mx"), 0, 1e6);
    }

    if (const auto space = VolumeSpace::of(FS::home())) {
        s.diskFree = space->available;
        s.diskTotal = space->total;
        s.diskKnown = true;
    }

    if (includeProcesses)
        s.processes = ProcessTable::Reader::shared().read();
    return s;
}

// The kernel's processor counters, summed over all processors: interrupt and
// stolen time count as busy, waiting for input as idle.
std::optional<Sampler::Ticks> Sampler::readTicks()
{
    const auto data = ProcFiles::read(QStringLiteral("/proc/stat"), 4096);
    if (!data || !data->startsWith("cpu "))
        return std::nullopt;
    const QList<QByteArray> f = data->left(data->indexOf('\n')).simplified().split(' ');
    if (f.size() < 5)
        return std::nullopt;
    quint64 v[8] = {};
    for (int i = 0; i < 8 && i + 1 < f.size(); ++i) {
        bool ok = false;
        v[i] = f[i + 1].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    const quint64 busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
    return Ticks{busy, busy + v[3] + v[4]};
}

double Sampler::cpuUsage()
{
    const auto ticks = readTicks();
    if (!ticks)
        return 0;
    double load = 0;
    // A sum below the previous one (a counter reset) never wraps around: load 0.
    if (m_lastTicks && ticks->total > m_lastTicks->total && ticks->busy >= m_lastTicks->busy)
        load = double(ticks->busy - m_lastTicks->busy) / double(ticks->total - m_lastTicks->total);
    m_lastTicks = ticks;
    return std::clamp(load, 0.0, 1.0);
}

// Memory-pressure levels from the kernel's stall information (the share of the
// last 10 seconds in which tasks waited for memory): critical when all tasks
// stalled at least 10 % of the time or some did 40 %; warning when some did 10 %.
qint32 Sampler::pressureLevel(double someAvg10, double fullAvg10)
{
    if (fullAvg10 >= 10 || someAvg10 >= 40)
        return 4;
    if (someAvg10 >= 10)
        return 2;
    return 1;
}

std::pair<quint64, qint32> Sampler::readMemory()
{
    qint32 level = 1;
    if (const auto psi = ProcFiles::read(QStringLiteral("/proc/pressure/memory"), 4096)) {
        double some = 0, full = 0;
        for (const QByteArray& line : psi->split('\n')) {
            const int at = line.indexOf("avg10=");
            if (at < 0)
                continue;
            const double v = line.mid(at + 6, line.indexOf(' ', at) - at - 6).toDouble();
            (line.startsWith("full") ? full : some) = std::isfinite(v) ? v : 0;
        }
        level = pressureLevel(some, full);
    }
    const auto m = meminfo();
    if (!m.contains("MemTotal"))
        return {0, level};
    const quint64 total = m.value("MemTotal");
    const quint64 available = m.contains("MemAvailable") ? m.value("MemAvailable")
                                                         : m.value("MemFree") + m.value("Buffers") + m.value("Cached");
    return {total > available ? total - available : 0, level};
}

quint64 Sampler::readMemoryTotal()
{
    return meminfo().value("MemTotal");
}

// Physical interfaces are those backed by a device (wired or wireless); loopback,
// bridges, tunnels and other virtual ones have none. They are presented as en0,
// en1, … in the order of their interface index, which is stable while they exist.
QList<Sampler::Interface> Sampler::readInterfaces()
{
    struct Found {
        quint64 index;
        Interface iface;
    };
    QList<Found> found;
    const QString base = QStringLiteral("/sys/class/net/");
    const QStringList names = QDir(Roots::system(base)).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (name == QLatin1String("lo") || !QFileInfo::exists(Roots::system(base + name + QStringLiteral("/device"))))
            continue;
        Found f;
        f.index = ProcFiles::number(base + name + QStringLiteral("/ifindex")).value_or(~0ull);
        f.iface.kernelName = name;
        f.iface.rx = ProcFiles::number(base + name + QStringLiteral("/statistics/rx_bytes")).value_or(0);
        f.iface.tx = ProcFiles::number(base + name + QStringLiteral("/statistics/tx_bytes")).value_or(0);
        found.append(f);
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.index < b.index; });
    QList<Interface> result;
    for (Found& f : found) {
        f.iface.name = QStringLiteral("en%1").arg(result.size());
        result.append(f.iface);
    }
    return result;
}

std::pair<double, double> Sampler::network(double now)
{
    quint64 up = 0, down = 0;
    for (const Counters& c : m_counters) {
        const auto rx = ProcFiles::numberAt(c.rx.constData());
        const auto tx = ProcFiles::numberAt(c.tx.constData());
        // A vanished interface counts nothing now and is forgotten at the next reading.
        m_countersStale |= !rx || !tx;
        down += rx.value_or(0);
        up += tx.value_or(0);
    }
    std::pair<double, double> rates{0, 0};
    if (m_lastNet && m_lastNet->time < now && up >= m_lastNet->up && down >= m_lastNet->down) {
        const double dt = now - m_lastNet->time;
        rates = {double(up - m_lastNet->up) / dt, double(down - m_lastNet->down) / dt};
    }
    m_lastNet = Net{up, down, now};
    return rates;
}

QList<Sampler::Process> Sampler::readProcesses()
{
    return ProcessTable::read();
}
