/*
 * Answers an encryption status query by tracing the home folder to its block device, then
 * searching that device and those beneath it in sysfs for a dm-crypt mapping. The device number
 * from stat is tried first; when sysfs has no entry for it, the mount table supplies the source
 * device. Whatever cannot be resolved or read counts as not encrypted.
 */
#include "FileVault.h"

#include "FolderList.h"
#include "Roots.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace FileVault {

namespace {

// Device stacks are shallow; the bound only stops a looping sysfs fixture.
constexpr int maxDepth = 16;

QByteArray readSmall(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(256).trimmed() : QByteArray();
}

bool encrypted(const QString& blockDevice, int depth, QSet<QString>& seen)
{
    // A device reached twice, say through two mappings on one disk, needs no second search: had
    // the first found a match, the whole search would have ended with true.
    if (depth > maxDepth || seen.contains(blockDevice))
        return false;
    seen.insert(blockDevice);
    if (readSmall(blockDevice + QStringLiteral("/dm/uuid")).startsWith("CRYPT-"))
        return true;
    for (const QString& lower : FolderList::names(blockDevice + QStringLiteral("/slaves"), false)) {
        if (!FolderList::isSafeName(lower))
            continue;
        if (encrypted(Roots::system(QStringLiteral("/sys/class/block/") + lower), depth + 1, seen))
            return true;
    }
    return false;
}

QString sysfsOf(dev_t device)
{
    return Roots::system(QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device)));
}

// A file system without a block device of its own (btrfs, overlays) names its
// source in the mount table; the deepest mount point holding the folder wins.
std::optional<QString> mountSource(const QString& folder)
{
    QFile f(Roots::system(QStringLiteral("/proc/self/mountinfo")));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString best, source;
    for (const QByteArray& line : f.read(1024 * 1024).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields before the lone dash varies, so the source is counted from
        // the dash: the type follows it, then the source.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QString point = QString::fromUtf8(fields[4]).replace(QStringLiteral("\\040"), QStringLiteral(" "));
        // The added slash keeps /home from claiming /homework. On equal length the later line
        // wins, as a later mount covers an earlier one at the same point.
        const bool holds = point == u'/' || folder == point || folder.startsWith(point + u'/');
        if (holds && point.size() >= best.size()) {
            best = point;
            source = QString::fromUtf8(fields[dash + 2]);
        }
    }
    if (!source.startsWith(QLatin1String("/dev/")))
        return std::nullopt;
    return source;
}

} // namespace

bool homeIsEncrypted()
{
    struct stat st {};
    if (stat(QFile::encodeName(Roots::home()).constData(), &st) != 0)
        return false;
    QSet<QString> seen;
    const QString own = sysfsOf(st.st_dev);
    if (QFile::exists(own))
        return encrypted(own, 0, seen);
    const auto source = mountSource(Roots::home());
    struct stat dev {};
    if (!source || stat(QFile::encodeName(Roots::system(*source)).constData(), &dev) != 0 || !S_ISBLK(dev.st_mode))
        return false;
    // st_rdev is the device the node stands for; st_dev would name the file system holding the
    // node.
    return encrypted(sysfsOf(dev.st_rdev), 0, seen);
}

Process::Result fdesetup(const QStringList& args)
{
    Process::Result r;
    r.started = true;
    if (args != QStringList{QStringLiteral("status")}) {
        r.exitStatus = 1;
        r.err = "Usage: fdesetup status\n";
        return r;
    }
    r.exitStatus = 0;
    r.out = homeIsEncrypted() ? "FileVault is On.\n" : "FileVault is Off.\n";
    return r;
}

} // namespace FileVault
