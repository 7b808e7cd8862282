#pragma once

#include <QHash>
#include <QList>

#include <optional>

// One process of the current user.
struct ProcessInfo {
    qint32 pid = 0;
    // The process responsible for this one (itself for a top-level process).
    qint32 responsible = 0;
    // Resident memory not shared with other processes, in bytes.
    quint64 footprint = 0;
};

// Who holds a process id: the owner's numeric user id, and when the process
// started (clock ticks after boot), which tells it apart from a later process
// that reuses the id.
struct ProcessIdentity {
    qint32 pid = 0;
    quint32 uid = 0;
    quint64 start = 0;
    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// The process table, read from /proc through the system root.
namespace ProcessTable {

// The current user's processes (as the platform only lets a program read its own
// user's figures), by process id, each with its footprint and the process
// responsible for it: the topmost ancestor of the same user in the same control
// group, which for a desktop application's helpers is the application itself.
QList<ProcessInfo> read();

// The identity of every process of every user, by process id.
QHash<qint32, ProcessIdentity> identities();
// One process's identity as it is now; absent when no process holds the id.
std::optional<ProcessIdentity> identity(qint32 pid);

} // namespace ProcessTable
