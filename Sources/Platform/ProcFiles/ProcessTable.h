#pragma once

#include <QList>

// One process of the current user.
struct ProcessInfo {
    qint32 pid = 0;
    // The process responsible for this one (itself for a top-level process).
    qint32 responsible = 0;
    // Resident memory not shared with other processes, in bytes.
    quint64 footprint = 0;
};

// The process table, read from /proc through the system root.
namespace ProcessTable {

// The current user's processes (as the platform only lets a program read its own
// user's figures), by process id, each with its footprint and the process
// responsible for it: the topmost ancestor of the same user in the same control
// group, which for a desktop application's helpers is the application itself.
QList<ProcessInfo> read();

} // namespace ProcessTable
