#pragma once

#include "Process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Running a shell script with administrator rights. On this system that is pkexec
// starting /bin/sh, which shows the desktop's password prompt; tests install a
// recorder instead. The script reaches the shell on standard input, never in an
// argument vector (every user can read those in /proc); the shell stops at the
// first step that fails, so the script succeeds only when every step does; and the
// steps read standard input from the null device.
namespace Admin {

struct Result {
    bool ok = false;
    bool cancelled = false; // the user dismissed the password prompt
    QString message;        // the script's error output when it failed
    QByteArray output;      // what the script printed on standard output
};

class Runner {
public:
    virtual ~Runner() = default;
    virtual Result run(const QString& script) = 0;
};

// The folder of our emulations of administrator commands that Linux lacks or
// names differently (launchctl, chown with the group "wheel"); the shell finds
// them before the system's own.
QString commandsFolder();

// The shell's arguments that make it run the script on its standard input as
// described above, with commandsFolder() first on the search path.
QStringList shellArguments();

// pkexec: exit status 126 means the prompt was dismissed, 127 that authorisation failed.
class PkexecRunner : public Runner {
public:
    Result run(const QString& script) override;

protected:
    // Starts the shell as root with the script on its standard input and waits for
    // it; tests replace this step with one that plays pkexec's part.
    virtual Process::Result start(const QString& script);
};

// For tests: records every script and runs it with /bin/sh as the caller, as pkexec
// would run it as root, or answers as if the user cancelled.
class RecordingRunner : public Runner {
public:
    Result run(const QString& script) override;
    QStringList scripts;
    bool cancel = false;
};

Runner& runner();
// Replaces the runner for the rest of the process (tests); nullptr restores pkexec.
void setRunner(std::shared_ptr<Runner> runner);

// Quotes a value for a POSIX shell: 'it'\''s' style, safe for every byte.
QString shellQuote(const QString& value);

} // namespace Admin
