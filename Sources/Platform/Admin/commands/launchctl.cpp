// launchctl as the administrator scripts use it, for system daemons:
//   launchctl bootstrap system <plist>   loads a daemon's property list and starts it
//   launchctl bootout system/<label>     stops it (SIGTERM, then waits) and unloads it
//   launchctl print system/<label>       says whether it is loaded and its process
// Where systemd runs the machine (and no test system root is set) the daemon
// becomes a systemd unit, so it starts again at boot. Elsewhere this program
// supervises it itself: a detached process (its own session, standard streams on
// /dev/null, so the caller that reads our output to its end returns at once) that
// restarts the daemon while KeepAlive holds. Its state is one file per label under
// <system root>/var/lib/QueldaToolkit/launchd, where a user can see it.

#include "Plist.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Daemon {
    QString label;
    QStringList arguments;
    bool keepAlive = false;
};

int fail(const char* what, int code, const char* reason)
{
    std::fprintf(stderr, "%s failed: %d: %s\n", what, code, reason);
    return code;
}

bool validLabel(const QString& label)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,200}$"));
    return allowed.match(label).hasMatch();
}

QString stateFile(const QString& label)
{
    return Roots::system(QStringLiteral("/var/lib/QueldaToolkit/launchd/")) + label + QStringLiteral(".pid");
}

QString unitFile(const QString& label)
{
    return QStringLiteral("/etc/systemd/system/") + label + QStringLiteral(".service");
}

bool underSystemd()
{
    return Roots::systemRoot().isEmpty() && geteuid() == 0 && QFileInfo::exists(QStringLiteral("/run/systemd/system"));
}

// The supervisor of a label, when one is running: the pid in its state file,
// still a live launchctl process (a reused pid of another program is not ours).
pid_t supervisor(const QString& label)
{
    QFile f(stateFile(label));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const pid_t pid = pid_t(f.read(32).trimmed().toInt(&ok));
    if (!ok || pid <= 1)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    const qsizetype open = line.indexOf('(');
    if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != "launchctl")
        return 0;
    return line.mid(close + 2, 1) == "Z" ? 0 : pid;
}

std::optional<Daemon> readDaemon(const QString& path)
{
    const auto plist = Plist::readDictionary(path);
    if (!plist)
        return std::nullopt;
    Daemon d;
    d.label = plist->value(QStringLiteral("Label")).toString();
    if (plist->value(QStringLiteral("Label")).typeId() != QMetaType::QString || !validLabel(d.label))
        return std::nullopt;
    const QVariant args = plist->value(QStringLiteral("ProgramArguments"));
    if (args.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    for (const QVariant& a : args.toList()) {
        if (a.typeId() != QMetaType::QString)
            return std::nullopt;
        d.arguments.append(a.toString());
    }
    if (d.arguments.isEmpty() || !d.arguments.first().startsWith(u'/'))
        return std::nullopt;
    const QVariant keep = plist->value(QStringLiteral("KeepAlive"));
    d.keepAlive = keep.typeId() == QMetaType::Bool && keep.toBool();
    return d;
}

// A systemd command line word: double-quoted, with its specifiers and variables escaped.
QString unitWord(QString word)
{
    word.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'%', QStringLiteral("%%"));
    word.replace(u'$', QStringLiteral("$$"));
    return u'"' + word + u'"';
}

// Replaces this process by the program args[0] (an absolute path) with its arguments.
[[noreturn]] void execList(const QStringList& args)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

int systemctl(const QStringList& args)
{
    const pid_t pid = fork();
    if (pid == 0)
        execList(QStringList{QStringLiteral("/usr/bin/systemctl")} + args);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

[[noreturn]] void runDaemon(const Daemon& d)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execList(d.arguments);
}

// Waits up to `ms` for one of the signals in `set`; 0 when none came.
int waitSignal(const sigset_t& set, long ms)
{
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    int s;
    do
        s = sigtimedwait(&set, nullptr, &wait);
    while (s < 0 && errno == EINTR);
    return s < 0 ? 0 : s;
}

// Milliseconds before a daemon that ended is started again: as launchd, ten seconds
// when it ran less than ten (tests may shorten that), else one.
long restartPause(time_t ranSeconds)
{
    if (ranSeconds >= 10)
        return 1000;
    bool ok = false;
    const long ms = qEnvironmentVariableIntValue("QUELDA_LAUNCHD_THROTTLE_MS", &ok);
    return ok && ms > 0 && ms < 10000 ? ms : 10000;
}

[[noreturn]] void supervise(const Daemon& d, const QString& state)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGCHLD);
    for (;;) {
        const time_t started = time(nullptr);
        const pid_t child = fork();
        if (child == 0)
            runDaemon(d);
        bool stopping = false;
        for (;;) {
            const int s = waitSignal(set, 60000);
            if (s == SIGTERM || s == SIGINT) {
                stopping = true;
                if (child > 0)
                    kill(child, SIGTERM);
                break;
            }
            if (child <= 0 || waitpid(child, nullptr, WNOHANG) == child)
                break;
        }
        if (stopping) {
            // As launchd does: the daemon has its time to clean up, then it is killed.
            for (int i = 0; i < 200 && child > 0 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
                waitSignal(set, 100);
            if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
            QFile::remove(state);
            _exit(0);
        }
        if (!d.keepAlive) {
            QFile::remove(state);
            _exit(0);
        }
        const int s = waitSignal(set, restartPause(time(nullptr) - started));
        if (s == SIGTERM || s == SIGINT) {
            QFile::remove(state);
            _exit(0);
        }
    }
}

