#pragma once

#include <QDateTime>
#include <QString>

// The one-line launch log, ~/Library/Logs/QueldaToolkit.log, replaced at every
// launch. It is the program's only log file.
namespace LaunchLog {

QString path();
// "<yyyy-MM-dd HH:mm:ss> +0000 launched fullDiskAccess=<true|false>\n", in UTC.
QString line(const QDateTime& when, bool fullDiskAccess);
// Writes the line atomically, replacing the file. Best effort: a missing Logs
// folder or any other failure is ignored and returns false.
bool write(const QDateTime& when, bool fullDiskAccess);

} // namespace LaunchLog
