/*
 * Assembles the hardware page's report in two steps: load() collects the raw inputs from the
 * machine, and build() turns them into display rows without running any tool. The small readers at
 * the top treat a missing or wrongly typed JSON member as absent, so build() can go through the
 * report without error handling and choose a fallback for each row. Sections whose rows come
 * entirely from report lists are dropped when empty, while the processor and system sections are
 * present in every result.
 */
#include "HardwareInfo.h"

#include "ByteCount.h"
#include "FS.h"
#include "HostInfo.h"
#include "Localization.h"
#include "ProcFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// A value of the stated type, else nothing: any other type counts as missing.
std::optional<QString> text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A byte count: a JSON number that a signed 64-bit integer holds, else 0.
qint64 bytes(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    // The range is checked before the cast because converting a double outside the qint64 range is
    // undefined. The upper bound is 2^63 itself, which does not fit, hence `>=`; the lower bound,
    // -2^63, does fit and is let through. A fraction is cut off.
    const double d = v.toDouble();
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return 0;
    return qint64(d);
}

// The objects of an array member; none when it is missing or not an array, and
// elements that are not objects are left out.
QList<QJsonObject> objects(const QJsonObject& o, const char* key)
{
    QList<QJsonObject> list;
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return list;
    for (const QJsonValue& item : v.toArray()) {
        if (item.isObject())
            list.append(item.toObject());
    }
    return list;
}

// Turns "proc 10:8:2" into 10 cores, 8 of them performance and 2 efficiency. Pieces that are not
// plain numbers are skipped, and with fewer than three numbers left, as in "proc 8", the report's
// text is returned unchanged.
QString cores(const QString& processors)
{
    QString rest = processors;
    rest.remove(QStringLiteral("proc "));
    QList<qint64> numbers;
    for (const QString& piece : rest.split(u':', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        // Whole decimal numbers only: no signs, spaces or fractions.
        if (ok && !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.isDigit(); }))
            numbers.append(n);
    }
    if (numbers.size() < 3)
        return processors;
    return L("{0} 核（{1} 个性能核 + {2} 个能效核）", Count(numbers[0]), numbers[1], numbers[2]);
}

// Tightens the size notation and keeps the rest of the text: "2560 x 1600" becomes "2560×1600".
QString sized(const QString& text)
{
    QString s = text;
    return s.replace(QStringLiteral(" x "), QStringLiteral("×"));
}

} // namespace

