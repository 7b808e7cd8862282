#include "ProcessTable.h"

#include "DirWalker.h"
#include "ProcFiles.h"
#include "Roots.h"

#include <QHash>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcessTable {

namespace {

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
    struct Info {
        qint32 ppid = 0;
        QByteArray cgroup;
        quint64 footprint = 0;
    };
    const uid_t me = ::getuid();
    const quint64 page = quint64(::sysconf(_SC_PAGESIZE));
    QList<qint32> order;
    QHash<qint32, Info> infos;
    QByteArray buffer;
    buffer.reserve(4096);
    std::string relative;

    eachProcess([&](qint32 pid, uid_t owner, int procFd, const std::string& folder) {
        if (owner != me)
            return;
        Info info;
        relative.assign(folder).append("/statm");
        if (!ProcFiles::readAt(procFd, relative.c_str(), buffer))
            return;
        const QList<QByteArray> statm = buffer.simplified().split(' ');
        const quint64 resident = statm.value(1).toULongLong();
        const quint64 shared = statm.value(2).toULongLong();
        info.footprint = (resident > shared ? resident - shared : 0) * page;
        relative.assign(folder).append("/stat");
        if (ProcFiles::readAt(procFd, relative.c_str(), buffer))
            if (const auto stat = ProcFiles::parseStat(buffer))
                info.ppid = stat->fields.value(1).toInt();
        relative.assign(folder).append("/cgroup");
        if (ProcFiles::readAt(procFd, relative.c_str(), buffer))
            info.cgroup = buffer.trimmed();
        order.append(pid);
        infos.insert(pid, std::move(info));
    });

    std::sort(order.begin(), order.end());
    QList<ProcessInfo> result;
    result.reserve(order.size());
    const auto& known = infos;
    for (qint32 pid : order) {
        const Info info = known.value(pid);
        qint32 top = pid;
        for (int guard = 0; guard < 4096; ++guard) {
            const Info cur = known.value(top);
            const auto parent = known.constFind(cur.ppid);
            if (cur.ppid <= 1 || parent == known.constEnd() || parent->cgroup != cur.cgroup)
                break;
            top = cur.ppid;
        }
        result.append(ProcessInfo{pid, top, info.footprint});
    }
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
