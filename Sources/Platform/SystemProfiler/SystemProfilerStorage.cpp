#include "SystemProfiler.h"

#include "ProcFiles.h"
#include "Roots.h"
#include "VolumeSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>

#include <sys/statvfs.h>

namespace SystemProfiler {

namespace {

// A field of the mount table, with the octal escapes the kernel writes for
// spaces, tabs, line breaks and backslashes decoded.
QString unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QString::fromUtf8(out);
}

bool exists(const QString& logicalPath)
{
    return QFileInfo::exists(Roots::system(logicalPath));
}

// The whole disk a block device belongs to: itself when it is one, else the name
// without its partition number ("sda1" → "sda", "nvme0n1p2" → "nvme0n1").
QString diskOf(const QString& device)
{
    if (exists(QStringLiteral("/sys/block/") + device))
        return device;
    QString disk = device;
    while (!disk.isEmpty() && disk.back().isDigit())
        disk.chop(1);
    if (disk.size() > 1 && disk.back() == u'p' && disk[disk.size() - 2].isDigit())
        disk.chop(1);
    return disk.isEmpty() ? device : disk;
}

// How the disk is attached, in the tool's words where it has one: a loop device
// is a mounted disk image.
QString protocolOf(const QString& disk)
{
    if (disk.startsWith(QLatin1String("loop")))
        return QStringLiteral("Disk Image");
    if (disk.startsWith(QLatin1String("nvme")))
        return QStringLiteral("PCI-Express");
    if (disk.startsWith(QLatin1String("mmcblk")))
        return QStringLiteral("Secure Digital");
    if (disk.startsWith(QLatin1String("vd")))
        return QStringLiteral("Virtio");
    if (disk.startsWith(QLatin1String("sd"))) {
        const QString device = QFileInfo(Roots::system(QStringLiteral("/sys/block/") + disk)).canonicalFilePath();
        return device.contains(QLatin1String("/usb")) ? QStringLiteral("USB") : QStringLiteral("SATA");
    }
    return {};
}

QString text(const QString& logicalPath)
{
    QByteArray bytes = ProcFiles::read(logicalPath, 4096).value_or(QByteArray());
    return QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).simplified();
}

// The file system's label, from the links udev keeps under /dev/disk/by-label
// (their names escape spaces as "\x20").
QString labelOf(const QString& device)
{
    const QString folder = Roots::system(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(link.symLinkTarget()).fileName() != device)
            continue;
        QString label = link.fileName();
        label.replace(QLatin1String("\\x20"), QLatin1String(" "));
        return label;
    }
    return {};
}

} // namespace

QJsonArray storage()
{
    const QByteArray table = ProcFiles::read(QStringLiteral("/proc/self/mounts"), 4 << 20).value_or(QByteArray());
    QJsonArray volumes;
    QSet<QString> seen;
    for (const QByteArray& row : table.split('\n')) {
        const QList<QByteArray> fields = row.split(' ');
        if (fields.size() < 4 || !fields[0].startsWith("/dev/"))
            continue;
        const QString source = unescape(fields[0]);
        const QString mountPoint = unescape(fields[1]);
        // A device mounted twice (bind mounts, subvolumes) is one volume.
        if (seen.contains(source))
            continue;
        seen.insert(source);

        struct statvfs fs {};
        if (statvfs(Roots::system(mountPoint).toLocal8Bit().constData(), &fs) != 0)
            continue;
        const QString canonical = QFileInfo(Roots::system(source)).canonicalFilePath();
        const QString device = QFileInfo(canonical.isEmpty() ? source : canonical).fileName();
        const QString disk = diskOf(device);

        QJsonObject drive;
        QString model = text(QStringLiteral("/sys/block/%1/device/model").arg(disk));
        if (model.isEmpty())
            model = text(QStringLiteral("/sys/block/%1/dm/name").arg(disk));
        if (!model.isEmpty())
            drive.insert(QStringLiteral("device_name"), model);
        const QString protocol = protocolOf(disk);
        if (!protocol.isEmpty())
            drive.insert(QStringLiteral("protocol"), protocol);
        const auto removable = ProcFiles::number(QStringLiteral("/sys/block/%1/removable").arg(disk));
        drive.insert(QStringLiteral("is_internal_disk"),
                     removable.value_or(0) == 0 && protocol != u"USB" ? QStringLiteral("yes") : QStringLiteral("no"));

        QJsonObject volume;
        const QString label = labelOf(device);
        volume.insert(QStringLiteral("_name"), label.isEmpty() ? mountPoint : label);
        volume.insert(QStringLiteral("bsd_name"), device);
        volume.insert(QStringLiteral("file_system"), QString::fromUtf8(fields[2]));
        volume.insert(QStringLiteral("mount_point"), mountPoint);
        const VolumeSpace::Space space = VolumeSpace::fromFigures({fs.f_blocks, fs.f_bfree, fs.f_bavail, fs.f_frsize});
        volume.insert(QStringLiteral("size_in_bytes"), double(space.total));
        volume.insert(QStringLiteral("free_space_in_bytes"), double(space.available));
        volume.insert(QStringLiteral("writable"),
                      fields[3].split(',').contains("ro") ? QStringLiteral("no") : QStringLiteral("yes"));
        volume.insert(QStringLiteral("physical_drive"), drive);
        volumes.append(volume);
    }
    return volumes;
}

} // namespace SystemProfiler
