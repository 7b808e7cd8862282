#include "FS.h"

#include "DirWalker.h"
#include "FileInfo.h"
#include "Localization.h"
#include "Roots.h"
#include "Workers.h"

#include <QDir>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace FS {

QString home()
{
    return Roots::home();
}

namespace {

// A folder on a kernel pseudo file system (/proc, /sys, …): no files on a disk, so
// it is never walked, even when it is the folder asked about.
bool isPseudo(const QString& path)
{
    struct statfs fs {};
    return statfs(path.toLocal8Bit().constData(), &fs) == 0 && DirWalker::isPseudoType(static_cast<unsigned long>(fs.f_type));
}

// Sum of the allocated bytes of every file in a tree, links and folders not counted.
qint64 sumTree(const QString& path)
{
    if (isPseudo(path))
        return 0;
    qint64 total = 0;
    DirWalker::walk(path, [&total](const DirWalker::Entry& e) {
        const unsigned char type = e.type();
        if (type == DT_DIR || type == DT_LNK)
            return DirWalker::Action::Continue;
        if (const struct stat* s = e.stat())
            total += qint64(s->st_blocks) * 512;
        return DirWalker::Action::Continue;
    });
    return total;
}

} // namespace

qint64 size(const QString& path)
{
    struct stat st {};
    if (lstat(path.toLocal8Bit().constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return 0;
    if (!S_ISDIR(st.st_mode))
        return qint64(st.st_blocks) * 512;
    if (isPseudo(path))
        return 0;

    // The files of the top level are summed here; its sub-folders are shared out
    // among a few threads, since a sum does not depend on the order of the walk.
    std::atomic<qint64> total = 0;
    QStringList subfolders;
    DirWalker::walk(path, [&](const DirWalker::Entry& e) {
        const unsigned char type = e.type();
        if (type == DT_DIR)
            subfolders.append(e.qpath());
        else if (type != DT_LNK)
            if (const struct stat* s = e.stat())
                total += qint64(s->st_blocks) * 512;
        return DirWalker::Action::SkipChildren;
    }, 1);

    // Helpers come from the process-wide budget, so callers that already size many
    // folders at once do not multiply the threads.
    std::atomic<qsizetype> next = 0;
    Workers::run(int(subfolders.size() - 1), [&] {
        for (qsizetype i; (i = next++) < subfolders.size();)
            total += sumTree(subfolders[i]);
    });
    return total;
}

bool exists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && lstat(path.toLocal8Bit().constData(), &st) == 0;
}

bool isPlainDir(const QString& path)
{
    const FileInfo info = FileInfo::read(path);
    return info.ok && info.isDir && !info.isPackage(path);
}

QString tilde(const QString& path)
{
    const QString h = home();
    if (path == h)
        return QStringLiteral("~");
    if (path.startsWith(h) && h != QLatin1String("/") && path.at(h.size()) == u'/')
        return u'~' + path.mid(h.size());
    return path;
}

std::optional<QDateTime> modDate(const QString& path)
{
    const FileInfo info = FileInfo::read(path);
    return info.ok ? info.modified : std::nullopt;
}

std::optional<QDateTime> creationDate(const QString& path)
{
    const FileInfo info = FileInfo::read(path);
    return info.ok ? info.birth : std::nullopt;
}

namespace {

QMutex listableMutex;
std::function<bool(const QString&)> listableTest;

} // namespace

// Listing needs read and search rights on the folder and on the way to it.
bool listable(const QString& path)
{
    {
        QMutexLocker lock(&listableMutex);
        if (listableTest)
            return listableTest(path);
    }
    return faccessat(AT_FDCWD, path.toLocal8Bit().constData(), R_OK | X_OK, AT_EACCESS) == 0
        || (errno != EACCES && errno != EPERM);
}

QStringList protectedLocations()
{
    // Other applications' data containers (the uninstaller's leftovers, the mail
    // attachments of the junk scan) and the device backups.
    const QString library = home() + QStringLiteral("/Library/");
    return {library + QStringLiteral("Containers"), library + QStringLiteral("Group Containers"),
            library + QStringLiteral("Application Support/MobileSync")};
}

bool hasFullDiskAccess()
{
    const QStringList locations = protectedLocations();
    return std::all_of(locations.begin(), locations.end(), [](const QString& path) {
        struct stat st {};
        if (lstat(path.toLocal8Bit().constData(), &st) != 0)
            return errno != EACCES && errno != EPERM;
        return listable(path);
    });
}

void setListableTest(std::function<bool(const QString& path)> test)
{
    QMutexLocker lock(&listableMutex);
    listableTest = std::move(test);
}

QString uninstallTarget(const QString& appPath)
{
    const qsizetype slash = appPath.lastIndexOf(u'/');
    if (slash <= 0)
        return appPath;
    const QString parent = appPath.left(slash);
    const QString name = appPath.mid(slash + 1);
    const QString parentName = parent.mid(parent.lastIndexOf(u'/') + 1);
    if (parentName.size() <= 10 || !parentName.endsWith(QLatin1String(".localized")))
        return appPath;
    QStringList entries = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(QStringLiteral(".localized"));
    entries.removeAll(QStringLiteral(".DS_Store"));
    return entries.size() == 1 && entries.first() == name ? parent : appPath;
}

Error Error::fromErrno(int err)
{
    Error e;
    e.posixCode = err;
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        e.code = 513;
        break;
    case ENOENT:
        e.code = 4;
        break;
    default:
        e.code = 512;
        break;
    }
    switch (err) {
    case ENOENT: e.description = L("文件不存在"); break;
    case EACCES: e.description = L("权限不足"); break;
    case EPERM: e.description = L("不允许的操作"); break;
    case EEXIST: e.description = L("文件已存在"); break;
    case ENOSPC: e.description = L("磁盘空间不足"); break;
    case EROFS: e.description = L("只读文件系统"); break;
    case EBUSY: e.description = L("文件正在使用"); break;
    case ENOTSUP: e.description = L("所在的卷没有可用的废纸篓"); break;
    default: e.description = QString::fromLocal8Bit(strerror(err)); break;
    }
    return e;
}

QString describe(const Error& error, const QString& path)
{
    const bool permission = error.code == 513 || error.code == 257 || error.posixCode == EACCES || error.posixCode == EPERM;
    QString reason;
    if (!permission) {
        reason = error.description;
    } else {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
        const bool writable = access(parent.toLocal8Bit().constData(), W_OK) == 0
            && access(path.toLocal8Bit().constData(), W_OK) == 0;
        if (!writable)
            reason = L("属于管理员（root），需在访达中删除并输入管理员密码");
        else if (path.contains(QLatin1String("/Library/Containers/")) || path.contains(QLatin1String("/Library/Group Containers/")))
            reason = L("没有权限（其他应用的数据容器，需要开启“完全磁盘访问权限”并重新打开本应用）");
        else
            reason = L("没有权限（需要开启“完全磁盘访问权限”并重新打开本应用）");
    }
    return L("{0}：{1}", tilde(path), reason);
}

} // namespace FS
