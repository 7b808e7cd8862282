// launchctl for the two launchd domains the application uses: "system" (daemons,
// changed by administrator scripts) and "gui/<uid>" (a user's agents, changed with
// that user's rights):
//   launchctl bootstrap <domain> <plist>          loads a job's property list and starts it
//   launchctl bootout <domain>/<label>            stops it (SIGTERM, then waits) and unloads it
//   launchctl bootout <domain> <plist>            the same for the job of a property list
//   launchctl print <domain>/<label>              says whether it is loaded and running
//   launchctl enable|disable <domain>/<label>     clears or sets the label's disabled mark,
//                                                 which keeps bootstrap from loading it
//   launchctl print-disabled <domain>             the marks: "label" => disabled|enabled
//   launchctl list                                the caller's loaded agents: PID, status, label
// Where systemd runs the machine (and no test system root is set) a system daemon
// becomes a systemd unit, so it starts again at boot, and print asks systemd about
// it whoever asks. Elsewhere this program
// supervises a job itself: a detached process (its own session, standard streams on
// /dev/null, so the caller that reads our output to its end returns at once) that
// restarts the job while KeepAlive holds. The system domain's state is one file per
// label (and the disabled marks) under <system root>/var/lib/QueldaToolkit/launchd,
// root's to change; a user domain's lies in that user's home, under
// ~/.local/state/QueldaToolkit/launchd, where the user can change it. So a user's
// domain is changed only with that user's rights (root included is refused), and
// state is read only from a folder that belongs to its domain, never through a link.

#include "BoundedRead.h"
#include "Plist.h"
#include "Roots.h"
#include "WayRules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Daemon {
    QString label;
    QStringList arguments;
    bool keepAlive = false;
};

// A launchd domain: its name as launchctl writes it and the folder of its state,
// which lies below `base` (the system root, or the user's home).
struct Domain {
    QString name; // "system" or "gui/<uid>"
    QString stateDir;
    bool system = false;
    uid_t user = 0;
    QString base;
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

// The home folder of a user: the caller's own from $HOME (so a test's home is
// honoured), anyone else's from the user database: the system root's /etc/passwd
// where a test's root stands in for the system, else the system's own.
QString homeOf(uid_t user)
{
    if (user == getuid())
        return Roots::home();
    if (!Roots::systemRoot().isEmpty()) {
        QString home;
        if (FILE* f = std::fopen(QFile::encodeName(Roots::system(QStringLiteral("/etc/passwd"))).constData(), "re")) {
            while (const passwd* pw = fgetpwent(f)) {
                if (pw->pw_uid == user && pw->pw_dir) {
                    home = QFile::decodeName(pw->pw_dir);
                    break;
                }
            }
            std::fclose(f);
        }
        return home;
    }
    const struct passwd* pw = getpwuid(user);
    return pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QString();
}

// "system" or "gui/<uid>" of a user that exists.
std::optional<Domain> domainNamed(const QString& name)
{
    if (name == QLatin1String("system"))
        return Domain{name, Roots::system(QStringLiteral("/var/lib/QueldaToolkit/launchd/")), true, 0,
                      Roots::system(QStringLiteral("/"))};
    static const QRegularExpression gui(QStringLiteral("^gui/([0-9]{1,10})$"));
    const auto m = gui.match(name);
    bool ok = false;
    const qulonglong id = m.hasMatch() ? m.captured(1).toULongLong(&ok) : 0;
    if (!ok || id > 0xfffffffeULL)
        return std::nullopt;
    const QString home = homeOf(uid_t(id));
    if (home.isEmpty())
        return std::nullopt;
    return Domain{name, home + QStringLiteral("/.local/state/QueldaToolkit/launchd/"), false, uid_t(id), home};
}

// "<domain>/<label>" split into its domain and a label we accept.
std::optional<std::pair<Domain, QString>> serviceTarget(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(u'/');
    if (slash <= 0)
        return std::nullopt;
    const auto domain = domainNamed(target.left(slash));
    const QString label = target.mid(slash + 1);
    if (!domain || !validLabel(label))
        return std::nullopt;
    return std::pair{*domain, label};
}

// Who may own what a domain keeps: root, or the caller (a test's system domain is
// kept by whoever runs it), for the system; the user alone for a user's domain.
bool ownsState(const Domain& domain, uid_t owner)
{
    return domain.system ? owner == 0 || owner == geteuid() : owner == domain.user;
}

// The state folder is the domain's own: every folder from its base down is a real
// folder (never a link), belongs to the domain, and a system folder is closed to
// group and others. Only then are its files read or written, and never through a
// link of their own.
// A user's domain is changed with that user's rights only: its jobs run as that
// user, and root never acts on what the user's files say.
bool mayChange(const Domain& domain)
{
    return domain.system || domain.user == geteuid();
}

bool stateDirSound(const Domain& domain)
{
    QString at = domain.base;
    while (at.endsWith(u'/') && at.size() > 1)
        at.chop(1);
    const QString rest = domain.stateDir.mid(domain.base.size());
    for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        struct stat st {};
        if (lstat(QFile::encodeName(at).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !ownsState(domain, st.st_uid)
            || (domain.system && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0))
            return false;
    }
    return true;
}

// A state file's bytes (at most `limit`), read without following a link.
QByteArray readState(const QString& path, qint64 limit)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile f;
    struct stat st {};
    QByteArray bytes;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = BoundedRead::upTo(f, limit);
    else
        close(fd);
    return bytes;
}

