#pragma once

#include "Process.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// The system's per-process network statistics tool, "/usr/bin/nettop", answered
// from the kernel's socket diagnostics (sock_diag over netlink). It takes the macOS
// tool's arguments for its logging mode and prints that mode's comma-separated
// format:
//
//   -P        one summary row per process (the only form answered)
//   -L N      N samples (N ≥ 1), printed as they are taken
//   -s S      whole seconds between samples, 1 to 60 (default 1)
//   -d        delta mode: from the second sample on, every figure is the change
//             since the previous sample; the first sample holds the totals
//   -J LIST   the columns, comma-separated: bytes_in, bytes_out
//   -x        exact numbers (the only kind printed here)
//
// A sample is a header line, "," and then each column followed by ",", and one
// line per process: its name, ".", its id, ",", and each figure followed by ",".
// A name's line breaks, control characters and commas are printed as "?", so a
// process cannot forge a line or a column by its name.
//
// What is counted: every TCP socket of this user, IPv4 and IPv6. bytes_in is what
// the socket received, bytes_out what its peer acknowledged (the kernel counts the
// opening handshake of a connection this side opened as one byte). UDP sockets
// carry no byte counters in the kernel's diagnostics, and other users' sockets
// cannot be tied to their processes without their rights, so neither is counted.
// A socket belongs to the process holding it open (/proc/PID/fd, through the
// system root); the lowest id wins when several share it. A socket that closed
// between two samples is missing from the later one.
//
// With Process::Options::onOut each sample is handed over as it is taken, as the
// tool's output arrives from a child. Any other argument is refused as the tool refuses it: a message on standard
// error, exit status 1 and no output. A run longer than the caller's time limit
// stops before the sample that would pass it and reports itself timed out.
namespace NetworkActivity {

// One TCP socket's counters. The cookie tells sockets apart for the whole uptime;
// the inode is what /proc/PID/fd names it by.
struct SocketBytes {
    quint64 cookie = 0;
    quint64 inode = 0;
    quint64 received = 0;
    quint64 acked = 0;
};

Process::Result run(const QStringList& args, const Process::Options& options = {});

// This user's TCP sockets as the kernel reports them now; absent when the kernel's
// socket diagnostics cannot be asked.
std::optional<QList<SocketBytes>> readSockets();

// The processes of this user holding the given sockets: socket inode → process id.
QHash<quint64, qint32> socketOwners(const QList<quint64>& inodes);

} // namespace NetworkActivity
