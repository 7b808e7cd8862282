#pragma once

#include <QString>

#include <optional>

// The space of the volume holding a path, counted as `df` counts it: the blocks
// the root reserve holds back are neither free for the user nor in use, so the
// total is what is used plus what the user can still write, and the share in use
// is used / (used + available). Any thread.
namespace VolumeSpace {

struct Space {
    qint64 available = 0; // bytes the user can still write
    qint64 total = 0;     // used + available
};

// The figures statvfs gives: blocks of `fragment` bytes in all, free, and free for
// an unprivileged user.
struct Figures {
    quint64 blocks = 0;
    quint64 free = 0;
    quint64 available = 0;
    quint64 fragment = 0;
};

Space fromFigures(const Figures& figures);
// Absent when the volume cannot be asked.
std::optional<Space> of(const QString& path);

} // namespace VolumeSpace