QString stateFile(const Domain& domain, const QString& label)
{
    return domain.stateDir + label + QStringLiteral(".pid");
}

QString disabledFile(const Domain& domain)
{
    return domain.stateDir + QStringLiteral("disabled.plist");
}

// The disabled marks: label → true (disabled) or false (enabled again).
QVariantMap disabledMarks(const Domain& domain)
{
    const auto value = Plist::parse(readState(disabledFile(domain), Plist::maxFileBytes));
    return value && value->typeId() == QMetaType::QVariantMap ? value->toMap() : QVariantMap();
}

bool isDisabled(const Domain& domain, const QString& label)
{
    const QVariant mark = disabledMarks(domain).value(label);
    return mark.typeId() == QMetaType::Bool && mark.toBool();
}

QString unitFile(const QString& label)
{
    return QStringLiteral("/etc/systemd/system/") + label + QStringLiteral(".service");
}

// systemd runs this machine (and no test system root stands in for it).
bool systemdRuns()
{
    return Roots::systemRoot().isEmpty() && QFileInfo::exists(QStringLiteral("/run/systemd/system"));
}

// Daemons are systemd units: made and removed by root.
bool underSystemd(const Domain& domain)
{
    return domain.system && geteuid() == 0 && systemdRuns();
}

// The supervisor of a label, when one is running: the pid in its state file, still
// a live launchctl process of the domain's owner (a reused pid of another program,
// or a pid someone wrote into a folder of theirs, is not ours to signal).
pid_t supervisor(const Domain& domain, const QString& label)
{
    bool ok = false;
    const pid_t pid = pid_t(readState(stateFile(domain, label), 32).trimmed().toInt(&ok));
    if (!ok || pid <= 1)
        return 0;
    struct stat owner {};
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    if (stat(proc.constData(), &owner) != 0 || !ownsState(domain, owner.st_uid))
        return 0;
    QFile stat(QString::fromLatin1(proc + "/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.read(512);
    const qsizetype close = line.lastIndexOf(')');
    const qsizetype open = line.indexOf('(');
    if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != "launchctl")
        return 0;
    return line.mid(close + 2, 1) == "Z" ? 0 : pid;
}

// As launchd: a file a job is made of counts only when nobody but the domain's user
// or root owns it and neither group nor others can write it; a property list is
// never a link.
bool ownedSafely(const Domain& domain, const struct stat& st)
{
    const uid_t owner = domain.system ? geteuid() : domain.user;
    return S_ISREG(st.st_mode) && (st.st_uid == owner || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int refuseUnsafe(const QString& path)
{
    std::fprintf(stderr, "%s: Path had bad ownership/permissions\n", QFile::encodeName(path).constData());
    return fail("Bootstrap", 5, "Input/output error");
}

// The job of a property list: read once, from the file itself (never through a
// link), so what was checked is what is loaded.
std::optional<Daemon> readDaemon(const Domain& domain, const QString& path, bool* unsafe)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *unsafe = errno == ELOOP;
        return std::nullopt;
    }
    struct stat st {};
    QFile file;
    const bool safe = fstat(fd, &st) == 0 && ownedSafely(domain, st);
    const bool opened = safe && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!opened)
        close(fd);
    if (!safe) {
        *unsafe = true;
        return std::nullopt;
    }
    const auto value = opened ? Plist::parse(file.read(Plist::maxFileBytes)) : std::nullopt;
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap dictionary = value->toMap();
    const QVariantMap* plist = &dictionary;
    Daemon d;
    d.label = plist->value(QStringLiteral("Label")).toString();
    if (plist->value(QStringLiteral("Label")).typeId() != QMetaType::QString || !validLabel(d.label))
        return std::nullopt;
    const QVariant program = plist->value(QStringLiteral("Program"));
    const QVariant args = plist->value(QStringLiteral("ProgramArguments"));
    if (args.typeId() != QMetaType::QVariantList && program.typeId() != QMetaType::QString)
        return std::nullopt;
    for (const QVariant& a : args.toList()) {
        if (a.typeId() != QMetaType::QString)
            return std::nullopt;
        d.arguments.append(a.toString());
    }
    // Program names the file to run; the arguments keep their own first word.
    if (program.typeId() == QMetaType::QString) {
        if (d.arguments.isEmpty())
            d.arguments.append(program.toString());
        else
            d.arguments[0] = program.toString();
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

int bootstrap(const Domain& domain, const QString& plistPath)
{
    bool unsafe = false;
    const auto daemon = readDaemon(domain, plistPath, &unsafe);
    if (unsafe)
        return refuseUnsafe(plistPath);
    if (!daemon)
        return fail("Bootstrap", 5, "Input/output error");
    // Root runs the program as long as the job stays: neither it nor any folder on
    // the way to it (nor a link followed) may be someone else's to replace later.
    const QString& programPath = daemon->arguments.first();
    struct stat program {};
    if (stat(QFile::encodeName(programPath).constData(), &program) != 0 || !ownedSafely(domain, program))
        return refuseUnsafe(programPath);
    if (domain.system
        && (!programPath.startsWith(u'/')
            || Admin::unsafeWay(programPath,
                                {.mustExist = true, .file = true, .owner = geteuid(), .trusted = domain.base})))
        return refuseUnsafe(programPath);
    if (!mayChange(domain))
        return fail("Bootstrap", 1, "Operation not permitted");
    // A disabled service is not loaded: that is what the mark is for.
    if (isDisabled(domain, daemon->label))
        return fail("Bootstrap", 5, "Input/output error");
    if (underSystemd(domain)) {
        QString exec;
        for (const QString& a : daemon->arguments)
            exec += (exec.isEmpty() ? QString() : QStringLiteral(" ")) + unitWord(a);
        const QByteArray text =
            QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nExecStart=%2\nRestart=%3\n\n"
                           "[Install]\nWantedBy=multi-user.target\n")
                .arg(daemon->label, exec, daemon->keepAlive ? QStringLiteral("always") : QStringLiteral("no"))
                .toUtf8();
        // A new file of root's that all may read and none but root may write, never
        // through a link, whatever the umask.
        const int fd = open(QFile::encodeName(unitFile(daemon->label)).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return fail("Bootstrap", 5, "Input/output error");
        const bool written =
            fchmod(fd, 0644) == 0 && write(fd, text.constData(), size_t(text.size())) == text.size() && fsync(fd) == 0;
        if (close(fd) != 0 || !written) {
            QFile::remove(unitFile(daemon->label));
            return fail("Bootstrap", 5, "Input/output error");
        }
        systemctl({QStringLiteral("daemon-reload")});
        return systemctl(
                   {QStringLiteral("enable"), QStringLiteral("--now"), daemon->label + QStringLiteral(".service")})
                == 0
            ? 0
            : fail("Bootstrap", 5, "Input/output error");
    }
    const QString state = stateFile(domain, daemon->label);
    if (!QDir().mkpath(QFileInfo(state).path()) || !stateDirSound(domain))
        return fail("Bootstrap", 5, "Input/output error");
    if (supervisor(domain, daemon->label) != 0)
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
            const QByteArray pidText = QByteArray::number(second) + '\n';
            const int fd = second > 0 ? open(QFile::encodeName(state).constData(),
                                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)
                                      : -1;
            const bool written = fd >= 0 && write(fd, pidText.constData(), size_t(pidText.size())) == pidText.size();
            if (fd >= 0)
                close(fd);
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

int bootout(const Domain& domain, const QString& label)
{
    if (underSystemd(domain) && QFileInfo::exists(unitFile(label))) {
        systemctl({QStringLiteral("disable"), QStringLiteral("--now"), label + QStringLiteral(".service")});
        QFile::remove(unitFile(label));
        systemctl({QStringLiteral("daemon-reload")});
        return 0;
    }
    if (!mayChange(domain))
        return fail("Boot-out", 1, "Operation not permitted");
    const pid_t pid = stateDirSound(domain) ? supervisor(domain, label) : 0;
    if (pid == 0)
        return fail("Boot-out", 3, "No such process");
    if (kill(pid, SIGTERM) != 0)
        return fail("Boot-out", 1, "Operation not permitted");
    // The supervisor removes its state once the job has ended.
    for (int i = 0; i < 3000 && supervisor(domain, label) == pid; ++i)
        usleep(10000);
    return supervisor(domain, label) == pid ? fail("Boot-out", 60, "Operation timed out") : 0;
}

// The running program of a supervisor: its child, when it has one now.
pid_t childOf(pid_t parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.read(512);
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // After the name: the state, then the parent's pid.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[1].toInt() == int(parent))
            return pid_t(pid);
    }
    return 0;
}

int print(const Domain& domain, const QString& label)
{
    const QByteArray target = (domain.name + u'/' + label).toLocal8Bit();
    // Anyone may ask systemd how a unit is; the startup page asks as the user.
    if (domain.system && systemdRuns() && QFileInfo::exists(unitFile(label))) {
        const bool active =
            systemctl({QStringLiteral("is-active"), QStringLiteral("--quiet"), label + QStringLiteral(".service")})
            == 0;
        std::printf("%s = {\n\tstate = %s\n}\n", target.constData(), active ? "running" : "not running");
        return 0;
    }
    const pid_t pid = stateDirSound(domain) ? supervisor(domain, label) : 0;
    if (pid == 0) {
        std::fprintf(stderr, "Could not find service \"%s\" in domain for %s\n", label.toLocal8Bit().constData(),
                     domain.system ? "system" : "user gui");
        return 113;
    }
    const pid_t child = childOf(pid);
    if (child != 0)
        std::printf("%s = {\n\tstate = running\n\tpid = %d\n\tsupervisor = %d\n}\n", target.constData(), int(child),
                    int(pid));
    else
        std::printf("%s = {\n\tstate = not running\n\tsupervisor = %d\n}\n", target.constData(), int(pid));
    return 0;
}

int setDisabled(const Domain& domain, const QString& label, bool disabled)
{
    if (!mayChange(domain) || !QDir().mkpath(domain.stateDir) || !stateDirSound(domain))
        return fail(disabled ? "Disable" : "Enable", 1, "Operation not permitted");
    QVariantMap marks = disabledMarks(domain);
    marks.insert(label, disabled);
    return Plist::writeFile(disabledFile(domain), marks, Plist::Format::Xml)
        ? 0
        : fail(disabled ? "Disable" : "Enable", 1, "Operation not permitted");
}

int printDisabled(const Domain& domain)
{
    const QVariantMap marks = disabledMarks(domain);
    std::printf("disabled services = {\n");
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        if (it.value().typeId() == QMetaType::Bool && validLabel(it.key()))
            std::printf("\t\"%s\" => %s\n", it.key().toLocal8Bit().constData(),
                        it.value().toBool() ? "disabled" : "enabled");
    }
    std::printf("}\n");
    return 0;
}

// The caller's loaded agents, as launchctl list prints them: the pid of a running
// job or "-", the last exit status, the label.
int list()
{
    const auto domain = domainNamed(QStringLiteral("gui/") + QString::number(getuid()));
    std::printf("PID\tStatus\tLabel\n");
    if (!domain || !stateDirSound(*domain))
        return 0;
    QStringList labels;
    for (const QString& name : QDir(domain->stateDir).entryList({QStringLiteral("*.pid")}, QDir::Files, QDir::Name)) {
        const QString label = name.chopped(4);
        if (validLabel(label) && supervisor(*domain, label) != 0)
            labels.append(label);
    }
    for (const QString& label : std::as_const(labels)) {
        const pid_t child = childOf(supervisor(*domain, label));
        const QByteArray pid = child != 0 ? QByteArray::number(child) : QByteArray("-");
        std::printf("%s\t0\t%s\n", pid.constData(), label.toLocal8Bit().constData());
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr,
                 "Usage: launchctl bootstrap <domain> <plist> | bootout <domain>/<label> | bootout <domain> <plist>\n"
                 "       | print <domain>/<label> | enable|disable <domain>/<label> | print-disabled <domain> | list\n"
                 "where <domain> is system or gui/<uid>\n");
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    // What this program makes is never open to others, whatever its caller's umask.
    umask(022);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString verb = args.value(0);
    if (args.size() == 1 && verb == QLatin1String("list"))
        return list();
    if (args.size() == 3 && (verb == QLatin1String("bootstrap") || verb == QLatin1String("bootout"))) {
        const auto domain = domainNamed(args[1]);
        if (!domain)
            return fail(verb == QLatin1String("bootstrap") ? "Bootstrap" : "Boot-out", 22, "Invalid argument");
        if (verb == QLatin1String("bootstrap"))
            return bootstrap(*domain, args[2]);
        // Only the label matters for stopping a job.
        const auto plist = Plist::readDictionary(args[2]);
        const QVariant label = plist ? plist->value(QStringLiteral("Label")) : QVariant();
        if (label.typeId() != QMetaType::QString || !validLabel(label.toString()))
            return fail("Boot-out", 5, "Input/output error");
        return bootout(*domain, label.toString());
    }
    if (args.size() == 2 && verb == QLatin1String("print-disabled")) {
        const auto domain = domainNamed(args[1]);
        return domain ? printDisabled(*domain) : fail("Print", 22, "Invalid argument");
    }
    static const QStringList onTargets{QStringLiteral("bootout"), QStringLiteral("print"), QStringLiteral("enable"),
                                       QStringLiteral("disable")};
    if (args.size() == 2 && onTargets.contains(verb)) {
        const auto target = serviceTarget(args[1]);
        if (!target)
            return fail("Could not parse service target", 22, "Invalid argument");
        const auto& [domain, label] = *target;
        if (verb == QLatin1String("bootout"))
            return bootout(domain, label);
        if (verb == QLatin1String("print"))
            return print(domain, label);
        return setDisabled(domain, label, verb == QLatin1String("disable"));
    }
    return usage();
}
