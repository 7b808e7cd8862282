#include "ProcessTable.h"

#include "DirWalker.h"
#include "ProcFiles.h"
#include "Roots.h"

#include <QHash>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcessTable {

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

    DirWalker::walk(Roots::system(QStringLiteral("/proc")), [&](const DirWalker::Entry& e) {
        const std::string_view name = e.name();
        if (!ProcFiles::isProcessName(name))
            return DirWalker::Action::SkipChildren;
        const struct stat* st = e.stat();
        if (!st || !S_ISDIR(st->st_mode) || st->st_uid != me)
            return DirWalker::Action::SkipChildren;
        const qint32 pid = QByteArray(name.data(), qsizetype(name.size())).toInt();
        if (pid <= 0)
            return DirWalker::Action::SkipChildren;
        Info info;
        relative.assign(name).append("/statm");
        if (!ProcFiles::readAt(e.parentFd(), relative.c_str(), buffer))
            return DirWalker::Action::SkipChildren;
        const QList<QByteArray> statm = buffer.simplified().split(' ');
        const quint64 resident = statm.value(1).toULongLong();
        const quint64 shared = statm.value(2).toULongLong();
        info.footprint = (resident > shared ? resident - shared : 0) * page;
        relative.assign(name).append("/stat");
        if (ProcFiles::readAt(e.parentFd(), relative.c_str(), buffer)) {
            const int close = buffer.lastIndexOf(')');
            if (close > 0) {
                const QList<QByteArray> f = buffer.mid(close + 2).split(' ');
                info.ppid = f.value(1).toInt();
            }
        }
        relative.assign(name).append("/cgroup");
        if (ProcFiles::readAt(e.parentFd(), relative.c_str(), buffer))
            info.cgroup = buffer.trimmed();
        order.append(pid);
        infos.insert(pid, std::move(info));
        return DirWalker::Action::SkipChildren;
    }, 1);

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

} // namespace ProcessTable
