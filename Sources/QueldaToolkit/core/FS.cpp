#include "FS.h"

#include "DirWalker.h"
#include "FileInfo.h"
#include "Localization.h"
#include "OutsideText.h"
#include "ParallelWalk.h"
#include "PathBytes.h"
#include "Roots.h"
#include "Workers.h"

#include <QDir>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FS {

QString home()
{
    return Roots::home();
}

namespace {

// The allocated bytes below one folder, its folders listed in parallel. Each thread
// keeps its own sum and adds it to the total as it leaves the walk.
class Sizer {
public:
    struct NoTag {};

    explicit Sizer(std::atomic<qint64>& total)
        : m_total(total)
    {
    }
    Sizer(const Sizer&) = delete;
    Sizer& operator=(const Sizer&) = delete;
    ~Sizer() { m_total += m_sum; }

    // Adds the allocated bytes of the open folder's own files, links not counted. The
    // files are measured in batches, each full one shared with every thread, so a
    // folder of a few hundred files is measured here and one of thousands by all.
    void list(int fd, NoTag, ParallelWalk::Below<NoTag>& below)
    {
        m_files.clear();
        size_t inBatch = 0;
        DirWalker::list(fd, m_buffer, [&](const char* name, unsigned char type) {
            if (type == DT_UNKNOWN) {
                // The file system does not say: one look tells and measures at once.
                struct stat st {};
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    return;
                type = IFTODT(st.st_mode);
                if (type != DT_DIR && type != DT_LNK) {
                    m_sum += qint64(st.st_blocks) * 512;
                    return;
                }
            }
            if (type == DT_DIR) {
                below.add(name, {});
            } else if (type != DT_LNK) {
                m_files.append(name, std::strlen(name) + 1);
                if (++inBatch == batchSize) {
                    below.share(std::move(m_files));
                    m_files.clear();
                    inBatch = 0;
                }
            }
        });
        files(fd, m_files);
    }

    // Adds the allocated bytes of the named items of an open folder that are neither
    // folders nor links (names each ended by a zero byte).
    void files(int fd, std::string_view names)
    {
        for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
            struct stat st {};
            if (fstatat(fd, &names[at], &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
                m_sum += qint64(st.st_blocks) * 512;
        }
    }

private:
    // Files measured in a row.
    static constexpr size_t batchSize = 256;

    std::atomic<qint64>& m_total;
    // One buffer and one list of names serve every folder this thread lists.
    std::vector<char> m_buffer = std::vector<char>(DirWalker::listBufferSize);
    std::string m_files;
    qint64 m_sum = 0;
};

} // namespace

qint64 size(const QString& path)
{
    const QByteArray local = PathBytes::encode(path);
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
    std::atomic<qint64> total{0};
    ParallelWalk::run(root, st.st_dev, Sizer::NoTag{}, [&total] { return Sizer(total); });
    return total;
}

bool exists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && lstat(PathBytes::encode(path).constData(), &st) == 0;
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
    return faccessat(AT_FDCWD, PathBytes::encode(path).constData(), R_OK | X_OK, AT_EACCESS) == 0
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
        if (lstat(PathBytes::encode(path).constData(), &st) != 0)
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
        const bool writable = access(PathBytes::encode(parent).constData(), W_OK) == 0
            && access(PathBytes::encode(path).constData(), W_OK) == 0;
        if (!writable)
            reason = L("属于管理员（root），需在访达中删除并输入管理员密码");
        else if (path.contains(QLatin1String("/Library/Containers/"))
                 || path.contains(QLatin1String("/Library/Group Containers/")))
            reason = L("没有权限（其他应用的数据容器，需要开启“完全磁盘访问权限”并重新打开本应用）");
        else
            reason = L("没有权限（需要开启“完全磁盘访问权限”并重新打开本应用）");
    }
    return L("{0}：{1}", OutsideText::oneLine(tilde(path)), reason);
}

} // namespace FS
