#include "ProcessStatus.h"

#include "DirWalker.h"
#include "ProcFiles.h"
#include "Roots.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <limits.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace ProcessStatus {

namespace {

enum class Column { pid, uid, user, cpu, rss, comm };

struct Keyword {
    const char* name;
    Column column;
    const char* header;
};

constexpr Keyword keywords[] = {
    {"pid", Column::pid, "PID"},    {"uid", Column::uid, "UID"},   {"user", Column::user, "USER"},
    {"%cpu", Column::cpu, "%CPU"},  {"pcpu", Column::cpu, "%CPU"}, {"rss", Column::rss, "RSS"},
    {"comm", Column::comm, "COMM"},
};

struct Field {
    Column column;
    QByteArray header;
};

struct Request {
    bool allUsers = false;
    bool withoutTerminal = false;
    bool bareNames = false;
    QList<Field> fields;

    bool wants(Column c) const
    {
        return std::any_of(fields.begin(), fields.end(), [c](const Field& f) { return f.column == c; });
    }
};

const QByteArray usage = "usage: ps [-aAcx] -o fmt\n";

// Adds the columns of one "-o" list; the refusal when a keyword is unknown.
QByteArray addFields(const QString& list, Request& request)
{
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = equals < 0 ? item : item.left(equals);
        const auto* keyword = std::find_if(std::begin(keywords), std::end(keywords),
                                           [&name](const Keyword& k) { return name == QLatin1String(k.name); });
        if (keyword == std::end(keywords))
            return "ps: " + name.toUtf8() + ": keyword not found\n";
        request.fields.append(
            {keyword->column, equals < 0 ? QByteArray(keyword->header) : item.mid(equals + 1).toUtf8()});
    }
    return {};
}

// The refusal when the arguments are not the tool's; empty when they parse.
QByteArray parse(const QStringList& args, Request& request)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.size() < 2 || arg[0] != u'-')
            return "ps: illegal argument: " + arg.toUtf8() + '\n' + usage;
        for (qsizetype j = 1; j < arg.size(); ++j) {
            switch (arg[j].unicode()) {
            case 'a': request.allUsers = true; break;
            case 'x': request.withoutTerminal = true; break;
            case 'A': request.allUsers = request.withoutTerminal = true; break;
            case 'c': request.bareNames = true; break;
            case 'o': {
                QString list = arg.mid(j + 1);
                if (list.isEmpty()) {
                    if (++i >= args.size())
                        return "ps: option requires an argument -- o\n" + usage;
                    list = args[i];
                }
                if (QByteArray refused = addFields(list, request); !refused.isEmpty())
                    return refused;
                j = arg.size();
                break;
            }
            default: return "ps: illegal option -- " + QString(arg[j]).toUtf8() + '\n' + usage;
            }
        }
    }
    // The tool's default columns are not offered; every caller names its own.
    if (request.fields.isEmpty())
        return usage;
    return {};
}

struct Proc {
    qint32 pid = 0;
    uid_t uid = 0;
    quint64 ticks = 0; // user and system time, in clock ticks
    quint64 start = 0; // clock ticks after boot
    qint64 rssPages = 0;
    QByteArray comm;    // the kernel's command name
    QByteArray command; // what the comm column prints
    double cpu = 0;
    bool kernelThread = false;
};

// The kernel marks its own threads with this flag in the ninth field of stat.
constexpr quint64 kernelThreadFlag = 0x00200000;
// The kernel's thread that starts the others; its children are kernel threads too.
constexpr qint32 kthreadd = 2;

// The figures of a /proc/PID/stat line.
bool parseStat(const QByteArray& text, Proc& p, int& tty)
{
    const std::optional<ProcFiles::Stat> stat = ProcFiles::parseStat(text);
    if (!stat || stat->fields.size() < 22)
        return false;
    const QList<QByteArray>& f = stat->fields;
    p.comm = stat->comm;
    p.kernelThread = p.pid == kthreadd || f[1].toInt() == kthreadd || (f[6].toULongLong() & kernelThreadFlag);
    bool ok[5] = {};
    tty = f[4].toInt(&ok[0]);
    const quint64 utime = f[11].toULongLong(&ok[1]);
    const quint64 stime = f[12].toULongLong(&ok[2]);
    p.start = f[19].toULongLong(&ok[3]);
    p.rssPages = std::max<qint64>(0, f[21].toLongLong(&ok[4]));
    p.ticks = utime + stime;
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

// argv[0] from /proc/PID/cmdline; empty for a kernel thread or a zombie.
QByteArray firstArgument(int procFd, const std::string& pid, QByteArray& buffer)
{
    if (!ProcFiles::readAt(procFd, (pid + "/cmdline").c_str(), buffer))
        return {};
    const qsizetype end = buffer.indexOf('\0');
    return end < 0 ? buffer : buffer.left(end);
}

QByteArray executablePath(int procFd, const std::string& pid, const Proc& p, QByteArray& buffer)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(procFd, (pid + "/exe").c_str(), target, sizeof target);
    if (n > 0 && n < ssize_t(sizeof target)) {
        QByteArray path(target, n);
        // An executable replaced since the process started (an upgrade) still names it.
        static const QByteArray deleted = " (deleted)";
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        return path;
    }
    // Another user's executable link is closed to us; the arguments are not.
    const QByteArray argv0 = firstArgument(procFd, pid, buffer);
    return argv0.startsWith('/') ? argv0 : p.comm;
}

