#include "Admin.h"

#include "Process.h"
#include "Roots.h"

#include <QMutex>

namespace Admin {

namespace {

QMutex runnerMutex;
std::shared_ptr<Runner>& current()
{
    static std::shared_ptr<Runner> r = std::make_shared<PkexecRunner>();
    return r;
}

Result fromProcess(const Process::Result& p)
{
    Result r;
    if (!p.started) {
        r.message = QStringLiteral("cannot start the administrator prompt");
        return r;
    }
    r.ok = p.exitStatus == 0;
    if (!r.ok)
        r.message = QString::fromUtf8(p.err).trimmed();
    r.output = p.out;
    return r;
}

Process::Options scriptOn(const QString& script)
{
    Process::Options options;
    options.captureErr = true;
    options.input = script.toUtf8();
    return options;
}

} // namespace

QString commandsFolder()
{
    return QStringLiteral(QUELDA_ADMIN_COMMANDS);
}

QStringList shellArguments()
{
    // pkexec starts the shell with a minimal environment: the search path (our
    // emulations first) and the system root are set here. The outer shell reads
    // the whole script before running any of it, so a step that reads standard
    // input can never swallow the steps after it.
    QString prelude = QStringLiteral("PATH=") + shellQuote(commandsFolder())
        + QStringLiteral(":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin; export PATH; ");
    const QString root = Roots::systemRoot();
    if (!root.isEmpty())
        prelude +=
            QStringLiteral("QUELDA_SYSTEM_ROOT=") + shellQuote(root) + QStringLiteral("; export QUELDA_SYSTEM_ROOT; ");
    return {QStringLiteral("-ec"), prelude + QStringLiteral("eval \"$(cat)\" </dev/null")};
}

Process::Result PkexecRunner::start(const QString& script)
{
    return Process::run(QStringLiteral("/usr/bin/pkexec"), QStringList{QStringLiteral("/bin/sh")} + shellArguments(),
                        scriptOn(script));
}

Result PkexecRunner::run(const QString& script)
{
    const auto p = start(script);
    if (p.started && p.exitStatus == 126) {
        Result r;
        r.cancelled = true;
        return r;
    }
    return fromProcess(p);
}

Result RecordingRunner::run(const QString& script)
{
    scripts.append(script);
    if (cancel) {
        Result r;
        r.cancelled = true;
        return r;
    }
    return fromProcess(Process::run(QStringLiteral("/bin/sh"), shellArguments(), scriptOn(script)));
}

Runner& runner()
{
    QMutexLocker lock(&runnerMutex);
    return *current();
}

void setRunner(std::shared_ptr<Runner> r)
{
    QMutexLocker lock(&runnerMutex);
    current() = r ? std::move(r) : std::make_shared<PkexecRunner>();
}

QString shellQuote(const QString& value)
{
    QString out = QStringLiteral("'");
    for (QChar c : value) {
        if (c == u'\'')
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    out += u'\'';
    return out;
}

} // namespace Admin
