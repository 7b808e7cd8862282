#include "Admin.h"

#include "Process.h"
#include "Roots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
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

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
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

Process::Options scriptOn(int scriptFd)
{
    Process::Options options;
    options.captureErr = true;
    options.inputFd = scriptFd;
    return options;
}

// The language root's tools write their messages in: the application's own, when
// its name is a plain locale name.
QString rootLocale()
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.@-]{1,64}$"));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return plain.match(value).hasMatch() ? value : QStringLiteral("C.UTF-8");
    }
    return QStringLiteral("C.UTF-8");
}

Result scriptRefused()
{
    Result r;
    r.refusal = Refusal::scriptTampered;
    return r;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size_t(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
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
    if (auto unsafe = unsafeWay(commands, {.mustExist = true}))
        return unsafe;
    for (const QString& folder : systemSearchPath.split(u':')) {
        if (auto unsafe = unsafeWay(folder, {}))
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
            || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            found = commands + u'/' + QFile::decodeName(name);
            break;
        }
    }
    closedir(dir);
    return found;
}

QStringList rootCommand(const QStringList& extra)
{
    // pkexec hands the shell a small environment of its own choosing; the shell
    // replaces it with a fixed one, so nothing of the caller's reaches root but
    // what is named here. The inner shell reads the whole script before running
    // any of it, so a step that reads standard input can never swallow the steps
    // after it; every step reads the null device.
    QStringList environment{QStringLiteral("PATH=") + commandsFolder() + u':' + systemSearchPath,
                            QStringLiteral("HOME=/root"), QStringLiteral("LANG=") + rootLocale(),
                            QStringLiteral("LC_ALL=") + rootLocale()};
    environment += extra;
    QString line = QStringLiteral("umask 022 && exec /usr/bin/env -i");
    for (const QString& variable : environment)
        line += u' ' + shellQuote(variable);
    line += QStringLiteral(" /bin/sh -ec ") + shellQuote(QStringLiteral("eval \"$(cat)\" </dev/null"));
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), line};
}

std::optional<SealedScript> SealedScript::make(const QByteArray& script)
{
    const int fd = memfd_create("quelda-admin-script", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return std::nullopt;
    SealedScript sealed(fd);
    constexpr int all = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (!writeAll(fd, script.constData(), script.size()) || fcntl(fd, F_ADD_SEALS, all) != 0
        || (fcntl(fd, F_GET_SEALS) & all) != all)
        return std::nullopt;
    // Between its making and its sealing another program could have opened the
    // file and written into it: only the bytes of the script count.
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size != script.size())
        return std::nullopt;
    QByteArray back(script.size(), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < back.size()) {
        const ssize_t n = pread(fd, back.data() + got, size_t(back.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        got += n;
    }
    if (back != script || lseek(fd, 0, SEEK_SET) != 0)
        return std::nullopt;
    return sealed;
}

SealedScript::SealedScript(SealedScript&& other) noexcept
    : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

SealedScript::~SealedScript()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList testVariables()
{
    QStringList variables;
    const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
    for (const QString& name : mine.keys()) {
        if (name == QLatin1String("QUELDA_SYSTEM_ROOT") || name.endsWith(QLatin1String("SAN_OPTIONS"))
            || (name.startsWith(QLatin1String("QUELDA_")) && name.endsWith(QLatin1String("_MS"))))
            variables.append(name + u'=' + mine.value(name));
    }
    return variables;
}

Process::Result PkexecRunner::elevate(const QStringList& command, int scriptFd)
{
    return Process::run(QStringLiteral("/usr/bin/pkexec"), command, scriptOn(scriptFd));
}

Result PkexecRunner::run(const QString& script)
{
    if (auto unsafe = unsafeCommandPath()) {
        Result r;
        r.refusal = Refusal::unsafeCommands;
        r.refusedPath = *unsafe;
        return r;
    }
    const auto sealed = SealedScript::make(script.toUtf8());
    if (!sealed)
        return scriptRefused();
    const auto p = elevate(rootCommand(rootExtras), sealed->fd());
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
    const auto sealed = SealedScript::make(script.toUtf8());
    if (!sealed)
        return scriptRefused();
    const QStringList command = rootCommand(testVariables());
    return fromProcess(Process::run(command.first(), command.mid(1), scriptOn(sealed->fd())));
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
