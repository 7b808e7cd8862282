#pragma once

#include "Process.h"

#include <QStringList>

// "/usr/bin/ditto" has no counterpart here. Its one form this program uses,
// "ditto -c -k [--keepParent] SOURCE ARCHIVE" (a zip of a folder), is emulated with
// /usr/bin/zip; other forms fail with exit status 64.
namespace Ditto {

Process::Result run(const QStringList& args, const Process::Options& options);

// Adds the emulation to the tool table (once; later calls do nothing).
void install();

} // namespace Ditto
