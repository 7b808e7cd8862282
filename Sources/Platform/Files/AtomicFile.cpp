#include "AtomicFile.h"

#include "PathBytes.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// An open descriptor, closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f)
        : fd(f)
    {
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a chain of links ends at, or the path itself when it is no link; the
// chain is followed as far as the kernel would follow it.
int resolveLinks(std::string* path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path->c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        std::string target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = readlink(path->c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        target.resize(size_t(n));
        *path = target.starts_with('/') ? target : folderOf(*path) + '/' + target;
    }
    return ELOOP;
}

int makeFolders(const std::string& folder)
{
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

int writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Creates a file of a free name in the folder: hidden, after the target's own name
// (cut short, so the name stays within the file system's bound).
int createBeside(int folder, const std::string& name, mode_t mode, std::string* made)
{
    std::string stem = ".";
    stem.append(name, 0, 200);
    stem += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36).toStdString();
        const int fd = openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *made = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

int write(const QString& path, QByteArrayView bytes, Folders folders, std::optional<mode_t> mode)
{
    std::string target = PathBytes::encode(path).toStdString();
    if (target.empty())
        return ENOENT;
    if (const int err = resolveLinks(&target))
        return err;
    const std::string folderPath = folderOf(target);
    const std::string name = target.substr(target.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return EISDIR;
    if (folders == Folders::make) {
        if (const int err = makeFolders(folderPath))
            return err;
    }
    const Fd folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return errno;

    struct stat existing {};
    const bool exists = fstatat(folder.fd, name.c_str(), &existing, 0) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;
    // A file the user may not write stays as it is, as QSaveFile left it.
    if (exists && faccessat(folder.fd, name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (!mode && exists)
        mode = existing.st_mode & 0777;

    // Closed to others while it is written; a new file without a mode of its own
    // gets what the umask allows, as open() would have given the target.
    std::string temp;
    const Fd file(createBeside(folder.fd, name, mode ? 0600 : 0666, &temp));
    if (file.fd < 0)
        return errno;
    int err = writeAll(file.fd, bytes);
    if (!err && mode && fchmod(file.fd, *mode) != 0)
        err = errno;
    if (!err && fsync(file.fd) != 0)
        err = errno;
    struct stat written {};
    if (!err && fstat(file.fd, &written) != 0)
        err = errno;
    // The disk holds what was given, not a shorter file a full disk left.
    if (!err && written.st_size != bytes.size())
        err = ENOSPC;
    if (!err && renameat(folder.fd, temp.c_str(), folder.fd, name.c_str()) != 0)
        err = errno;
    if (err) {
        unlinkat(folder.fd, temp.c_str(), 0);
        return err;
    }
    // The rename is on disk only once the folder is; a file system that cannot
    // sync a folder (EINVAL) has nothing more to do.
    if (fsync(folder.fd) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace AtomicFile
