#include "LaunchServices.h"

#include "AtomicFile.h"
#include "BoundedRead.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Plist.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LaunchServices {

namespace {

// A registration list longer than this was not written by us; it reads as empty.
constexpr qint64 maxListBytes = 1024 * 1024;

QMutex lookupMutex;
std::function<std::optional<QString>(const QString&)>& replacement()
{
    static std::function<std::optional<QString>(const QString&)> f;
    return f;
}

// The identifier of each bundle read so far, with the stamp of the Info.plist it
// came from, so a lookup parses only the files that changed since the last one.
struct Known {
    qint64 stamp[3] = {-1, -1, -1};
    QString identifier;
};
QMutex cacheMutex;
QHash<QString, Known>& cache()
{
    static QHash<QString, Known> c;
    return c;
}

QString identifierOf(const QString& bundle)
{
    const QString plist = bundle + QStringLiteral("/Contents/Info.plist");
    struct stat st {};
    if (stat(QFile::encodeName(plist).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const qint64 stamp[3] = {qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size),
                             qint64(st.st_ino)};
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache().constFind(bundle);
        if (it != cache().constEnd() && std::equal(stamp, stamp + 3, it->stamp))
            return it->identifier;
    }
    Known known;
    std::copy(stamp, stamp + 3, known.stamp);
    if (const auto info = Plist::readDictionary(plist)) {
        const QVariant id = info->value(QStringLiteral("CFBundleIdentifier"));
        if (id.typeId() == QMetaType::QString)
            known.identifier = id.toString();
    }
    QMutexLocker lock(&cacheMutex);
    cache().insert(bundle, known);
    return known.identifier;
}

bool isApp(const QString& name)
{
    return FolderList::extension(name) == QLatin1String("app");
}

bool isBundlePath(const QString& path)
{
    return path.startsWith(u'/') && !path.contains(u'\n') && !path.contains(QChar(0)) && QFileInfo(path).isDir();
}

bool writeRegistrations(const QString& file, const QStringList& paths)
{
    QByteArray text;
    for (const QString& p : paths)
        text += p.toUtf8() + '\n';
    return AtomicFile::write(file, text) == 0;
}

// Reads the list, lets `change` edit it (it returns whether it changed anything) and
// writes it back, holding an exclusive lock on a file beside the list the whole
// time: registrations made at once (scripts, the application) would otherwise each
// write the list they read and lose the others'. The list is replaced by a rename,
// so a reader never sees half of it; the lock file is never replaced, so every
// writer locks the same file, and it is opened for reading only, so one that
// another user (root in a script) created still serves. False when the list could
// not be locked or written.
bool updateRegistrations(const std::function<bool(QStringList&)>& change)
{
    const QString file = registrationsFile();
    QDir().mkpath(FolderList::parent(file));
    const int lock =
        ::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return false;
    int locked;
    do
        locked = ::flock(lock, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    bool done = false;
    if (locked == 0) {
        QStringList paths = registeredBundles();
        done = !change(paths) || writeRegistrations(file, paths);
    }
    ::close(lock); // and with it the lock
    return done;
}

std::optional<QString> realLookup(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    const auto carries = [&](const QString& bundle) {
        return identifierOf(bundle).compare(bundleIdentifier, Qt::CaseInsensitive) == 0;
    };
    for (const QString& bundle : installedApplications())
        if (carries(bundle))
            return bundle;
    const QStringList registered = registeredBundles();
    for (auto it = registered.crbegin(); it != registered.crend(); ++it)
        if (carries(*it))
            return *it;
    return std::nullopt;
}

} // namespace

QStringList installedApplications()
{
    QStringList result;
    for (const QString& root :
         {Roots::system(QStringLiteral("/Applications")), Roots::inHome(QStringLiteral("Applications"))}) {
        for (const QString& name : FolderList::names(root, false)) {
            const QString path = root + u'/' + name;
            if (isApp(name)) {
                result.append(path);
                continue;
            }
            const FileInfo info = FileInfo::read(path);
            if (!info.ok || !info.isDir || info.isSymlink || info.isPackage(path))
                continue;
            for (const QString& inner : FolderList::names(path, false))
                if (isApp(inner))
                    result.append(path + u'/' + inner);
        }
    }
    return result;
}

std::optional<QString> urlForApplication(const QString& bundleIdentifier)
{
    std::function<std::optional<QString>(const QString&)> lookup;
    {
        QMutexLocker lock(&lookupMutex);
        lookup = replacement();
    }
    return lookup ? lookup(bundleIdentifier) : realLookup(bundleIdentifier);
}

QString registrationsFile()
{
    return Roots::inHome(QStringLiteral("Library/Preferences/com.apple.LaunchServices/registered-bundles"));
}

QStringList registeredBundles()
{
    QFile f(registrationsFile());
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxListBytes)
        return {};
    QStringList paths;
    for (const QByteArray& line : BoundedRead::upTo(f, maxListBytes).split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (path.startsWith(u'/') && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

bool registerBundle(const QString& path)
{
    const QString bundle = QDir::cleanPath(path);
    if (!isBundlePath(bundle))
        return false;
    return updateRegistrations([&bundle](QStringList& paths) {
        paths.removeAll(bundle);
        paths.append(bundle);
        return true;
    });
}

bool unregisterBundle(const QString& path)
{
    const QString bundle = QDir::cleanPath(path);
    if (!bundle.startsWith(u'/'))
        return false;
    // Forgetting what is not there writes nothing, so it needs no lock either.
    if (!registeredBundles().contains(bundle))
        return true;
    return updateRegistrations([&bundle](QStringList& paths) { return paths.removeAll(bundle) > 0; });
}

int lsregister(const QStringList& args, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return 1;
    };
    if (args.size() != 2 || (args[0] != QLatin1String("-f") && args[0] != QLatin1String("-u")))
        return refuse(QStringLiteral("usage: lsregister -f|-u <bundle path>"));
    const QString path = QFileInfo(args[1]).absoluteFilePath();
    if (args[0] == QLatin1String("-f")) {
        if (!isBundlePath(path))
            return refuse(QStringLiteral("not a bundle folder: ") + args[1]);
        return registerBundle(path) ? 0 : refuse(QStringLiteral("cannot write ") + registrationsFile());
    }
    return unregisterBundle(path) ? 0 : refuse(QStringLiteral("cannot write ") + registrationsFile());
}

void setLookup(std::function<std::optional<QString>(const QString&)> lookup)
{
    QMutexLocker lock(&lookupMutex);
    replacement() = std::move(lookup);
}

} // namespace LaunchServices
