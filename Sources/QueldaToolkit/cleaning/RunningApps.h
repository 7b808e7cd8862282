#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Which applications are running. Here an application runs when some process's
// executable (/proc/<pid>/exe) lies inside "<bundle>/Contents/MacOS/"; the bundle's
// identifier then counts as running. Tests install a fake process table.
namespace RunningApps {

// The executable paths of the running processes.
using Provider = std::function<QStringList()>;

// Replaces the process table for the rest of the process; nullptr restores /proc.
void setProvider(Provider provider);

// The executables of the running processes, read once per call.
QStringList executables();

// The bundle an executable belongs to: the path before "/Contents/MacOS/" when that
// ends in ".app"; empty otherwise.
QString bundleOf(const QString& executable);

// One snapshot: the lower-cased identifiers of the running applications.
QSet<QString> identifiers();

} // namespace RunningApps
