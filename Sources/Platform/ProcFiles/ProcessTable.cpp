#include "ProcessTable.h"

#include "DirWalker.h"
#include "ProcFiles.h"
#include "Roots.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcessTable {

namespace {

// The kernel marks its own threads with this flag in the ninth field of stat;
// they have no executable and no memory of their own.
constexpr quint64 kernelThreadFlag = 0x00200000;

double secondsSinceBoot()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The next blank-separated field of text as an unsigned decimal number (0 when it
// is none, as the terminal group's -1); `at` ends after the field.
quint64 nextNumber(const char*& at, const char* end)
{
    while (at < end && *at == ' ')
        ++at;
    quint64 value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    at = next;
    while (at < end && *at != ' ')
        ++at;
    return error == std::errc() ? value : 0;
}

// A process's stat, statm and cgroup are made whole at the first read, so one read
// has all of them (a control-group list longer than the buffer is compared by its
// beginning).
ssize_t readSmall(int dirFd, const char* relative, char* buffer, size_t size)
{
    const int fd = ::openat(dirFd, relative, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t n = ::read(fd, buffer, size);
    ::close(fd);
    return n;
}

// Calls fn(pid, owner, procFd, folder) for every process folder of /proc, where
// `folder` is its name relative to /proc's descriptor `procFd`.
template <typename F>
void eachProcess(F fn)
{
    std::string folder;
    DirWalker::walk(
        Roots::system(QStringLiteral("/proc")),
        [&](const DirWalker::Entry& e) {
            const std::string_view name = e.name();
            if (ProcFiles::isProcessName(name)) {
                const struct stat* st = e.stat();
                const qint32 pid = QByteArray(name.data(), qsizetype(name.size())).toInt();
                folder.assign(name);
                if (st && S_ISDIR(st->st_mode) && pid > 0)
                    fn(pid, st->st_uid, e.parentFd(), folder);
            }
            return DirWalker::Action::SkipChildren;
        },
        1);
}

// The identity from a process folder's owner and its stat file.
std::optional<ProcessIdentity> identityFrom(qint32 pid, uid_t owner, const QByteArray& statText)
{
    const auto stat = ProcFiles::parseStat(statText);
    if (!stat || stat->fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 start = stat->fields[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ProcessIdentity{pid, quint32(owner), start};
}

} // namespace

QList<ProcessInfo> read()
{
    return Reader().read();
}

Reader::Reader(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(secondsSinceBoot))
{
}

// "<pid>/<file>" in the reader's buffer; the file names are short and fixed.
const char* Reader::relative(qint32 pid, const char* file)
{
    char* at = std::to_chars(m_relative, m_relative + 11, pid).ptr;
    *at++ = '/';
    std::strcpy(at, file);
    return m_relative;
}

void Reader::readDetails(int procFd, Row& row, double now)
{
    static const double ticksPerSecond = double(std::max(1L, ::sysconf(_SC_CLK_TCK)));
    row.details = true;
    row.checked = now;
    row.cgroupRead = false;
    row.cgroup.clear();
    char text[1024];
    const ssize_t n = readSmall(procFd, relative(row.pid, "stat"), text, sizeof text);
    const std::string_view stat(text, size_t(std::max<ssize_t>(n, 0)));
    // The name may hold any character, ")" included: it ends at the last one.
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        row.name = QString::fromUtf8(text + open + 1, qsizetype(close - open - 1));
        const char* at = text + close + 1;
        const char* end = text + stat.size();
        nextNumber(at, end); // the state letter
        row.ppid = qint32(nextNumber(at, end));
        for (int field = 5; field < 9; ++field) // group, session, terminal, its group
            nextNumber(at, end);
        row.kernel = nextNumber(at, end) & kernelThreadFlag;
        for (int field = 10; field < 22; ++field) // faults, times, priority, threads
            nextNumber(at, end);
        row.startTicks = nextNumber(at, end);
        row.started = double(row.startTicks) / ticksPerSecond;
    }
    row.executable.clear();
    if (row.kernel)
        return;
    char target[4096];
    const char* link = relative(row.pid, "exe");
    const ssize_t length = ::readlinkat(procFd, link, target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return;
    // A fixture's link may be relative; the kernel's never are.
    row.executable = target[0] == '/'
        ? QFile::decodeName(QByteArray(target, qsizetype(length)))
        : QFile::symLinkTarget(Roots::system(QStringLiteral("/proc/")) + QString::fromLatin1(link));
}

// False when the process has gone.
bool Reader::readFootprint(int procFd, Row& row)
{
    static const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    if (row.kernel) {
        row.footprint = 0;
        return true;
    }
    char text[256];
    const ssize_t n = readSmall(procFd, relative(row.pid, "statm"), text, sizeof text);
    if (n <= 0)
        return false;
    const char* at = text;
    const char* end = text + n;
    nextNumber(at, end); // total size
    const quint64 resident = nextNumber(at, end);
    const quint64 shared = nextNumber(at, end);
    row.footprint = (resident > shared ? resident - shared : 0) * page;
    return true;
}

const QByteArray& Reader::cgroupOf(int procFd, Row& row)
{
    if (!row.cgroupRead) {
        row.cgroupRead = true;
        char text[4096];
        const ssize_t n = readSmall(procFd, relative(row.pid, "cgroup"), text, sizeof text);
        row.cgroup = n > 0 ? QByteArray(text, qsizetype(n)).trimmed() : QByteArray();
    }
    return row.cgroup;
}

Reader& Reader::shared()
{
    static Reader* reader = new Reader();
    return *reader;
}

QList<ProcessInfo> Reader::read()
{
    QMutexLocker locker(&m_lock);
    const uid_t me = ::getuid();
    const double now = m_clock();
    ++m_reading;
    const QString proc = Roots::system(QStringLiteral("/proc"));
    if (proc != m_proc) {
        m_rows.clear();
        m_proc = proc;
    }
    DirWalker::walk(
        proc,
        [&](const DirWalker::Entry& e) {
            const std::string_view name = e.name();
            if (!ProcFiles::isProcessName(name))
                return DirWalker::Action::SkipChildren;
            qint32 pid = 0;
            const auto [next, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
            if (error != std::errc() || pid <= 0)
                return DirWalker::Action::SkipChildren;
            Row& row = m_rows[pid];
            // The listing gives the folder's inode, which a later process of the same id
            // never shares, so a known process costs no stat.
            if (row.pid != pid || row.folder != quint64(e.ino())) {
                row = Row{};
                row.pid = pid;
                row.folder = quint64(e.ino());
            }
            const bool young = !row.foreign && now - row.started < youngSeconds;
            const bool due =
                !row.details || (!row.kernel && (young || now - row.checked >= recheckSeconds || now < row.checked));
            if (due) {
                // Whose process it is may change with its program, so it is asked again too.
                const struct stat* st = e.stat();
                if (!st || !S_ISDIR(st->st_mode))
                    return DirWalker::Action::SkipChildren;
                row.foreign = st->st_uid != me;
                if (row.foreign) {
                    row.details = true;
                    row.checked = now;
                } else {
                    readDetails(e.parentFd(), row, now);
                }
            }
            if (row.foreign || readFootprint(e.parentFd(), row))
                row.reading = m_reading;
            return DirWalker::Action::SkipChildren;
        },
        1);
    m_rows.removeIf([this](const auto& it) { return it.value().reading != m_reading; });

    const int procFd = ::open(QFile::encodeName(proc).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QList<qint32> order;
    order.reserve(m_rows.size());
    for (Row& row : m_rows) {
        if (row.foreign)
            continue;
        order.append(row.pid);
        // A process whose parent has gone was handed to another one.
        if (row.ppid > 1 && row.checked != now && !m_rows.contains(row.ppid))
            readDetails(procFd, row, now);
    }
    std::sort(order.begin(), order.end());

    // Control groups are compared only along chains of parents, so they are read
    // only for processes whose parent is listed too.
    QList<ProcessInfo> result;
    result.reserve(order.size());
    for (qint32 pid : order) {
        const Row& row = m_rows[pid];
        Row* top = &m_rows[pid];
        for (int guard = 0; guard < 4096; ++guard) {
            const auto parent = m_rows.find(top->ppid);
            if (top->ppid <= 1 || parent == m_rows.end() || parent->foreign
                || cgroupOf(procFd, *parent) != cgroupOf(procFd, *top))
                break;
            top = &*parent;
        }
        result.append(ProcessInfo{pid, top->pid, row.footprint, row.name, row.executable, row.startTicks, row.ppid});
    }
    if (procFd >= 0)
        ::close(procFd);
    return result;
}

QHash<qint32, ProcessIdentity> identities()
{
    QHash<qint32, ProcessIdentity> table;
    QByteArray buffer;
    std::string relative;
    eachProcess([&](qint32 pid, uid_t owner, int procFd, const std::string& folder) {
        relative.assign(folder).append("/stat");
        if (ProcFiles::readAt(procFd, relative.c_str(), buffer))
            if (const auto id = identityFrom(pid, owner, buffer))
                table.insert(pid, *id);
    });
    return table;
}

std::optional<ProcessIdentity> identity(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString folder = Roots::system(QStringLiteral("/proc/") + QString::number(pid));
    const int fd = ::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray buffer;
    std::optional<ProcessIdentity> id;
    if (::fstat(fd, &st) == 0 && ProcFiles::readAt(fd, "stat", buffer))
        id = identityFrom(pid, st.st_uid, buffer);
    ::close(fd);
    return id;
}

} // namespace ProcessTable
