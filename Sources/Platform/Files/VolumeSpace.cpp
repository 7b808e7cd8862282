#include "VolumeSpace.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <sys/statvfs.h>

namespace VolumeSpace {

namespace {

qint64 bytes(quint64 count, quint64 size)
{
    constexpr quint64 most = quint64(std::numeric_limits<qint64>::max());
    if (size != 0 && count > most / size)
        return qint64(most);
    return qint64(count * size);
}

} // namespace

Space fromFigures(const Figures& f)
{
    // A file system may report more free blocks than it has; none is then in use.
    const quint64 used = f.blocks - std::min(f.free, f.blocks);
    const quint64 available = std::min(f.available, f.blocks);
    Space s;
    s.available = bytes(available, f.fragment);
    s.total = bytes(used + available, f.fragment);
    return s;
}

std::optional<Space> of(const QString& path)
{
    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(path).constData(), &vfs) != 0)
        return std::nullopt;
    return fromFigures({vfs.f_blocks, vfs.f_bfree, vfs.f_bavail, vfs.f_frsize});
}

} // namespace VolumeSpace
