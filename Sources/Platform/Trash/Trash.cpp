#include "Trash.h"

#include "FileInfo.h"
#include "PathBytes.h"
#include "Roots.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Trash {

namespace {

// An open folder, closed when it goes.
class Dir {
public:
    Dir() = default;
    explicit Dir(int fd)
        : m_fd(fd)
    {
    }
    ~Dir() { reset(); }
    Dir(Dir&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Dir& operator=(Dir&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int fd() const { return m_fd; }
    int take() { return std::exchange(m_fd, -1); }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// A Trash folder with its two parts open.
struct Folder {
    QString path;
    Dir files;
    Dir info;
};

int openDir(int at, const QByteArray& name, bool followLinks, Dir* out)
{
    const int fd = openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno;
    *out = Dir(fd);
    return 0;
}

// files/ and info/ inside an open Trash folder, created when missing, never through a link.
int openParts(const Dir& trash, Folder* folder)
{
    for (const auto& [name, part] : {std::pair{"files", &folder->files}, std::pair{"info", &folder->info}}) {
        if (mkdirat(trash.fd(), name, 0700) != 0 && errno != EEXIST)
            return errno;
        if (int err = openDir(trash.fd(), name, false, part))
            return err;
    }
    return 0;
}

// The folder `name` inside `at`, created when missing, provided it is a real folder
// owned by us that nobody else may enter: then nobody else can put or swap anything in it.
int openPrivate(const Dir& at, const QByteArray& name, Dir* out)
{
    if (mkdirat(at.fd(), name.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    Dir dir;
    if (int err = openDir(at.fd(), name, false, &dir))
        return err;
    struct stat st {};
    if (fstat(dir.fd(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 07777) != 0700)
        return EPERM;
    *out = std::move(dir);
    return 0;
}

int openVolumeTrash(const QString& topdir, Folder* folder)
{
    Dir top;
    if (openDir(AT_FDCWD, PathBytes::encode(topdir), true, &top) != 0)
        return ENOTSUP;
    const QByteArray uid = QByteArray::number(geteuid());
    const QString prefix = topdir == QLatin1String("/") ? QString() : topdir;

    // The administrator's shared Trash counts only as a real folder with the sticky
    // bit, which keeps every user from removing or replacing another's folder in it.
    Dir shared;
    struct stat st {};
    if (openDir(top.fd(), ".Trash", false, &shared) == 0 && fstat(shared.fd(), &st) == 0 && (st.st_mode & S_ISVTX)) {
        Dir mine;
        if (openPrivate(shared, uid, &mine) == 0 && openParts(mine, folder) == 0) {
            folder->path = prefix + QStringLiteral("/.Trash/") + QString::fromLatin1(uid);
            return 0;
        }
    }
    Dir mine;
    if (openPrivate(top, ".Trash-" + uid, &mine) == 0 && openParts(mine, folder) == 0) {
        folder->path = prefix + QStringLiteral("/.Trash-") + QString::fromLatin1(uid);
        return 0;
    }
    // The rules let us refuse here rather than copy the item across volumes into the
    // home Trash, which would not be a move.
    return ENOTSUP;
}

int openHomeTrash(Folder* folder)
{
    const QString path = homeTrash();
    const QByteArray native = PathBytes::encode(path);
    // The home Trash may be the first thing ever put under ~/.local/share.
    for (qsizetype i = 1; (i = native.indexOf('/', i)) > 0; ++i) {
        if (mkdir(native.left(i).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    Dir trash;
    if (int err = openDir(AT_FDCWD, native, true, &trash))
        return err;
    if (int err = openParts(trash, folder))
        return err;
    folder->path = path;
    return 0;
}

// The mount point of the volume holding path: the highest ancestor on the same device.
QString topDirectory(const QString& path, dev_t device)
{
    QString top = path;
    for (;;) {
        const qsizetype slash = top.lastIndexOf(u'/');
        if (slash <= 0)
            return QStringLiteral("/");
        const QString parent = top.left(slash);
        struct stat st {};
        if (lstat(PathBytes::encode(parent).constData(), &st) != 0 || st.st_dev != device)
            return top == path ? parent : top;
        top = parent;
    }
}

// The Trash for an item on device: the home Trash when it is on the same volume,
// else the volume's own.
int openTrashFor(const QString& path, dev_t device, Folder* folder)
{
    struct stat st {};
    QString probe = homeTrash();
    // The home Trash may not exist yet: look at its nearest existing ancestor.
    while (stat(PathBytes::encode(probe).constData(), &st) != 0) {
        const qsizetype slash = probe.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        probe = probe.left(slash);
    }
    if (st.st_dev == device)
        return openHomeTrash(folder);
    return openVolumeTrash(topDirectory(path, device), folder);
}

// Takes the first free name for the item in the Trash by creating its info file
// exclusively and without following a link: atomic across threads and processes,
// and nothing planted at that name is written through.
int takeName(const Folder& folder, const QString& path, bool isDirectory, QString* taken)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QByteArray info = infoText(path, QDateTime::currentDateTime());
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = numberedName(name, isDirectory, n);
        const QByteArray native = PathBytes::encode(candidate);
        const QByteArray infoName = native + ".trashinfo";
        const int fd =
            openat(folder.info.fd(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        struct stat existing {};
        if (fstatat(folder.files.fd(), native.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            // Taken by a stray item without info.
            ::close(fd);
            unlinkat(folder.info.fd(), infoName.constData(), 0);
            continue;
        }
        errno = 0;
        const bool written = write(fd, info.constData(), size_t(info.size())) == info.size();
        const int err = errno ? errno : EIO;
        ::close(fd);
        if (!written) {
            unlinkat(folder.info.fd(), infoName.constData(), 0);
            return err;
        }
        *taken = candidate;
        return 0;
    }
    return EEXIST;
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !data.startsWith(u'/'))
        data = Roots::inHome(QStringLiteral(".local/share"));
    return data + QStringLiteral("/Trash");
}

int makeHomeTrash()
{
    Folder folder;
    return openHomeTrash(&folder);
}

QByteArray infoText(const QString& originalPath, const QDateTime& when)
{
    QByteArray out = "[Trash Info]\nPath=";
    out += PathBytes::encode(originalPath).toPercentEncoding("/");
    out += "\nDeletionDate=";
    out += when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    out += "\n";
    return out;
}

QString numberedName(const QString& name, bool isDirectory, int n)
{
    if (n <= 1)
        return name;
    const QString number = u' ' + QString::number(n);
    // A leading dot starts a hidden name, not an extension; "1. Intro" has none either.
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool extension = dot > 0 && dot + 1 < name.size() && !name.mid(dot + 1).contains(u' ')
        && (!isDirectory || FileInfo::hasPackageExtension(name));
    if (!extension)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: the check and the move are two steps there.
    struct stat st {};
    if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

int moveToTrash(const QString& rawPath, QString* trashedPath)
{
    const QString path = withoutTrailingSlashes(rawPath);
    const QByteArray native = PathBytes::encode(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return errno;
    // The item's folder must let us remove the item, whatever happens next.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return EINVAL;
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    if (access(PathBytes::encode(parent).constData(), W_OK | X_OK) != 0)
        return errno;

    Folder folder;
    if (int err = openTrashFor(path, st.st_dev, &folder))
        return err;
    QString name;
    if (int err = takeName(folder, path, S_ISDIR(st.st_mode), &name))
        return err;
    const QByteArray target = PathBytes::encode(name);
    if (int err = renameNoReplace(AT_FDCWD, native.constData(), folder.files.fd(), target.constData())) {
        unlinkat(folder.info.fd(), (target + ".trashinfo").constData(), 0);
        return err;
    }
    if (trashedPath)
        *trashedPath = folder.path + QStringLiteral("/files/") + name;
    return 0;
}

int volumeTrash(const QString& topdir, QString* path)
{
    Folder folder;
    if (int err = openVolumeTrash(topdir, &folder))
        return err;
    *path = folder.path;
    return 0;
}

Slot::~Slot()
{
    if (m_files >= 0)
        ::close(m_files);
    if (m_info >= 0)
        ::close(m_info);
}

Slot::Slot(Slot&& other) noexcept
{
    *this = std::move(other);
}

// Swapping hands this slot's folders to the other one, which closes them when it goes.
Slot& Slot::operator=(Slot&& other) noexcept
{
    std::swap(m_files, other.m_files);
    std::swap(m_info, other.m_info);
    std::swap(m_filesPath, other.m_filesPath);
    std::swap(m_name, other.m_name);
    std::swap(m_device, other.m_device);
    std::swap(m_inode, other.m_inode);
    return *this;
}

bool Slot::arrived() const
{
    struct stat st {};
    return m_files >= 0 && fstatat(m_files, PathBytes::encode(m_name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && st.st_dev == m_device && st.st_ino == m_inode;
}

Slot::Identity Slot::files() const
{
    struct stat st {};
    if (m_files < 0 || fstat(m_files, &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

void Slot::release()
{
    if (m_info >= 0)
        unlinkat(m_info, (PathBytes::encode(m_name) + ".trashinfo").constData(), 0);
}

int Slot::put(const QByteArray& bytes, mode_t mode)
{
    const QByteArray name = PathBytes::encode(m_name);
    // Made closed to all, then given the original's bits whatever the umask.
    const int fd = m_files >= 0
        ? openat(m_files, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
        : -1;
    if (fd < 0)
        return m_files >= 0 ? errno : EBADF;
    qsizetype done = 0;
    int err = fchmod(fd, mode & 0777) == 0 ? 0 : errno;
    while (done < bytes.size() && err == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            err = n < 0 ? errno : EIO;
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        unlinkat(m_files, name.constData(), 0);
    return err;
}

namespace {

// A name taken for the item in an open Trash folder; the folder's parts are kept open.
struct Taken {
    int files = -1;
    int info = -1;
    QString filesPath;
    QString name;
    dev_t device = 0;
    ino_t inode = 0;
};

// The Trash for the item: its volume's, or always the home Trash.
int take(const QString& rawPath, bool home, Taken* taken)
{
    const QString path = withoutTrailingSlashes(rawPath);
    struct stat st {};
    if (lstat(PathBytes::encode(path).constData(), &st) != 0)
        return errno;
    Folder folder;
    if (int err = home ? openHomeTrash(&folder) : openTrashFor(path, st.st_dev, &folder))
        return err;
    const QString files = QFileInfo(folder.path + QStringLiteral("/files")).canonicalFilePath();
    if (files.isEmpty())
        return ENOENT;
    QString name;
    if (int err = takeName(folder, path, S_ISDIR(st.st_mode), &name))
        return err;
    *taken = {folder.files.take(), folder.info.take(), files, name, st.st_dev, st.st_ino};
    return 0;
}

} // namespace

int reserve(const QString& path, Slot* slot, bool homeTrash)
{
    Taken t;
    if (int err = take(path, homeTrash, &t))
        return err;
    Slot taken;
    taken.m_files = t.files;
    taken.m_info = t.info;
    taken.m_filesPath = t.filesPath;
    taken.m_name = t.name;
    taken.m_device = t.device;
    taken.m_inode = t.inode;
    *slot = std::move(taken);
    return 0;
}

} // namespace Trash
