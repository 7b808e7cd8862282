/*
 * Turns the process table, or an installed substitute for it, into a set of bundle identifiers:
 * executable paths are cut down to bundle paths, then AppScanner looks those up together. A mutex
 * guards the substitute, the only state kept between calls.
 */
#include "RunningApps.h"

#include "AppScanner.h"

#include <QDir>
#include <QMutex>

#include <unistd.h>

namespace RunningApps {

namespace {

QMutex providerMutex;
Provider& currentProvider()
{
    static Provider p;
    return p;
}

QStringList procExecutables()
{
    QStringList result;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QByteArray buffer(4096, Qt::Uninitialized);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
        const ssize_t n = readlink(link.constData(), buffer.data(), size_t(buffer.size()));
        // readlink cuts long targets silently, so a result filling all 4096 bytes is dropped; so
        // is -1, as for an exited process.
        if (n > 0 && n < buffer.size())
            result.append(QString::fromLocal8Bit(buffer.constData(), qsizetype(n)));
    }
    return result;
}

} // namespace

void setProvider(Provider provider)
{
    QMutexLocker lock(&providerMutex);
    currentProvider() = std::move(provider);
}

QStringList executables()
{
    Provider p;
    {
        // Copied under the lock but called outside it, so a provider may itself call setProvider
        // without deadlock.
        QMutexLocker lock(&providerMutex);
        p = currentProvider();
    }
    return p ? p() : procExecutables();
}

QString bundleOf(const QString& executable)
{
    static const QString marker = QStringLiteral("/Contents/MacOS/");
    // The last marker picks the innermost bundle: "/A.app/Contents/MacOS/B.app/Contents/MacOS/b"
    // gives "/A.app/Contents/MacOS/B.app".
    const qsizetype at = executable.lastIndexOf(marker);
    if (at <= 0)
        return {};
    const QString bundle = executable.left(at);
    return bundle.endsWith(QLatin1String(".app")) ? bundle : QString();
}

QSet<QString> identifiers()
{
    QSet<QString> bundles;
    for (const QString& exe : executables()) {
        const QString bundle = bundleOf(exe);
        if (!bundle.isEmpty())
            bundles.insert(bundle);
    }
    return AppScanner::bundleIdentifiers(bundles);
}

} // namespace RunningApps
