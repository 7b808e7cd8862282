#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/types.h>

// Replaces a file whole or not at all.
//
// The bytes go to a new file beside the target; every write must take its full
// count, the file is synced and its size checked before it is renamed over the
// target, and the folder is synced after. Any failure before the rename removes the
// new file and leaves the target as it was; the caller hears the errno. A full disk
// is such a failure: no step may report success with fewer bytes on disk than were
// given (QSaveFile does, for a write smaller than its buffer, and renames an empty
// file over the original).
//
// As QSaveFile did, a target that is a symbolic link is written through the link
// (a dotfile kept in a repository of the user's stays a link), and an existing
// target keeps its permission bits and a new one gets 0666 less the umask, unless
// the caller gives the bits.
namespace AtomicFile {

// Whether the folders above the file are created first (0777 less the umask).
enum class Folders { existing, make };

// 0 when the file now holds exactly `bytes`, else the errno of the step that failed.
// `mode` gives the permission bits of the file, new or not (0600 for a file private
// to the user).
int write(const QString& path, QByteArrayView bytes, Folders folders = Folders::existing,
          std::optional<mode_t> mode = std::nullopt);

// The errno as a line for the user, in the system's words.
QString reason(int error);

} // namespace AtomicFile
