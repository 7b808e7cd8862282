#pragma once

#include "Process.h"

#include <QString>
#include <QStringList>

#include <functional>

// What each macOS command-line tool path does on this system. A tool path is
// resolved in this order:
//   1. an executable at the same path inside the system root (fixture tools in tests);
//   2. a path inside the user's home folder runs as it is (tools the user installed);
//   3. the table: the same path, a Linux program with the same interface, an
//      in-process emulation, or missing;
//   4. a path that is not in the table is missing, so a macOS-only command never
//      reaches a Linux process of the same name.
namespace Tools {

using Emulation = std::function<Process::Result(const QStringList& args, const Process::Options& options)>;

struct Entry {
    enum class Kind { Same, Program, Emulated, Missing };
    Kind kind = Kind::Missing;
    QString program;        // Kind::Program: the Linux program to run
    QStringList prefixArgs; // Kind::Program: arguments placed before the caller's
    Emulation emulation;    // Kind::Emulated
};

// The Launch Services registration tool.
constexpr auto lsregisterPath =
    "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/Support/lsregister";

// Adds or replaces the row of a tool path (the macOS path, without the system root).
void set(const QString& toolPath, Entry entry);
Entry lookup(const QString& toolPath);

// Runs a tool by its macOS path (or that path inside the system root).
Process::Result run(const QString& toolPath, const QStringList& args, const Process::Options& options = {});

// The program run() starts for this path, for a script that must name it; empty
// for a tool that is emulated in this process or missing.
QString executable(const QString& toolPath);

// True when run() would start something for this path.
bool available(const QString& toolPath);

// Requests that emulated tools only record ("killall Dock"), oldest first.
QStringList recordedRequests();
void clearRecordedRequests();
void recordRequest(const QString& request);

// The speed test's measuring program: the first speedtest-cli on the search path,
// else in ~/.local/bin (where pip installs for the user, a folder a desktop
// session's search path may lack), else where Debian's package puts it; empty
// when none is installed.
QString speedtestProgram();

// The arguments of macOS ping for Linux ping: the deadline of the whole run,
// macOS's -t, is -w there (Linux's -t is the packets' time to live).
QStringList pingArguments(const QStringList& args);

} // namespace Tools