int bootstrap(const QString& plistPath)
{
    const auto daemon = readDaemon(plistPath);
    if (!daemon)
        return fail("Bootstrap", 5, "Input/output error");
    if (underSystemd()) {
        QString exec;
        for (const QString& a : daemon->arguments)
            exec += (exec.isEmpty() ? QString() : QStringLiteral(" ")) + unitWord(a);
        QFile unit(unitFile(daemon->label));
        if (unit.exists())
            return fail("Bootstrap", 5, "Input/output error");
        const QString text =
            QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nExecStart=%2\nRestart=%3\n\n"
                           "[Install]\nWantedBy=multi-user.target\n")
                .arg(daemon->label, exec, daemon->keepAlive ? QStringLiteral("always") : QStringLiteral("no"));
        if (!unit.open(QIODevice::WriteOnly) || unit.write(text.toUtf8()) < 0 || !unit.flush())
            return fail("Bootstrap", 5, "Input/output error");
        unit.close();
        systemctl({QStringLiteral("daemon-reload")});
        return systemctl(
                   {QStringLiteral("enable"), QStringLiteral("--now"), daemon->label + QStringLiteral(".service")})
                == 0
            ? 0
            : fail("Bootstrap", 5, "Input/output error");
    }
    const QString state = stateFile(daemon->label);
    if (supervisor(daemon->label) != 0)
        return fail("Bootstrap", 5, "Input/output error");
    if (!QDir().mkpath(QFileInfo(state).path()))
        return fail("Bootstrap", 5, "Input/output error");

    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGCHLD);
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return fail("Bootstrap", 5, "Input/output error");
    const pid_t first = fork();
    if (first < 0)
        return fail("Bootstrap", 5, "Input/output error");
    if (first == 0) {
        close(ready[0]);
        setsid();
        sigprocmask(SIG_BLOCK, &set, nullptr);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2)
            close(null);
        if (chdir("/") != 0)
            _exit(1);
        const pid_t second = fork();
        if (second != 0) {
            // The state is written before the caller returns, so a bootout right
            // after the bootstrap finds the daemon.
            QFile f(state);
            const bool written = second > 0 && f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && f.write(QByteArray::number(second) + '\n') > 0 && f.flush();
            if (!written && second > 0)
                kill(second, SIGTERM);
            const char answer = written ? 1 : 0;
            (void)!write(ready[1], &answer, 1);
            _exit(written ? 0 : 1);
        }
        close(ready[1]);
        supervise(*daemon, state);
    }
    close(ready[1]);
    char answer = 0;
    const bool ok = read(ready[0], &answer, 1) == 1 && answer == 1;
    close(ready[0]);
    waitpid(first, nullptr, 0);
    return ok ? 0 : fail("Bootstrap", 5, "Input/output error");
}

std::optional<QString> systemLabel(const QString& target)
{
    static const QString prefix = QStringLiteral("system/");
    if (!target.startsWith(prefix) || !validLabel(target.mid(prefix.size())))
        return std::nullopt;
    return target.mid(prefix.size());
}

int bootout(const QString& label)
{
    if (underSystemd() && QFileInfo::exists(unitFile(label))) {
        systemctl({QStringLiteral("disable"), QStringLiteral("--now"), label + QStringLiteral(".service")});
        QFile::remove(unitFile(label));
        systemctl({QStringLiteral("daemon-reload")});
        return 0;
    }
    const pid_t pid = supervisor(label);
    if (pid == 0) {
        QFile::remove(stateFile(label));
        return fail("Boot-out", 3, "No such process");
    }
    kill(pid, SIGTERM);
    // The supervisor removes its state once the daemon has ended.
    for (int i = 0; i < 3000 && supervisor(label) == pid; ++i)
        usleep(10000);
    return supervisor(label) == pid ? fail("Boot-out", 60, "Operation timed out") : 0;
}

int print(const QString& label)
{
    if (underSystemd() && QFileInfo::exists(unitFile(label)))
        return systemctl({QStringLiteral("status"), QStringLiteral("--no-pager"), label + QStringLiteral(".service")})
                == 0
            ? 0
            : 113;
    const pid_t pid = supervisor(label);
    if (pid == 0) {
        std::fprintf(stderr, "Could not find service \"%s\" in domain for system\n", label.toLocal8Bit().constData());
        return 113;
    }
    std::printf("system/%s = {\n\tstate = running\n\tsupervisor = %d\n}\n", label.toLocal8Bit().constData(), int(pid));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 3 && args[0] == QLatin1String("bootstrap") && args[1] == QLatin1String("system"))
        return bootstrap(args[2]);
    if (args.size() == 2 && (args[0] == QLatin1String("bootout") || args[0] == QLatin1String("print"))) {
        const auto label = systemLabel(args[1]);
        if (!label)
            return fail(args[0] == QLatin1String("print") ? "Print" : "Boot-out", 22, "Invalid argument");
        return args[0] == QLatin1String("print") ? print(*label) : bootout(*label);
    }
    std::fprintf(stderr, "Usage: launchctl bootstrap system <plist> | bootout system/<label> | print system/<label>\n");
    return 64;
}
