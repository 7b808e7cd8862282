#include "FileInfo.h"

#include "PathBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>

namespace {

QDateTime fromTimestamp(const struct statx_timestamp& t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

// Bundle extensions that make a directory a package.
constexpr std::array packageExtensions{
    "app",        "appex", "bundle",        "component", "docset",     "dsym",        "framework", "kext",
    "mdimporter", "mpkg",  "photoslibrary", "pkg",       "playground", "plugin",      "prefpane",  "qlgenerator",
    "rtfd",       "saver", "wdgt",          "xcarchive", "xcodeproj",  "xcworkspace", "xpc",
};

} // namespace

FileInfo FileInfo::read(const QString& path, bool followLinks)
{
    FileInfo info;
    struct statx sx {};
    const QByteArray native = PathBytes::encode(path);
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, native.constData(), flags,
              STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_BTIME,
              &sx)
        != 0)
        return info;
    info.ok = true;
    info.isDir = S_ISDIR(sx.stx_mode);
    info.isFile = S_ISREG(sx.stx_mode);
    info.isSymlink = S_ISLNK(sx.stx_mode);
    info.size = qint64(sx.stx_size);
    info.allocated = qint64(sx.stx_blocks) * 512;
    info.modified = fromTimestamp(sx.stx_mtime);
    if (sx.stx_mask & STATX_BTIME)
        info.birth = fromTimestamp(sx.stx_btime);
    info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    info.inode = sx.stx_ino;
    info.mode = sx.stx_mode;
    info.uid = sx.stx_uid;
    return info;
}

bool FileInfo::hasPackageExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash + 1)
        return false;
    const QString ext = path.mid(dot + 1).toLower();
    for (const char* e : packageExtensions)
        if (ext == QLatin1String(e))
            return true;
    return false;
}
