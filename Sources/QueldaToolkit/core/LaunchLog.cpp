#include "LaunchLog.h"

#include "FS.h"

#include <QSaveFile>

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
    // QSaveFile never creates the folder, so a missing ~/Library/Logs simply fails.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(line(when, fullDiskAccess).toUtf8());
    return file.commit();
}

} // namespace LaunchLog