HardwareInfo HardwareInfo::build(const Sources& in)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(in.profilerOutput, &error);
    // Output that is empty, malformed or not an object becomes an empty report. Every lookup then
    // finds nothing, and the result still holds the processor and system sections, filled from the
    // fallbacks and the other sources.
    const QJsonObject report = error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
    const QList<QJsonObject> hardware = objects(report, "SPHardwareDataType");
    const QJsonObject hw = hardware.isEmpty() ? QJsonObject() : hardware.first();

    HardwareInfo info;
    Section processor{L("处理器与内存"), QStringLiteral("cpu"), {}};
    processor.rows.append({L("芯片"), text(hw, "chip_type").value_or(L("未知"))});
    // This row has no fallback: without a core count in the report it is left out, unlike the chip
    // and memory rows around it.
    if (const auto processors = text(hw, "number_processors"))
        processor.rows.append({L("CPU 核心"), cores(*processors)});
    processor.rows.append({L("内存"), text(hw, "physical_memory").value_or(ByteCount::memory(in.physicalMemory))});
    info.sections.append(processor);

    // The texts of the repeated rows, looked up once for the whole report.
    const QString gpuKey = L("显卡"), displayKey = L("显示器"), connected = L("已连接"), diskKey = L("磁盘");
    const QString gpuCores = L("（{0} 核 GPU）"), looksLike = L("（显示为 {0}）"), freeOf = L("可用 {0} / 共 {1}");
    const QString health = L(" · 健康状态：{0}"), good = L("良好");
    using Localization::fill;

    Section graphics{L("显卡与显示器"), QStringLiteral("display"), {}};
    for (const QJsonObject& gpu : objects(report, "SPDisplaysDataType")) {
        QString name = text(gpu, "sppci_model").value_or(text(gpu, "_name").value_or(gpuKey));
        // The count is read as a string; a JSON number here would count as missing and add no
        // suffix. The local `cores` hides the function of that name within this statement.
        if (const auto cores = text(gpu, "sppci_cores"))
            name += fill(gpuCores, {*cores});
        graphics.rows.append({gpuKey, name});
        for (const QJsonObject& screen : objects(gpu, "spdisplays_ndrvs")) {
            const QString pixels = sized(text(screen, "_spdisplays_pixels").value_or(QString()));
            const QString resolution = sized(text(screen, "_spdisplays_resolution").value_or(QString()));
            QString value = pixels;
            // With pixels "2560 x 1600" and resolution "1280 x 800" the value is "2560×1600（显示为
            // 1280×800）". A resolution without pixels stands alone, and a screen that reports
            // neither is merely listed as connected.
            if (!resolution.isEmpty())
                value += pixels.isEmpty() ? resolution : fill(looksLike, {resolution});
            if (value.isEmpty())
                value = connected;
            graphics.rows.append({text(screen, "_name").value_or(displayKey), value});
        }
    }
    if (!graphics.rows.isEmpty())
        info.sections.append(graphics);

    Section storage{L("存储"), QStringLiteral("internaldrive"), {}};
    for (const QJsonObject& volume : objects(report, "SPStorageDataType")) {
        const QJsonValue driveValue = volume.value(QLatin1String("physical_drive"));
        // A volume without drive details is still listed; it just lacks the device name and the
        // health note.
        const QJsonObject drive = driveValue.isObject() ? driveValue.toObject() : QJsonObject();
        // Mounted disk images are not storage of the machine, and on macOS the data volume shares
        // its container's space with the system volume, so listing both would show one disk twice.
        // A missing optional compares unequal to the literal, so volumes lacking these members
        // stay in.
        if (text(drive, "protocol") == u"Disk Image" || text(volume, "mount_point") == u"/System/Volumes/Data")
            continue;
        QString value = fill(
            freeOf,
            {ByteCount::file(bytes(volume, "free_space_in_bytes")), ByteCount::file(bytes(volume, "size_in_bytes"))});
        if (const auto device = text(drive, "device_name"))
            value += QStringLiteral(" · ") + *device;
        // "Verified" is translated; any other status is shown exactly as reported, so a failing
        // state is not hidden.
        if (const auto smart = text(drive, "smart_status"))
            value += fill(health, {*smart == u"Verified" ? good : *smart});
        storage.rows.append({text(volume, "_name").value_or(diskKey), value});
    }
    if (!storage.rows.isEmpty())
        info.sections.append(storage);

    Section system{L("系统"), QStringLiteral("apple.logo"), {}};
    system.rows.append({in.systemName,
                        L("{0}（{1}）", QStringLiteral("%1.%2.%3").arg(in.major).arg(in.minor).arg(in.patch),
                          in.buildVersion.trimmed())});
    system.rows.append({L("型号标识"), text(hw, "machine_model").value_or(L("未知"))});
    system.rows.append({L("已开机"), uptimeText(in.uptime)});
    info.sections.append(system);

    info.model = text(hw, "machine_name").value_or(QStringLiteral("Mac"));
    return info;
}

QString HardwareInfo::uptimeText(double seconds)
{
    // NaN, infinite, zero, negative and huge values all count as 0. The limit of 9.2e18 lies just
    // below the qint64 maximum, which keeps the cast defined.
    const qint64 s = std::isfinite(seconds) && seconds > 0 && seconds < 9.2e18 ? qint64(seconds) : 0;
    // Units are cut off, not rounded: 93784 seconds give 1 day 2 hours, and 5000 seconds give 1
    // hour 23 minutes. From exactly 86400 seconds on, minutes are no longer shown.
    if (s >= 86400)
        return L("{0} 天 {1} 小时", s / 86400, (s % 86400) / 3600);
    return L("{0} 小时 {1} 分钟", s / 3600, (s % 3600) / 60);
}

double HardwareInfo::systemUptime()
{
    const QByteArray text = ProcFiles::read(QStringLiteral("/proc/uptime"), 256).value_or(QByteArray());
    bool ok = false;
    // The file holds two numbers separated by a space, and the first is the time since boot. An
    // unreadable file leaves an empty text, which fails to parse and yields 0.
    const double seconds = text.split(' ').value(0).trimmed().toDouble(&ok);
    return ok ? seconds : 0;
}

HardwareInfo HardwareInfo::load()
{
    Sources in;
    in.profilerOutput = FS::run(QStringLiteral("/usr/sbin/system_profiler"),
                                {QStringLiteral("SPHardwareDataType"), QStringLiteral("SPDisplaysDataType"),
                                 QStringLiteral("SPStorageDataType"), QStringLiteral("-json")})
                            .toUtf8();
    in.buildVersion = FS::run(QStringLiteral("/usr/bin/sw_vers"), {QStringLiteral("-buildVersion")});
    const HostInfo::Version version = HostInfo::systemVersion();
    in.major = version.major;
    in.minor = version.minor;
    in.patch = version.patch;
    // The row is named after the system it describes, as the original names its own.
    in.systemName = HostInfo::osRelease(QStringLiteral("NAME"));
    if (in.systemName.isEmpty())
        in.systemName = QStringLiteral("Linux");
    // Read on each load, although build() uses it only when the report has no "physical_memory"
    // text.
    in.physicalMemory = HostInfo::physicalMemory();
    in.uptime = systemUptime();
    return build(in);
}
