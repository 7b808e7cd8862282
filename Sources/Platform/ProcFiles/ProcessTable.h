#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// One process of the current user.
struct ProcessInfo {
    qint32 pid = 0;
    // The process responsible for this one (itself for a top-level process).
    qint32 responsible = 0;
    // Resident memory not shared with other processes, in bytes.
    quint64 footprint = 0;
    // The kernel's name of the command; empty when unknown.
    QString name{};
    // Where its executable lies; empty for kernel threads and when unreadable.
    QString executable{};
    // When it started, in clock ticks after boot: with the id, what tells it apart
    // from a later process that reuses the id (ProcessIdentity::start).
    quint64 start = 0;
    // Its parent's id; 0 when it has none.
    qint32 parent = 0;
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
// group, which for a desktop application's helpers is the application itself
// where each application runs in a group of its own.
QList<ProcessInfo> read();

// The same, for a caller that reads the table every few seconds. What a process
// keeps for its life (its name, executable, parent, control group, whether it is a
// kernel thread) is read when it is first seen, on every reading during its first
// `youngSeconds` (it may still exec or be moved to a group of its own), then once
// every `recheckSeconds`, and at once when its parent has gone; only its memory is
// read on every reading, and a kernel thread's not at all (it has none).
// A process is told apart from a later one of the same id by the inode of its /proc
// folder, which the listing gives without a stat. Any thread: readings take turns.
class Reader {
public:
    static constexpr double youngSeconds = 10;
    static constexpr double recheckSeconds = 30;
    // Seconds since the machine started, as the kernel counts a process's start;
    // tests pass their own.
    using Clock = std::function<double()>;

    explicit Reader(Clock clock = {});
    QList<ProcessInfo> read();

    // The program's one reader for the callers that read the table every few
    // seconds (the live monitor, the processes page), so what a process keeps for
    // its life is read once for all of them. It starts afresh when the system root
    // moved (a test's fixture).
    static Reader& shared();

private:
    struct Row {
        qint32 pid = 0;
        quint64 folder = 0; // identity of the /proc folder: its inode
        qint32 ppid = 0;
        bool kernel = false;
        bool foreign = false; // another user's: not listed, asked again at the recheck
        bool details = false; // name, parent and executable are read
        bool cgroupRead = false;
        double started = 0;
        quint64 startTicks = 0;
        double checked = 0;
        quint64 footprint = 0;
        quint64 reading = 0; // the last reading that saw it
        QByteArray cgroup;
        QString name;
        QString executable;
    };
    void readDetails(int procFd, Row& row, double now);
    bool readFootprint(int procFd, Row& row);
    const QByteArray& cgroupOf(int procFd, Row& row);
    const char* relative(qint32 pid, const char* file);

    QMutex m_lock;
    Clock m_clock;
    QString m_proc; // the /proc folder the rows were read from
    quint64 m_reading = 0;
    QHash<qint32, Row> m_rows;
    char m_relative[32];
};

// The identity of every process of every user, by process id.
QHash<qint32, ProcessIdentity> identities();
// One process's identity as it is now; absent when no process holds the id.
std::optional<ProcessIdentity> identity(qint32 pid);

} // namespace ProcessTable
