#pragma once

#include "Process.h"
#include "WayRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Running a shell script with administrator rights. On this system that is pkexec
// starting /bin/sh, which shows the desktop's password prompt; tests install a
// recorder instead. The script reaches the shell on standard input, never in an
// argument vector (every user can read those in /proc); the shell stops at the
// first step that fails, so the script succeeds only when every step does; and the
// steps read standard input from the null device.
namespace Admin {

// Why an administrator step did not run.
enum class Refusal {
    none,
    noPrompt,      // pkexec cannot be started
    noAuthority,   // polkit's service does not answer
    noAgent,       // no program of this session can ask for the password
    notAuthorized, // the system does not let this user act as root
    // `refusedPath`, a folder on the script's search path or a program in our
    // emulations' folder, could be changed by someone other than root (or, for our
    // folder, is missing): root would run what another program put there.
    unsafeCommands,
    // The script could not be put where no other program can change it before root
    // reads it (or was changed on its way there).
    scriptTampered,
};

struct Result {
    bool ok = false;
    bool cancelled = false; // the user dismissed the password prompt
    Refusal refusal = Refusal::none;
    QString refusedPath;
    QString message;   // the script's error output when it failed
    QByteArray output; // what the script printed on standard output
};

class Runner {
public:
    virtual ~Runner() = default;
    virtual Result run(const QString& script) = 0;
};

// The folder of the programs that run as root: the charge helper and, in
// "admin-commands", our emulations of administrator commands that Linux lacks or
// names differently (launchctl, chown with the group "wheel"), which the shell
// finds before the system's own. An installed program finds it beside itself
// (<prefix>/libexec/QueldaToolkit, from the program's folder); a build started by
// scripts/run uses the root-owned copy that script makes; any other program of a
// build the one of the build folder it lies in.
QString programFolder();
QString commandsFolder();
// The folder programFolder() takes for a program in appFolder.
QString programFolderFor(const QString& appFolder);
// Replaces the folder for the rest of the process (tests); empty restores the lookup.
void setProgramFolder(const QString& folder);

// The command that runs a script as root once pkexec has started it: /bin/sh
// replaces its environment with a fixed one (commandsFolder() first on the search
// path, HOME=/root, the application's language for messages, and `extra`, which
// only test runners pass) and a umask of 022, then reads the script from its
// standard input and runs it as described above. The program first.
QStringList rootCommand(const QStringList& extra = {});

// The script as root's standard input: a memory file holding exactly its bytes,
// sealed against writing, growing, shrinking and further sealing, and positioned
// at its start. Nothing any process opens on it can change what root reads (a pipe
// could be written by any program of the user, through /proc/<pid>/fd).
class SealedScript {
public:
    // Absent when the memory file cannot be made, sealed or checked.
    static std::optional<SealedScript> make(const QByteArray& script);
    SealedScript(SealedScript&& other) noexcept;
    SealedScript& operator=(SealedScript&&) = delete;
    SealedScript(const SealedScript&) = delete;
    ~SealedScript();
    int fd() const { return m_fd; }

private:
    explicit SealedScript(int fd)
        : m_fd(fd)
    {
    }
    int m_fd = -1;
};

// The variables a test runner passes on to root's shell: the test's system root,
// the sanitizers' settings and the tests' timing knobs ("QUELDA_…_MS").
QStringList testVariables();

// Whether root may run a script here: every folder on its search path, every
// folder on the way to one and every link followed belongs to root and is closed to
// group and others (a sticky folder open to all, such as /tmp, is not), and so is
// every program in our emulations' folder. Absent when it may, else what is not so.
std::optional<QString> unsafeCommandPath();

// pkexec: exit status 126 means the prompt was dismissed; 127 with one of pkexec's
// own messages that authorisation could not happen, and why (any other 127 is the
// script's). Nothing runs when unsafeCommandPath() names something.
class PkexecRunner : public Runner {
public:
    Result run(const QString& script) override;

protected:
    // Starts `command` as root with `scriptFd` as its standard input and waits for
    // it; tests replace this step with one that plays pkexec's part.
    virtual Process::Result elevate(const QStringList& command, int scriptFd);
    // Variables for root's shell beyond its fixed environment; only test runners set any.
    QStringList rootExtras;
};

// For tests: records every script and runs it as the caller, through the same
// command and channel as pkexec would run it as root, or answers as if the user
// cancelled.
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
