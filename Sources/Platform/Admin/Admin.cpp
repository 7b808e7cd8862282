#include "Admin.h"

#include "Process.h"
#include "Roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Admin {

namespace {

QMutex runnerMutex;
std::shared_ptr<Runner>& current()
{
    static std::shared_ptr<Runner> r = std::make_shared<PkexecRunner>();
    return r;
}

QString& chosenFolder()
{
    static QString folder;
    return folder;
}

// The system's part of the administrator shell's search path.
const QString systemSearchPath = QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");

// Owned by root and closed to group and others.
bool rootsOnly(const struct stat& st)
{
    return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Resolves `path` from "/" one component at a time, as the kernel does, and checks
// every folder it passes and every link it follows. A folder that does not exist
// is no danger when the folders above it are sound, except our own (`mustExist`).
std::optional<QString> unsafeFolder(const QString& path, bool mustExist)
{
    struct stat st {};
    if (lstat("/", &st) != 0 || !rootsOnly(st))
        return QStringLiteral("/");
    QStringList pending = path.split(u'/', Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            at = parentOf(at);
            continue;
        }
        const QString next = at == QLatin1String("/") ? u'/' + name : at + u'/' + name;
        const QByteArray bytes = QFile::encodeName(next);
        if (lstat(bytes.constData(), &st) != 0)
            return errno == ENOENT && !mustExist ? std::nullopt : std::optional<QString>(next);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(bytes.constData(), target, sizeof target - 1);
            if (st.st_uid != 0 || n <= 0 || ++links > 40)
                return next;
            const QString to = QFile::decodeName(QByteArray(target, n));
            pending = to.split(u'/', Qt::SkipEmptyParts) + pending;
            if (to.startsWith(u'/'))
                at = QStringLiteral("/");
            continue;
        }
        if (!S_ISDIR(st.st_mode) || !rootsOnly(st))
            return next;
        at = next;
    }
    return std::nullopt;
}

Result fromProcess(const Process::Result& p)
{
    Result r;
    if (!p.started) {
        r.refusal = Refusal::noPrompt;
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

QString programFolderFor(const QString& appFolder)
{
    const QString installed = QDir::cleanPath(appFolder + QStringLiteral("/" QUELDA_PROGRAMS_FROM_BIN));
    const auto holdsPrograms = [](const QString& folder) {
        return QFileInfo(folder + QStringLiteral("/admin-commands")).isDir();
    };
    if (holdsPrograms(installed))
        return installed;
    const QString stage = QStringLiteral(QUELDA_PROGRAMS_STAGE);
    if (!stage.isEmpty() && holdsPrograms(stage))
        return stage;
    // A program that is not installed is somewhere inside its build folder, the one
    // that holds CMakeCache.txt. Found this way, no path of the build is compiled
    // into a program that is later installed.
    for (QString at = QDir::cleanPath(appFolder); at.startsWith(u'/'); at = parentOf(at)) {
        if (QFileInfo(at + QStringLiteral("/CMakeCache.txt")).isFile())
            return at + QStringLiteral("/" QUELDA_PROGRAMS_IN_BUILD);
        if (at == QLatin1String("/"))
            break;
    }
    // Named as an installation would hold it, so a refusal says where it is missing.
    return installed;
}

QString programFolder()
{
    QMutexLocker lock(&runnerMutex);
    QString& chosen = chosenFolder();
    if (chosen.isEmpty()) {
        // The emulations run without an application object; they find the program
        // through the kernel.
        const QString appFolder = QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        chosen = programFolderFor(appFolder);
    }
    return chosen;
}

void setProgramFolder(const QString& folder)
{
    QMutexLocker lock(&runnerMutex);
    chosenFolder() = folder;
}

QString commandsFolder()
{
    return programFolder() + QStringLiteral("/admin-commands");
}

std::optional<QString> unsafeCommandPath()
{
    const QString commands = commandsFolder();
    if (auto unsafe = unsafeFolder(commands, true))
        return unsafe;
    for (const QString& folder : systemSearchPath.split(u':')) {
        if (auto unsafe = unsafeFolder(folder, false))
            return unsafe;
    }
    DIR* dir = opendir(QFile::encodeName(commands).constData());
    if (!dir)
        return commands;
    std::optional<QString> found;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || !rootsOnly(st)) {
            found = commands + u'/' + QFile::decodeName(name);
            break;
        }
    }
    closedir(dir);
    return found;
}

QStringList shellArguments()
{
    // pkexec starts the shell with a minimal environment: the search path (our
    // emulations first) and the system root are set here. The outer shell reads
    // the whole script before running any of it, so a step that reads standard
    // input can never swallow the steps after it.
    QString prelude = QStringLiteral("PATH=") + shellQuote(commandsFolder()) + u':' + systemSearchPath
        + QStringLiteral("; export PATH; ");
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
    if (auto unsafe = unsafeCommandPath()) {
        Result r;
        r.refusal = Refusal::unsafeCommands;
        r.refusedPath = *unsafe;
        return r;
    }
    const auto p = start(script);
    if (p.started && p.exitStatus == 126) {
        Result r;
        r.cancelled = true;
        return r;
    }
    Result r = fromProcess(p);
    if (p.started && p.exitStatus == 127) {
        // pkexec's own lines, in the words it prints them.
        const QByteArray& err = p.err;
        if (err.startsWith("Error getting authority"))
            r.refusal = Refusal::noAuthority;
        else if (err.startsWith("Error executing command as another user: No authentication agent found"))
            r.refusal = Refusal::noAgent;
        else if (err.startsWith("Error executing command as another user: Not authorized"))
            r.refusal = Refusal::notAuthorized;
    }
    return r;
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
