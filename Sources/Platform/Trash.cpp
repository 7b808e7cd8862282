#include "Trash.h"

#include "Roots.h"

#include <QDateTime>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {

namespace {

int ensureDir(const QByteArray& path, mode_t mode)
{
    if (mkdir(path.constData(), mode) == 0 || errno == EEXIST)
        return 0;
    return errno;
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
        if (lstat(parent.toLocal8Bit().constData(), &st) != 0 || st.st_dev != device)
            return top == path ? parent : top;
        top = parent;
    }
}

// The Trash folder to use for an item on device: the home Trash when the home is on
// the same volume, else "$topdir/.Trash-$uid".
QString trashFor(const QString& path, dev_t device)
{
    const QString home = homeTrash();
    struct stat st {};
    QString probe = home;
    // The home Trash may not exist yet: look at its nearest existing ancestor.
    while (lstat(probe.toLocal8Bit().constData(), &st) != 0) {
        const qsizetype slash = probe.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        probe = probe.left(slash);
    }
    if (st.st_dev == device)
        return home;
    const QString top = topDirectory(path, device);
    return (top == QLatin1String("/") ? QString() : top) + QStringLiteral("/.Trash-") + QString::number(getuid());
}

} // namespace

QString homeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !data.startsWith(u'/'))
        data = Roots::inHome(QStringLiteral(".local/share"));
    return data + QStringLiteral("/Trash");
}

QByteArray infoText(const QString& originalPath, const QDateTime& when)
{
    QByteArray out = "[Trash Info]\nPath=";
    out += QUrl::toPercentEncoding(originalPath, "/");
    out += "\nDeletionDate=";
    out += when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    out += "\n";
    return out;
}

int moveToTrash(const QString& rawPath, QString* trashedPath)
{
    QString path = rawPath;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QByteArray native = path.toLocal8Bit();
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return errno;
    // The item's folder must let us remove the item, whatever happens next.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return EINVAL;
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    if (access(parent.toLocal8Bit().constData(), W_OK | X_OK) != 0)
        return errno;

    const QString trash = trashFor(path, st.st_dev);
    const QByteArray trashNative = trash.toLocal8Bit();
    // The home Trash may be the first thing ever put under ~/.local/share.
    if (trash == homeTrash()) {
        for (qsizetype i = 1; (i = trashNative.indexOf('/', i)) > 0; ++i)
            if (int err = ensureDir(trashNative.left(i), 0700))
                return err;
    }
    if (int err = ensureDir(trashNative, 0700))
        return err;
    if (int err = ensureDir(trashNative + "/files", 0700))
        return err;
    if (int err = ensureDir(trashNative + "/info", 0700))
        return err;

    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.', 1);
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QByteArray info = infoText(path, QDateTime::currentDateTime());

    // Reserve a name by creating its info file exclusively; that is atomic across
    // threads and processes. Then move the item into files/ under that name.
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 %2%3").arg(stem).arg(n).arg(ext);
        const QByteArray infoPath = trashNative + "/info/" + candidate.toLocal8Bit() + ".trashinfo";
        const QByteArray target = trashNative + "/files/" + candidate.toLocal8Bit();
        const int fd = open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        struct stat existing {};
        if (lstat(target.constData(), &existing) == 0) { // taken by a stray file without info
            close(fd);
            unlink(infoPath.constData());
            continue;
        }
        const bool written = write(fd, info.constData(), size_t(info.size())) == info.size();
        close(fd);
        if (!written) {
            const int err = errno ? errno : EIO;
            unlink(infoPath.constData());
            return err;
        }
        if (rename(native.constData(), target.constData()) != 0) {
            const int err = errno;
            unlink(infoPath.constData());
            return err;
        }
        if (trashedPath)
            *trashedPath = QString::fromLocal8Bit(target);
        return 0;
    }
    return EEXIST;
}

} // namespace Trash
