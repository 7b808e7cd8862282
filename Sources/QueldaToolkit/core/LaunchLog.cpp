#include "LaunchLog.h"

#include "AtomicFile.h"
#include "FS.h"

namespace LaunchLog {

QString path()
{
    return FS::home() + QStringLiteral("/Library/Logs/QueldaToolkit.log");
}

QString line(const QDateTime& when, bool fullDiskAccess)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" +0000 launched fullDiskAccess=")
        + (fullDiskAccess ? QStringLiteral("true") : QStringLiteral("false")) + u'\n';
}

bool write(const QDateTime& when, bool fullDiskAccess)
{
    // The folder is not created, so a missing ~/Library/Logs simply fails.
    return AtomicFile::write(path(), line(when, fullDiskAccess).toUtf8()) == 0;
}

} // namespace LaunchLog
