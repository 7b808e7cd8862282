#pragma once

#include "Process.h"

#include <QString>
#include <QStringList>

// A program of the desktop (kwriteconfig5, xfconf-query, setxkbmap, …), found by
// its name on the search path. Under a test's system root only the root's own
// /usr/bin counts, so a test never reaches the real desktop.
namespace DesktopTool {

// The program's path; empty when this machine does not have it.
QString find(const QString& name);
// Runs it with a time limit; a missing program gives a result that did not start.
Process::Result run(const QString& name, const QStringList& args, int timeLimitMs = 5000);

} // namespace DesktopTool
