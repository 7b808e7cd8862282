/*
 * Resolves a bare program name to a path and runs it through Process, capturing its error output
 * too. A name that is empty or holds a slash finds nothing, so callers pass names, not paths.
 */
#include "DesktopTool.h"

#include "Roots.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

namespace DesktopTool {

QString find(const QString& name)
{
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    if (!Roots::systemRoot().isEmpty()) {
        const QString fixture = Roots::system(QStringLiteral("/usr/bin/") + name);
        return ::access(QFile::encodeName(fixture).constData(), X_OK) == 0 ? fixture : QString();
    }
    return QStandardPaths::findExecutable(name);
}

Process::Result run(const QString& name, const QStringList& args, int timeLimitMs)
{
    const QString program = find(name);
    if (program.isEmpty()) {
        // Reported as a failed start, so callers handle one kind of result.
        Process::Result missing;
        missing.startError = ENOENT;
        return missing;
    }
    Process::Options options;
    options.timeLimitMs = timeLimitMs;
    options.captureErr = true;
    return Process::run(program, args, options);
}

} // namespace DesktopTool