QByteArray bareName(int procFd, const std::string& pid, const Proc& p, QByteArray& buffer)
{
    const QByteArray argv0 = firstArgument(procFd, pid, buffer);
    const QByteArray base = argv0.mid(argv0.lastIndexOf('/') + 1);
    return base.isEmpty() ? p.comm : base;
}

// What stays the same for the life of a process, known by its id and start: its
// owner and the names its comm column prints. Kept between listings, so a listing
// every few seconds reads each process's stat line and nothing else.
struct Known {
    quint64 start = 0;
    uid_t uid = 0;
    std::optional<QByteArray> path; // the executable's path, once asked for
    std::optional<QByteArray> bare; // the bare command name, once asked for
};

QMutex knownMutex;
QHash<qint32, Known> known;
// The process table the kept processes come from (a test's fixture root or /proc).
QString knownTable;

QList<Proc> readProcesses(const Request& request)
{
    const uid_t me = ::getuid();
    const bool commWanted = request.wants(Column::comm);
    QList<Proc> list;
    QByteArray buffer;
    QByteArray args;
    std::string pid;
    const QString table = Roots::system(QStringLiteral("/proc"));
    QMutexLocker lock(&knownMutex);
    if (table != knownTable) {
        known.clear();
        knownTable = table;
    }
    QHash<qint32, Known> seen;
    seen.reserve(known.size());
    DirWalker::walk(
        table,
        [&](const DirWalker::Entry& e) {
            const std::string_view name = e.name();
            if (!ProcFiles::isProcessName(name))
                return DirWalker::Action::SkipChildren;
            Proc p;
            p.pid = QByteArray(name.data(), qsizetype(name.size())).toInt();
            pid.assign(name);
            int tty = 0;
            // Kernel threads are no programs: the tool this one answers for lists none.
            if (p.pid <= 0 || !ProcFiles::readAt(e.parentFd(), (pid + "/stat").c_str(), buffer)
                || !parseStat(buffer, p, tty) || p.kernelThread)
                return DirWalker::Action::SkipChildren;
            Known k;
            const auto before = known.constFind(p.pid);
            if (before != known.constEnd() && before->start == p.start) {
                k = *before;
            } else {
                const struct stat* st = e.stat();
                if (!st || !S_ISDIR(st->st_mode))
                    return DirWalker::Action::SkipChildren;
                k.start = p.start;
                k.uid = st->st_uid;
            }
            p.uid = k.uid;
            const bool listed = (request.allUsers || p.uid == me) && (request.withoutTerminal || tty != 0);
            if (listed && commWanted) {
                std::optional<QByteArray>& name = request.bareNames ? k.bare : k.path;
                if (!name)
                    name = request.bareNames ? bareName(e.parentFd(), pid, p, args)
                                             : executablePath(e.parentFd(), pid, p, args);
                p.command = *name;
            }
            seen.insert(p.pid, std::move(k));
            if (listed)
                list.append(std::move(p));
            return DirWalker::Action::SkipChildren;
        },
        1);
    // Processes gone since are forgotten.
    known = std::move(seen);
    std::sort(list.begin(), list.end(), [](const Proc& a, const Proc& b) { return a.pid < b.pid; });
    return list;
}

// Each caller's previous listing: when it was taken and the processor time of each
// process then, told apart from a later process of the same id by its start.
struct Baseline {
    struct Seen {
        quint64 start = 0;
        quint64 ticks = 0;
    };
    double uptime = 0;
    QHash<qint32, Seen> seen;
    quint64 lastUse = 0;
};

// Callers are few and fixed; the bound only keeps odd argument vectors from piling up.
constexpr qsizetype maxBaselines = 16;

QMutex baselineMutex;
QHash<QString, Baseline> baselines;
quint64 useCounter = 0;

