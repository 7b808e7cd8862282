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
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FS {

QString home()
{
    return Roots::home();
}

namespace {

// The sum over one tree, shared out among threads. Folders still to be listed wait
// on one stack shared by the caller and the helpers it takes while more folders wait
// than threads run and the budget has one free, so a tree whose weight sits in one
// deep branch is shared out as well as a broad one; a helper leaves, giving its
// thread back, as soon as nothing waits. A waiting folder is its parent and its
// name: the parent stays open until the last of its sub-folders has been opened
// relative to it, so no path is built or looked up again, and the walk keeps about
// one folder open per level and thread.
class TreeSum : public std::enable_shared_from_this<TreeSum> {
public:
    // Takes over the root's descriptor.
    TreeSum(int root, dev_t device)
        : m_root(root)
        , m_rootDevice(device)
    {
        m_waiting.push_back({nullptr, 0});
    }

    qint64 run()
    {
        work(false);
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_helpers == 0; });
        return m_total;
    }

private:
    // A listed folder whose sub-folders wait: their names, each ended by a zero byte,
    // and how many of them are still to be opened.
    struct Parent {
        int fd;
        dev_t device;
        std::atomic<int> unopened;
        std::string names;
    };
    struct Waiting {
        Parent* parent; // null for the root
        uint32_t name;  // where its name starts in parent->names
    };

    void work(bool helper)
    {
        // One buffer serves every folder this thread lists.
        std::vector<char> buffer(DirWalker::listBufferSize);
        qint64 sum = 0;
        for (;;) {
            Waiting next{};
            {
                std::unique_lock lock(m_mutex);
                while (m_waiting.empty()) {
                    if (helper || m_listing == 0) {
                        m_total += sum;
                        if (helper)
                            --m_helpers;
                        m_wake.notify_all();
                        return;
                    }
                    m_wake.wait(lock);
                }
                next = m_waiting.back();
                m_waiting.pop_back();
                ++m_listing;
            }
            dev_t device = m_rootDevice;
            const int fd = next.parent ? enter(next, &device) : m_root;
            Parent* found = fd < 0 ? nullptr : list(fd, device, buffer, sum);
            std::lock_guard lock(m_mutex);
            --m_listing;
            if (found)
                for (uint32_t at = 0; at < found->names.size(); at += uint32_t(std::strlen(&found->names[at])) + 1)
                    m_waiting.push_back({found, at});
            // With the caller, every running helper takes one folder; a helper is
            // taken for each folder waiting beyond that while the budget has one.
            while (m_waiting.size() > size_t(m_helpers) + 1
                   && Workers::startOne([self = shared_from_this()] { self->work(true); }))
                ++m_helpers;
            m_wake.notify_all();
        }
    }

    // Opens a waiting sub-folder and closes its parent once no other sub-folder of
    // it waits; -1 when the folder cannot be opened or is a kernel pseudo file system
    // mounted there.
    static int enter(const Waiting& folder, dev_t* device)
    {
        Parent* parent = folder.parent;
        const int fd = openat(parent->fd, &parent->names[folder.name], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const dev_t parentDevice = parent->device;
        if (--parent->unopened == 0) {
            close(parent->fd);
            delete parent;
        }
        if (fd < 0)
            return -1;
        struct stat own {};
        if (fstat(fd, &own) != 0 || (own.st_dev != parentDevice && DirWalker::isPseudoFileSystem(fd))) {
            close(fd);
            return -1;
        }
        *device = own.st_dev;
        return fd;
    }

    // Adds the allocated bytes of the open folder's own files to `sum`, links not
    // counted; returns the folder when it has sub-folders, else closes it.
    static Parent* list(int fd, dev_t device, std::vector<char>& buffer, qint64& sum)
    {
        Parent* folder = nullptr;
        int subfolders = 0;
        DirWalker::list(fd, buffer, [&](const char* name, unsigned char type) {
            struct stat st {};
            if (type == DT_UNKNOWN) {
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    return;
                type = IFTODT(st.st_mode);
            } else if (type != DT_DIR && type != DT_LNK && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                return;
            }
            if (type == DT_DIR) {
                if (!folder)
                    folder = new Parent{fd, device, {}, {}};
                folder->names.append(name, std::strlen(name) + 1);
                ++subfolders;
            } else if (type != DT_LNK) {
                sum += qint64(st.st_blocks) * 512;
            }
        });
        if (!folder)
            close(fd);
        else
            folder->unopened = subfolders;
        return folder;
    }

    const int m_root;
    const dev_t m_rootDevice;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Waiting> m_waiting;
    int m_helpers = 0; // helpers started and not yet left
    int m_listing = 0;
    qint64 m_total = 0;
};

} // namespace

qint64 size(const QString& path)
{
    const QByteArray local = path.toLocal8Bit();
    struct stat st {};
    if (lstat(local.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return 0;
    if (!S_ISDIR(st.st_mode))
        return qint64(st.st_blocks) * 512;
    const int root = open(local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0)
        return 0;
    // Kernel pseudo file systems (/proc, /sys, …) hold no files on a disk: never
    // walked, even when they are the folder asked about.
    if (DirWalker::isPseudoFileSystem(root)) {
        close(root);
        return 0;
    }
    return std::make_shared<TreeSum>(root, st.st_dev)->run();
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
    case EROFS: e.code = 513; break;
    case ENOENT: e.code = 4; break;
    default: e.code = 512; break;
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
    const bool permission =
        error.code == 513 || error.code == 257 || error.posixCode == EACCES || error.posixCode == EPERM;
    QString reason;
    if (!permission) {
        reason = error.description;
    } else {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
        const bool writable =
            access(parent.toLocal8Bit().constData(), W_OK) == 0 && access(path.toLocal8Bit().constData(), W_OK) == 0;
        if (!writable)
            reason = L("属于管理员（root），需在访达中删除并输入管理员密码");
        else if (path.contains(QLatin1String("/Library/Containers/"))
                 || path.contains(QLatin1String("/Library/Group Containers/")))
            reason = L("没有权限（其他应用的数据容器，需要开启“完全磁盘访问权限”并重新打开本应用）");
        else
            reason = L("没有权限（需要开启“完全磁盘访问权限”并重新打开本应用）");
    }
    return L("{0}：{1}", tilde(path), reason);
}

} // namespace FS
