#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace Admin {

// How unsafeWay() judges a path.
struct WayRules {
    bool mustExist = false;                // a missing part is no danger when the folders above it are sound
    bool file = false;                     // the path may end in a regular file rather than a folder
    uid_t owner = 0;                       // besides root, the one owner allowed
    QString trusted = QStringLiteral("/"); // a folder taken as sound: "/" or a test's system root
};

// Resolves `path` one component at a time, as the kernel does (from `trusted` when
// it lies below it, else from "/"), and checks every folder it passes, the path
// itself and every link it follows: each must belong to root (or the owner
// allowed) and be closed to group and others; a sticky folder open to all, such as
// /tmp, is not. Absent when all are, else the first place that is not.
std::optional<QString> unsafeWay(const QString& path, const WayRules& rules);

} // namespace Admin
