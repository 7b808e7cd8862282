#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Running a shell script with administrator rights. On this system that is
// "pkexec /bin/sh -c SCRIPT", which shows the desktop's password prompt; tests
// install a recorder instead.
namespace Admin {

struct Result {
    bool ok = false;
    bool cancelled = false;  // the user dismissed the password prompt
    QString message;         // the script's error output when it failed
};

class Runner {
public:
    virtual ~Runner() = default;
    virtual Result run(const QString& script) = 0;
};

// pkexec: exit status 126 means the prompt was dismissed, 127 that authorisation failed.
class PkexecRunner : public Runner {
public:
    Result run(const QString& script) override;
};

// For tests: records every script and runs it without privileges with /bin/sh,
// or answers as if the user cancelled.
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
