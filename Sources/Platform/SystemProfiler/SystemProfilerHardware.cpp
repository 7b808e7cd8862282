#include "SystemProfiler.h"

#include "ProcFiles.h"

#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <sys/utsname.h>
#include <unistd.h>

namespace SystemProfiler {

namespace {

// A short text file of /sys or /proc: up to its first NUL or line break, trimmed.
QString line(const QString& logicalPath)
{
    QByteArray bytes = ProcFiles::read(logicalPath, 4096).value_or(QByteArray());
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const qsizetype lf = bytes.indexOf('\n');
    if (lf >= 0)
        bytes.truncate(lf);
    return QString::fromUtf8(bytes).simplified();
}

// Firmware fills unused identification fields with stock texts.
QString dmi(const QString& field)
{
    static const QSet<QString> placeholders{
        QStringLiteral("to be filled by o.e.m."),
        QStringLiteral("default string"),
        QStringLiteral("system product name"),
        QStringLiteral("system version"),
        QStringLiteral("not applicable"),
        QStringLiteral("not specified"),
        QStringLiteral("none"),
        QStringLiteral("o.e.m."),
        QStringLiteral("x.x"),
    };
    const QString value = line(QStringLiteral("/sys/class/dmi/id/") + field);
    return placeholders.contains(value.toLower()) ? QString() : value;
}

// The logical CPUs of a kernel CPU list ("0-3,8,10-11"). Ranges are bounded, so a
// damaged list cannot make the walk long.
QList<int> cpuList(const QString& text)
{
    constexpr int limit = 1 << 14;
    QList<int> cpus;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = piece.trimmed().split(u'-');
        bool okFirst = false, okLast = true;
        const int first = ends.value(0).toInt(&okFirst);
        const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : first;
        if (!okFirst || !okLast || ends.size() > 2 || first < 0 || last < first || last >= limit)
            continue;
        for (int cpu = first; cpu <= last && cpus.size() < limit; ++cpu)
            cpus.append(cpu);
    }
    return cpus;
}

// Physical cores among logical CPUs: one per (package, core) pair of the topology;
// a CPU whose topology cannot be read counts as a core of its own.
int cores(const QList<int>& cpus)
{
    QSet<qint64> seen;
    for (int cpu : cpus) {
        const QString topology = QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/").arg(cpu);
        const auto package = ProcFiles::number(topology + QStringLiteral("physical_package_id"));
        const auto core = ProcFiles::number(topology + QStringLiteral("core_id"));
        if (package && core && *package < (1u << 20) && *core < (1u << 30))
            seen.insert(qint64(*package) << 32 | qint64(*core));
        else
            seen.insert(-1 - qint64(cpu));
    }
    return int(seen.size());
}

QString processorName()
{
    const QByteArray info = ProcFiles::read(QStringLiteral("/proc/cpuinfo"), 1 << 20).value_or(QByteArray());
    QString fallback;
    for (const QByteArray& raw : info.split('\n')) {
        const qsizetype colon = raw.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = raw.left(colon).trimmed();
        const QString value = QString::fromUtf8(raw.mid(colon + 1)).simplified();
        if (key == "model name" && !value.isEmpty())
            return value;
        // Some ARM kernels name the system on chip only here.
        if (key == "Hardware" && fallback.isEmpty())
            fallback = value;
    }
    return fallback;
}

// "proc N:P:E" when the processor has performance and efficiency cores, else the
// number of cores.
QJsonValue processors()
{
    const QList<int> performance = cpuList(line(QStringLiteral("/sys/devices/cpu_core/cpus")));
    const QList<int> efficiency = cpuList(line(QStringLiteral("/sys/devices/cpu_atom/cpus")));
    if (!performance.isEmpty() && !efficiency.isEmpty()) {
        const int p = cores(performance), e = cores(efficiency);
        return QStringLiteral("proc %1:%2:%3").arg(p + e).arg(p).arg(e);
    }
    QList<int> online = cpuList(line(QStringLiteral("/sys/devices/system/cpu/online")));
    if (online.isEmpty()) {
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        for (int cpu = 0; cpu < n && cpu < (1 << 14); ++cpu)
            online.append(cpu);
    }
    return online.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(cores(online));
}

// The installed memory as the tool words it ("16 GB"). The kernel reports a little
// less than is installed, as firmware and the kernel itself keep some.
QString memory()
{
    const QByteArray info = ProcFiles::read(QStringLiteral("/proc/meminfo"), 64 * 1024).value_or(QByteArray());
    for (const QByteArray& raw : info.split('\n')) {
        if (!raw.startsWith("MemTotal:"))
            continue;
        bool ok = false;
        const double kib = raw.mid(9).trimmed().split(' ').value(0).toDouble(&ok);
        if (!ok || !(kib > 0) || kib > 1e15)
            return {};
        const double gib = kib / (1024.0 * 1024.0);
        if (gib >= 1)
            return QStringLiteral("%1 GB").arg(qint64(std::ceil(gib)));
        return QStringLiteral("%1 MB").arg(qint64(std::ceil(kib / 1024.0)));
    }
    return {};
}

} // namespace

QJsonArray hardware()
{
    QJsonObject o;
    o.insert(QStringLiteral("_name"), QStringLiteral("hardware_overview"));
    const QString family = dmi(QStringLiteral("product_family"));
    const QString product = dmi(QStringLiteral("product_name"));
    const QString tree = line(QStringLiteral("/sys/firmware/devicetree/base/model"));
    QString name = !family.isEmpty() ? family : !product.isEmpty() ? product : tree;
    if (name.isEmpty()) {
        // Nothing names the machine (a virtual machine without firmware tables, a
        // container): say what it is.
        struct utsname u {};
        if (uname(&u) == 0)
            name = QString::fromUtf8(u.sysname) + u' ' + QString::fromUtf8(u.machine);
    }
    if (!name.isEmpty())
        o.insert(QStringLiteral("machine_name"), name);
    const QString model = !product.isEmpty() ? product : tree;
    if (!model.isEmpty())
        o.insert(QStringLiteral("machine_model"), model);
    const QString chip = processorName();
    if (!chip.isEmpty())
        o.insert(QStringLiteral("chip_type"), chip);
    const QJsonValue count = processors();
    if (!count.isUndefined())
        o.insert(QStringLiteral("number_processors"), count);
    const QString installed = memory();
    if (!installed.isEmpty())
        o.insert(QStringLiteral("physical_memory"), installed);
    return {o};
}

} // namespace SystemProfiler
