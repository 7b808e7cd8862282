/*
 * Packs chosen names of a folder into a password-protected ZIP through libarchive. zip() drives
 * one Writer in a fixed order: open() sets up format, encryption and output file, add() walks each
 * name and writes its entries, and close() completes the archive. Each step returns false on
 * failure after storing a message, and the first failure stops the rest. Paths below the folder
 * travel as bytes in two forms: the stored name, relative to the folder, and the full path used
 * for system calls.
 */
#include "ArchivePack.h"

#include "PathBytes.h"
#include "ThreadLocale.h"

#include <QFile>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ArchivePack {

namespace {

// The most file() reads at once: a file of 300 KiB normally takes reads of 128, 128 and 44 KiB.
constexpr size_t block = 128 * 1024;

// The exclusions the zip tool is given: "*.DS_Store", "__MACOSX*", "*/._*".
bool leftOut(const QByteArray& stored)
{
    // The last test needs a slash before the "._", so "a/._b" is left out while a top-level "._b"
    // is packed.
    return stored.endsWith(".DS_Store") || stored.startsWith("__MACOSX") || stored.contains("/._");
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// Owns the libarchive writer and a single entry object that header() reuses for each name. Copying
// is disabled because two copies would free the same handles.
class Writer {
public:
    Writer(const QByteArray& folder, const QString& zipPath)
        : m_folder(folder)
        , m_zipPath(zipPath)
    {
    }
    ~Writer()
    {
        if (m_entry)
            archive_entry_free(m_entry);
        if (m_a)
            archive_write_free(m_a);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool open(const QByteArray& passphrase)
    {
        m_a = archive_write_new();
        m_entry = archive_entry_new();
        // The writer itself may be null here, so the error cannot come from libraryFailed(), which
        // asks it for its text.
        if (!m_a || !m_entry)
            return fail({}, ENOMEM);
        // The format comes first because the "zip:" option is addressed to it, and all settings
        // precede the opening of the file. Every result is checked, so a refused encryption or
        // passphrase ends the job before any entry is written.
        if (archive_write_set_format_zip(m_a) != ARCHIVE_OK
            || archive_write_set_options(m_a, "zip:encryption=zipcrypt") != ARCHIVE_OK
            || archive_write_set_passphrase(m_a, passphrase.constData()) != ARCHIVE_OK
            || archive_write_open_filename(m_a, PathBytes::encode(m_zipPath).constData()) != ARCHIVE_OK)
            return libraryFailed({});
        return true;
    }

    // One name of the folder and everything below it, walked with a stack of its
    // own rather than by recursion, so no depth of folders exhausts the stack.
    bool add(const QByteArray& name)
    {
        std::vector<QByteArray> pending{name};
        while (!pending.empty()) {
            const QByteArray stored = std::move(pending.back());
            pending.pop_back();
            // Tested before the name is looked at on disk, so a folder left out is never listed
            // and its content goes with it.
            if (leftOut(stored))
                continue;
            const QByteArray path = m_folder + '/' + stored;
            struct stat st {};
            // lstat() describes a link itself, so links are stored as links and the walk never
            // descends through one met below the folder.
            if (lstat(path.constData(), &st) != 0)
                return fail(stored, errno);
            if (S_ISDIR(st.st_mode)) {
                // The trailing slash is how a ZIP marks a folder. The entry is written before the
                // listing, so an empty folder is kept too.
                if (!header(stored + '/', st))
                    return false;
                std::vector<QByteArray> children;
                if (!list(path, stored, &children))
                    return false;
                // Written in name order: the last pushed is taken first.
                std::sort(children.begin(), children.end(), std::greater<>());
                // Children a, b and c are pushed as c, b, a, so a is popped first, and what a
                // contains is pushed above b and written before it.
                for (QByteArray& child : children)
                    pending.push_back(std::move(child));
            } else if (S_ISLNK(st.st_mode)) {
                char target[4096];
                const ssize_t n = readlink(path.constData(), target, sizeof target);
                // readlink() cuts a long target without saying so. A result that fills the buffer
                // may have been cut and is refused, which leaves 4095 bytes as the longest target
                // accepted.
                if (n < 0 || size_t(n) >= sizeof target)
                    return fail(stored, n < 0 ? errno : ENAMETOOLONG);
                if (!header(stored, st, QByteArray(target, n)))
                    return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!file(stored, path, st))
                    return false;
            }
            // Device nodes, FIFOs and sockets have no place in a ZIP: zip -r skips them too.
        }
        return true;
    }

    bool close()
    {
        // The ZIP's central directory is written only now, so an archive whose entries all
        // succeeded can still fail here.
        if (archive_write_close(m_a) != ARCHIVE_OK)
            return libraryFailed({});
        return true;
    }

    QString error() const { return m_error; }

private:
    // Always returns false, so callers can store the message and leave in one statement. An empty
    // name means the error concerns the archive as a whole.
    bool fail(const QByteArray& stored, int err)
    {
        const QString what = QString::fromLocal8Bit(strerror(err));
        m_error = stored.isEmpty() ? what : QString::fromUtf8(stored) + QStringLiteral(": ") + what;
        return false;
    }

    bool libraryFailed(const QByteArray& stored)
    {
        const char* text = archive_error_string(m_a);
        const QString what = text ? QString::fromUtf8(text) : QStringLiteral("Unknown error");
        m_error = stored.isEmpty() ? what : QString::fromUtf8(stored) + QStringLiteral(": ") + what;
        return false;
    }

    bool list(const QByteArray& path, const QByteArray& stored, std::vector<QByteArray>* children)
    {
        DIR* dir = opendir(path.constData());
        if (!dir)
            return fail(stored, errno);
        // readdir() returns null both at the end and on an error; only errno tells them apart, so
        // it must start at zero.
        errno = 0;
        while (const dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                children->push_back(stored + '/' + e->d_name);
        }
        // Saved before closedir(), which may change errno.
        const int err = errno;
        closedir(dir);
        return err == 0 || fail(stored, err);
    }

    bool header(const QByteArray& stored, const struct stat& st, const QByteArray& linkTarget = {})
    {
        // The entry still holds the previous name's fields; without clearing, a link target or
        // size could carry over.
        archive_entry_clear(m_entry);
        if (isUtf8(stored))
            archive_entry_set_pathname_utf8(m_entry, stored.constData());
        else
            archive_entry_copy_pathname(m_entry, stored.constData());
        archive_entry_set_mtime(m_entry, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        archive_entry_set_perm(m_entry, st.st_mode & 07777);
        if (S_ISDIR(st.st_mode)) {
            archive_entry_set_filetype(m_entry, AE_IFDIR);
        } else if (S_ISLNK(st.st_mode)) {
            archive_entry_set_filetype(m_entry, AE_IFLNK);
            archive_entry_copy_symlink(m_entry, linkTarget.constData());
        } else {
            archive_entry_set_filetype(m_entry, AE_IFREG);
            archive_entry_set_size(m_entry, st.st_size);
        }
        return archive_write_header(m_a, m_entry) == ARCHIVE_OK || libraryFailed(stored);
    }

    bool file(const QByteArray& stored, const QByteArray& path, const struct stat& seen)
    {
        // O_NOFOLLOW makes the open fail if the name has become a link since add() looked at it.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return fail(stored, errno);
        struct stat st {};
        // The header promises a size: the file written is the one looked at.
        if (fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
            ::close(fd);
            return fail(stored, EAGAIN);
        }
        // Uses the state of the open descriptor, so the size in the header belongs to the file
        // about to be read.
        bool ok = header(stored, st);
        std::vector<char> buffer(block);
        qint64 left = st.st_size;
        while (ok && left > 0) {
            // Never asks for more than the size promised, so bytes appended to the file meanwhile
            // are not read.
            const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<qint64>(left, qint64(block))));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A file that shrank while being read would leave a damaged entry.
                ok = fail(stored, n < 0 ? errno : EIO);
                break;
            }
            // Accepting fewer bytes than offered counts as a failure; it ends the loop, and the
            // descriptor is still closed below.
            if (archive_write_data(m_a, buffer.data(), size_t(n)) != n)
                ok = libraryFailed(stored);
            left -= n;
        }
        ::close(fd);
        return ok;
    }

    QByteArray m_folder;
    QString m_zipPath;
    archive* m_a = nullptr;
    archive_entry* m_entry = nullptr;
    QString m_error;
};

} // namespace

Result zip(const QString& folder, const QStringList& names, const QString& zipPath, const QByteArray& passphrase)
{
    // Names are handed over as bytes: under the C locale libarchive stores a name
    // that is not UTF-8 as it stands, and a UTF-8 one (given as such) marked as UTF-8.
    ThreadLocale bytes("C");
    Result result;
    {
        // The inner scope destroys the writer, and with it closes the file, before a failed
        // archive is removed below.
        Writer w(PathBytes::encode(folder), zipPath);
        result.ok = w.open(passphrase);
        for (const QString& name : names) {
            if (!result.ok)
                break;
            result.ok = w.add(PathBytes::encode(name));
        }
        // close() runs only when every name was added; otherwise the destructor releases the
        // writer and the earlier message stands.
        result.ok = result.ok && w.close();
        result.error = w.error();
    }
    if (!result.ok)
        QFile::remove(zipPath);
    return result;
}

} // namespace ArchivePack