std::optional<double> uptime()
{
    const auto text = ProcFiles::read(QStringLiteral("/proc/uptime"), 128);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double seconds = text->simplified().split(' ').value(0).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

void measureShares(QList<Proc>& list, const QString& caller)
{
    const double hz = double(std::max(1L, ::sysconf(_SC_CLK_TCK)));
    const std::optional<double> now = uptime();
    if (!now)
        return;
    QMutexLocker lock(&baselineMutex);
    const auto previous = baselines.constFind(caller);
    // Two listings within one tick of the clock measure nothing between them; the
    // older baseline is kept for the next one.
    const bool since = previous != baselines.constEnd() && *now > previous->uptime;
    Baseline next;
    next.uptime = *now;
    next.lastUse = ++useCounter;
    next.seen.reserve(list.size());
    for (Proc& p : list) {
        double share = 0;
        const auto seen = since ? previous->seen.constFind(p.pid) : QHash<qint32, Baseline::Seen>::const_iterator();
        if (since && seen != previous->seen.constEnd() && seen->start == p.start && p.ticks >= seen->ticks) {
            share = double(p.ticks - seen->ticks) / hz / (*now - previous->uptime) * 100;
        } else {
            const double life = *now - double(p.start) / hz;
            share = life > 0 ? double(p.ticks) / hz / life * 100 : 0;
        }
        p.cpu = std::isfinite(share) && share > 0 ? share : 0;
        next.seen.insert(p.pid, {p.start, p.ticks});
    }
    if (previous != baselines.constEnd() && !since)
        return;
    baselines.insert(caller, std::move(next));
    if (baselines.size() > maxBaselines) {
        auto oldest = std::min_element(baselines.begin(), baselines.end(),
                                       [](const Baseline& a, const Baseline& b) { return a.lastUse < b.lastUse; });
        baselines.erase(oldest);
    }
}

// Bytes a line-based reader could take for a line break or a column separator.
QByteArray printable(QByteArray text)
{
    for (char& c : text)
        if (uchar(c) < 0x20 || uchar(c) == 0x7f)
            c = '?';
    return text;
}

QByteArray userName(uid_t uid, QHash<uid_t, QByteArray>& cache)
{
    const auto found = cache.constFind(uid);
    if (found != cache.constEnd())
        return *found;
    QByteArray name;
    passwd entry{};
    passwd* result = nullptr;
    std::string buffer(1024, '\0');
    int rc = 0;
    while ((rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result)) == ERANGE && buffer.size() < 65536)
        buffer.resize(buffer.size() * 2);
    if (rc == 0 && result && result->pw_name)
        name = result->pw_name;
    // A name that would split the line into other columns is printed as its id.
    if (name.isEmpty()
        || std::any_of(name.begin(), name.end(), [](char c) { return uchar(c) <= 0x20 || uchar(c) == 0x7f; }))
        name = QByteArray::number(uid);
    cache.insert(uid, name);
    return name;
}

QByteArray format(const Request& request, const QList<Proc>& list)
{
    QHash<uid_t, QByteArray> users;
    const qint64 kibPerPage = std::max(1L, ::sysconf(_SC_PAGESIZE) / 1024);
    const qsizetype columns = request.fields.size();
    QList<QList<QByteArray>> rows;
    rows.reserve(list.size() + 1);
    const bool header =
        std::any_of(request.fields.begin(), request.fields.end(), [](const Field& f) { return !f.header.isEmpty(); });
    if (header) {
        QList<QByteArray> cells;
        for (const Field& f : request.fields)
            cells.append(printable(f.header));
        rows.append(cells);
    }
    for (const Proc& p : list) {
        QList<QByteArray> cells;
        cells.reserve(columns);
        for (const Field& f : request.fields) {
            switch (f.column) {
            case Column::pid: cells.append(QByteArray::number(p.pid)); break;
            case Column::uid: cells.append(QByteArray::number(p.uid)); break;
            case Column::user: cells.append(userName(p.uid, users)); break;
            case Column::cpu: cells.append(QByteArray::number(p.cpu, 'f', 1)); break;
            case Column::rss: cells.append(QByteArray::number(p.rssPages * kibPerPage)); break;
            case Column::comm: cells.append(printable(p.command)); break;
            }
        }
        rows.append(cells);
    }
    QList<qsizetype> widths(columns, 0);
    for (const auto& cells : std::as_const(rows))
        for (qsizetype c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    QByteArray out;
    for (const auto& cells : std::as_const(rows)) {
        for (qsizetype c = 0; c < columns; ++c) {
            const bool text = request.fields[c].column == Column::user || request.fields[c].column == Column::comm;
            const bool last = c == columns - 1;
            const QByteArray pad(widths[c] - cells[c].size(), ' ');
            if (c > 0)
                out += ' ';
            out += text ? cells[c] + (last ? QByteArray() : pad) : pad + cells[c];
        }
        out += '\n';
    }
    return out;
}

} // namespace

Process::Result run(const QStringList& args)
{
    Request request;
    if (QByteArray refused = parse(args, request); !refused.isEmpty())
        return Process::refusal(refused);
    Process::Result result;
    result.started = true;
    QList<Proc> list = readProcesses(request);
    if (request.wants(Column::cpu))
        measureShares(list, args.join(QChar(0x1f)));
    result.out = format(request, list);
    result.exitStatus = 0;
    return result;
}

void resetBaselines()
{
    {
        QMutexLocker lock(&baselineMutex);
        baselines.clear();
    }
    QMutexLocker lock(&knownMutex);
    known.clear();
}

} // namespace ProcessStatus
