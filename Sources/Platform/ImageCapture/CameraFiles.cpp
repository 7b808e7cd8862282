/*
 * Maps file names and MIME types to type identifiers, and writes downloaded files into a folder
 * without replacing what is there. downloadName reduces a device's name to the single path
 * component that saveNew works with. saveNew then creates the file and hands its descriptor to a
 * callback that fills it, a role copyInto fits when the data is already a local file. Failure
 * reasons travel from the callback to saveNew through errno, so the callback must leave it intact.
 */
#include "CameraFiles.h"

#include "Trash.h"

#include <QFile>
#include <QHash>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace CameraFiles {

namespace {

// Numbers tried after the plain name before giving up on a folder.
constexpr int maxNumbered = 10000;

// Keys are lower case without the dot, so callers lower the extension first. The table is built on
// first use.
const QHash<QString, QString>& typesByExtension()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("jpg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("png"), QStringLiteral("public.png")},
        {QStringLiteral("gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("tif"), QStringLiteral("public.tiff")},
        {QStringLiteral("tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("heic"), QStringLiteral("public.heic")},
        {QStringLiteral("heif"), QStringLiteral("public.heif")},
        {QStringLiteral("dng"), QStringLiteral("com.adobe.raw-image")},
        {QStringLiteral("mov"), QStringLiteral("com.apple.quicktime-movie")},
        {QStringLiteral("mp4"), QStringLiteral("public.mpeg-4")},
        {QStringLiteral("m4v"), QStringLiteral("com.apple.m4v-video")},
        {QStringLiteral("aae"), QStringLiteral("com.apple.photos.apple-adjustment-envelope")},
    };
    return table;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // write may take only part of the data, so the pointer and the remaining size advance by
        // what it took.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

std::optional<QString> typeForName(const QString& fileName)
{
    // The last dot counts: "IMG_1.edit.JPG" is looked up as "jpg". A name ending in a dot gives an
    // empty extension, which the table does not hold.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const auto it = typesByExtension().constFind(fileName.mid(dot + 1).toLower());
    return it == typesByExtension().constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> typeForMime(const QString& mimeType)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("image/jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("image/png"), QStringLiteral("public.png")},
        {QStringLiteral("image/gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("image/tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("image/heic"), QStringLiteral("public.heic")},
        {QStringLiteral("image/heif"), QStringLiteral("public.heif")},
        {QStringLiteral("image/x-adobe-dng"), QStringLiteral("com.adobe.raw-image")},
        {QStringLiteral("video/quicktime"), QStringLiteral("com.apple.quicktime-movie")},
        {QStringLiteral("video/mp4"), QStringLiteral("public.mpeg-4")},
        {QStringLiteral("video/x-m4v"), QStringLiteral("com.apple.m4v-video")},
    };
    // The whole text has to match apart from case, so a type with parameters after it is not
    // found.
    const auto it = table.constFind(mimeType.toLower());
    return it == table.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> downloadName(const QString& deviceName)
{
    // Without a slash lastIndexOf gives -1 and the whole name is kept. "DCIM/100/IMG_1.JPG" gives
    // "IMG_1.JPG", and a name ending in a slash gives an empty text, refused below.
    const QString name = deviceName.mid(deviceName.lastIndexOf(u'/') + 1);
    // A line break or a terminal escape is no part of a file name saved here.
    const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    });
    if (name.isEmpty() || name == u"." || name == u".." || control)
        return std::nullopt;
    return name;
}

// The descriptor belongs to this function: write fills it but must not close it. The result holds
// either the name used or an errno value.
Saved saveNew(const QString& folder, const QString& name, const std::function<bool(int fd)>& write)
{
    // Holding the folder open keeps all attempts and the cleanup in the same directory, even if
    // its path is renamed meanwhile.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return {QString(), errno};
    Saved saved;
    for (int n = 1; n <= maxNumbered; ++n) {
        const QString candidate = Trash::numberedName(name, false, n);
        const QByteArray native = QFile::encodeName(candidate);
        // O_EXCL makes the test for a taken name and the creation one step, so two savers cannot
        // get the same file. A symbolic link under that name counts as taken too.
        const int fd = ::openat(dir, native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            saved.error = errno;
            break;
        }
        // Cleared so that a callback failing without a reason yields EIO, not a stale error.
        errno = 0;
        const bool ok = write(fd);
        // Read before close, which may change errno.
        const int err = errno ? errno : EIO;
        const bool closed = ::close(fd) == 0;
        // A failed close can be the first sign of a failed write, so it counts as failure. The
        // partial file is removed; it is the one created above, never an older one.
        if (!ok || !closed) {
            ::unlinkat(dir, native.constData(), 0);
            saved.error = ok ? EIO : err;
            break;
        }
        saved.name = candidate;
        break;
    }
    // No name and no error means the loop ran out with every candidate taken.
    if (saved.name.isEmpty() && saved.error == 0)
        saved.error = EEXIST;
    ::close(dir);
    return saved;
}

bool copyInto(const QString& source, int fd)
{
    // O_NOFOLLOW makes the open fail when the source itself is a symbolic link.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // 0 is the end of the file, a negative count a read error.
            ok = n == 0;
            break;
        }
        if (!writeAll(fd, buffer, n)) {
            ok = false;
            break;
        }
    }
    // close may overwrite errno, and saveNew reads it to learn why the copy failed.
    const int err = errno;
    ::close(in);
    errno = err;
    return ok;
}

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace CameraFiles
