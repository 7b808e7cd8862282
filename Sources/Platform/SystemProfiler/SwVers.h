#pragma once

#include "Process.h"

#include <QStringList>

// The system version tool (/usr/bin/sw_vers) answered in this process from
// os-release: "-productName" prints NAME, "-productVersion" VERSION_ID (else the
// kernel release), "-buildVersion" BUILD_ID where the system has one, else the
// kernel release. Without arguments it prints the three as "Key:\tvalue" lines.
namespace SwVers {

Process::Result run(const QStringList& args);

} // namespace SwVers
