#include "HidDeviceInfo.h"

#include "HidReportDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// sysfs attribute files are at most a page; anything longer is not what we expect.
constexpr qint64 maxAttributeSize = 4096;
// How far above a folder its device, and above a device its parent, may be.
constexpr int maxClimb = 4;

QByteArray readBounded(const QString& path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.read(limit + 1);
    return bytes.size() > limit ? QByteArray() : bytes;
}

// The subsystem of a sysfs device folder: the last component of its "subsystem" link.
QString subsystemOf(const QString& dir)
{
    const QString target = QFileInfo(dir + QStringLiteral("/subsystem")).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

// The nearest folder at or above `dir` that is a device (has a subsystem), within a
// few levels; also gives its subsystem.
std::optional<std::pair<QString, QString>> deviceAtOrAbove(QString dir)
{
    for (int i = 0; i <= maxClimb && dir.size() > 1; ++i) {
        const QString subsystem = subsystemOf(dir);
        if (!subsystem.isEmpty())
            return std::pair{dir, subsystem};
        dir = QFileInfo(dir).path();
    }
    return std::nullopt;
}

QString ueventValue(const QByteArray& uevent, QByteArrayView key)
{
    for (const QByteArray& line : uevent.split('\n')) {
        if (line.startsWith(key) && line.size() > key.size() && line[key.size()] == '=')
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// "0003:0000046D:0000C52B" → bus, vendor, product.
bool parseHidId(const QString& text, quint16& bus, quint16& vendor, quint16& product)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return false;
    bool ok[3] = {};
    const uint b = parts[0].toUInt(&ok[0], 16);
    const uint v = parts[1].toUInt(&ok[1], 16);
    const uint p = parts[2].toUInt(&ok[2], 16);
    if (!ok[0] || !ok[1] || !ok[2] || b > 0xFFFF || v > 0xFFFF || p > 0xFFFF)
        return false;
    bus = quint16(b);
    vendor = quint16(v);
    product = quint16(p);
    return true;
}

} // namespace

std::optional<HidDeviceInfo> HidDeviceInfo::fromSysfs(const QString& hidrawSysPath)
{
    const QString start = QFileInfo(hidrawSysPath).canonicalFilePath();
    if (start.isEmpty())
        return std::nullopt;
    // The node itself is a device of the "hidraw" class; the HID device is above it.
    auto hid = deviceAtOrAbove(QFileInfo(start).path());
    for (int i = 0; hid && hid->second != QLatin1String("hid") && i < maxClimb; ++i)
        hid = deviceAtOrAbove(QFileInfo(hid->first).path());
    if (!hid || hid->second != QLatin1String("hid"))
        return std::nullopt;

    HidDeviceInfo info;
    const QByteArray uevent = readBounded(hid->first + QStringLiteral("/uevent"), maxAttributeSize);
    parseHidId(ueventValue(uevent, "HID_ID"), info.bus, info.vendor, info.product);
    info.name = ueventValue(uevent, "HID_NAME");
    info.reportDescriptor =
        readBounded(hid->first + QStringLiteral("/report_descriptor"), HidReportDescriptor::maxSize);
    if (const auto parent = deviceAtOrAbove(QFileInfo(hid->first).path())) {
        info.parentSubsystem = parent->second;
        info.parentType =
            ueventValue(readBounded(parent->first + QStringLiteral("/uevent"), maxAttributeSize), "DEVTYPE");
    }
    return info;
}
