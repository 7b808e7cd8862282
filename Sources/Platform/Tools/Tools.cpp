#include "Tools.h"

#include "Admin.h"
#include "DefaultsTool.h"
#include "DesktopSettings.h"
#include "DisplaySleep.h"
#include "FileVault.h"
#include "Firewall.h"
#include "NetworkActivity.h"
#include "NetworkQuality.h"
#include "PackageSources.h"
#include "ProcessStatus.h"
#include "Roots.h"
#include "SwVers.h"
#include "SystemIntegrity.h"
#include "SystemProfiler.h"

#include <QHash>
#include <QMutex>

#include <cerrno>
#include <unistd.h>

namespace Tools {

namespace {

QMutex tableMutex;
QStringList requests;

Entry same()
{
    return {Entry::Kind::Same, {}, {}, {}};
}
Entry program(const QString& p, const QStringList& prefix = {})
{
    return {Entry::Kind::Program, p, prefix, {}};
}
Entry missing()
{
    return {Entry::Kind::Missing, {}, {}, {}};
}

// A tool answered in this process; like a child's, its error output reaches only
// callers that capture it.
Entry emulated(Emulation tool)
{
    return {Entry::Kind::Emulated,
            {},
            {},
            [tool = std::move(tool)](const QStringList& args, const Process::Options& options) {
                Process::Result r = tool(args, options);
                if (!options.captureErr)
                    r.err.clear();
                return r;
            }};
}

QHash<QString, Entry>& table()
{
    static QHash<QString, Entry> t = [] {
        QHash<QString, Entry> rows;
        // Shells and POSIX tools that behave alike on both systems.
        for (const char* p :
             {"/bin/sh",         "/bin/bash",      "/bin/ls",          "/bin/cat",        "/bin/mkdir",
              "/bin/rm",         "/bin/mv",        "/bin/cp",          "/bin/chmod",      "/usr/bin/env",
              "/usr/bin/pgrep",  "/usr/bin/zip",   "/usr/bin/bsdtar",  "/usr/bin/gzip",   "/usr/bin/gunzip",
              "/usr/bin/bzip2",  "/usr/bin/bunzip2", "/usr/bin/xz",     "/usr/bin/uname",  "/usr/bin/whoami",
              "/usr/bin/id"})
            rows.insert(QString::fromLatin1(p), same());
        rows.insert(QStringLiteral("/usr/bin/tar"), program(QStringLiteral("/usr/bin/bsdtar")));
        // Linux's own ps averages the processor share over a process's whole life
        // and names processes differently; the emulation answers as the callers expect.
        rows.insert(QStringLiteral("/bin/ps"), emulated([](const QStringList& args, const Process::Options&) {
                        return ProcessStatus::run(args);
                    }));
        // Debian's lsof takes the same arguments and prints the same columns.
        rows.insert(QStringLiteral("/usr/sbin/lsof"), program(QStringLiteral("/usr/bin/lsof")));
        // Linux has no per-process traffic tool; the kernel's socket diagnostics answer.
        rows.insert(QStringLiteral("/usr/bin/nettop"), emulated(&NetworkActivity::run));
        // Linux programs the stand-ins ask: the sound server's control tool and the
        // desktop's video thumbnailer.
        rows.insert(QStringLiteral("/usr/bin/pactl"), same());
        rows.insert(QStringLiteral("/usr/bin/ffmpegthumbnailer"), same());
        // The service manager, asked about the services it starts.
        rows.insert(QStringLiteral("/usr/bin/systemctl"), same());
        // The package managers the uninstaller removes applications with, and
        // APT's dry run that says what a removal would take along.
        rows.insert(QStringLiteral("/usr/bin/flatpak"), same());
        rows.insert(QStringLiteral("/usr/bin/pkcon"), same());
        rows.insert(QStringLiteral("/usr/bin/apt-get"), same());
        // The desktop's settings (the proxies of the network page).
        rows.insert(QStringLiteral("/usr/bin/gsettings"), same());
        // The speed test's measurement is speedtest-cli, its answer turned into the
        // network-quality tool's; a measurement without it is a tool that is missing.
        rows.insert(QStringLiteral("/usr/bin/speedtest-cli"), same());
        rows.insert(QStringLiteral("/usr/bin/networkQuality"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options& options) {
                         if (args != QStringList{QStringLiteral("-c")}) {
                             Process::Result refused;
                             refused.started = true;
                             refused.exitStatus = 1;
                             return refused;
                         }
                         const QString program = speedtestProgram();
                         if (program.isEmpty()) {
                             Process::Result missingTool;
                             missingTool.startError = ENOENT;
                             return missingTool;
                         }
                         Process::Options measuring = options;
                         measuring.timeLimitMs = NetworkQuality::timeLimitMs;
                         Process::Result r = Process::run(program, NetworkQuality::measureArguments(), measuring);
                         r.out = NetworkQuality::fromSpeedtest(r.out);
                         return r;
                     }});
        // Linux's ping with the macOS options translated.
        rows.insert(QStringLiteral("/sbin/ping"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options& options) {
                         return Process::run(QStringLiteral("/usr/bin/ping"), pingArguments(args), options);
                     }});
        // Preference domains are this program's own files; the tool works on them.
        rows.insert(QStringLiteral("/usr/bin/defaults"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options& options) {
                         const DefaultsTool::Output o = DefaultsTool::run(args);
                         Process::Result r;
                         r.started = true;
                         r.exitStatus = o.status;
                         r.out = o.out;
                         if (options.captureErr)
                             r.err = o.err;
                         return r;
                     }});
        // Only the display sleep of the power settings exists here.
        rows.insert(QStringLiteral("/usr/bin/pmset"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options&) {
                         Process::Result r;
                         r.started = true;
                         r.exitStatus = DisplaySleep::pmset(args);
                         return r;
                     }});
        // The machine's report and version, in the shapes the macOS tools print.
        rows.insert(QStringLiteral("/usr/sbin/system_profiler"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options&) {
                         return SystemProfiler::run(args);
                     }});
        rows.insert(QStringLiteral("/usr/bin/sw_vers"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options&) {
                         return SwVers::run(args);
                     }});
        // Our emulations of macOS tools that administrator scripts run as well: one
        // program serves both, in the folder of administrator commands.
        rows.insert(QStringLiteral("/bin/launchctl"), program(Admin::commandsFolder() + QStringLiteral("/launchctl")));
        rows.insert(QString::fromLatin1(lsregisterPath),
                    program(Admin::commandsFolder() + QStringLiteral("/lsregister")));
        rows.insert(QStringLiteral("/usr/bin/tccutil"), program(Admin::commandsFolder() + QStringLiteral("/tccutil")));
        // The protections the security review checks, each answered by its Linux
        // counterpart: disk encryption by dm-crypt, the firewall by ufw or
        // firewalld, integrity protection by Secure Boot and the kernel's
        // lockdown, the application gatekeeper by APT's signature checks.
        rows.insert(QStringLiteral("/usr/bin/fdesetup"), emulated([](const QStringList& args, const Process::Options&) {
                        return FileVault::fdesetup(args);
                    }));
        rows.insert(
            QStringLiteral("/usr/libexec/ApplicationFirewall/socketfilterfw"),
            emulated([](const QStringList& args, const Process::Options&) { return Firewall::socketfilterfw(args); }));
        rows.insert(QStringLiteral("/usr/bin/csrutil"), emulated([](const QStringList& args, const Process::Options&) {
                        return SystemIntegrity::csrutil(args);
                    }));
        rows.insert(QStringLiteral("/usr/sbin/spctl"), emulated([](const QStringList& args, const Process::Options&) {
                        return PackageSources::spctl(args);
                    }));
        // Never let these reach a Linux process: a restart is recorded. The programs
        // it names read their settings here from the desktop, which applies them as
        // they are written; where no desktop does, there is nothing to restart.
        rows.insert(QStringLiteral("/usr/bin/killall"),
                    {Entry::Kind::Emulated, {}, {}, [](const QStringList& args, const Process::Options& options) {
                         recordRequest(QStringLiteral("killall ") + args.join(u' '));
                         if (DesktopSettings::appliesLive(args.value(0))) {
                             Process::Result r;
                             r.started = true;
                             r.exitStatus = 0;
                             return r;
                         }
                         Process::Result r = Process::refusal("No matching processes belonging to you were found\n");
                         if (!options.captureErr)
                             r.err.clear();
                         return r;
                     }});
        // macOS services without a counterpart here.
        rows.insert(QStringLiteral("/usr/bin/mdfind"), missing());
        rows.insert(QStringLiteral("/usr/bin/osascript"), missing());
        return rows;
    }();
    return t;
}

bool isExecutableFile(const QString& path)
{
    return !path.isEmpty() && access(path.toLocal8Bit().constData(), X_OK) == 0;
}

bool insideHome(const QString& path)
{
    const QString home = Roots::home();
    return path.startsWith(home + u'/');
}

} // namespace

QString speedtestProgram()
{
    // The search path decides, as in the user's shell: Debian's profile puts
    // ~/.local/bin ahead of /usr/bin, so a copy the user installed with pip wins
    // over the package's. Folders of the search path are system locations (inside
    // a test's root), those in the home the user's own.
    const QString home = Roots::home();
    QStringList folders = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    folders.append(Roots::inHome(QStringLiteral(".local/bin")));
    for (const QString& folder : std::as_const(folders)) {
        if (!folder.startsWith(u'/'))
            continue;
        const QString program =
            (insideHome(folder) || folder == home ? folder : Roots::system(folder)) + QStringLiteral("/speedtest-cli");
        if (isExecutableFile(program))
            return program;
    }
    // A search path without /usr/bin still finds the package's.
    return executable(QStringLiteral("/usr/bin/speedtest-cli"));
}

QStringList pingArguments(const QStringList& args)
{
    QStringList out = args;
    // Options come before the host, and each of -c and -t takes a value.
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == QLatin1String("-t"))
            out[i] = QStringLiteral("-w");
        if (out[i].startsWith(u'-') && out[i].size() == 2)
            ++i;
    }
    return out;
}

void set(const QString& toolPath, Entry entry)
{
    QMutexLocker lock(&tableMutex);
    table().insert(toolPath, std::move(entry));
}

Entry lookup(const QString& toolPath)
{
    QMutexLocker lock(&tableMutex);
    return table().value(toolPath, missing());
}

bool available(const QString& toolPath)
{
    const QString logical = Roots::logical(toolPath);
    if (!Roots::systemRoot().isEmpty() && isExecutableFile(Roots::system(logical)))
        return true;
    if (insideHome(logical))
        return isExecutableFile(logical);
    const Entry e = lookup(logical);
    switch (e.kind) {
    case Entry::Kind::Same: return isExecutableFile(logical);
    case Entry::Kind::Program: return isExecutableFile(e.program);
    case Entry::Kind::Emulated: return true;
    case Entry::Kind::Missing: return false;
    }
    return false;
}

QString executable(const QString& toolPath)
{
    const QString logical = Roots::logical(toolPath);
    if (!Roots::systemRoot().isEmpty() && isExecutableFile(Roots::system(logical)))
        return Roots::system(logical);
    if (insideHome(logical))
        return isExecutableFile(logical) ? logical : QString();
    const Entry e = lookup(logical);
    if (e.kind == Entry::Kind::Same && isExecutableFile(logical))
        return logical;
    if (e.kind == Entry::Kind::Program && isExecutableFile(e.program))
        return e.program;
    return {};
}

Process::Result run(const QString& toolPath, const QStringList& args, const Process::Options& options)
{
    const QString logical = Roots::logical(toolPath);
    if (!Roots::systemRoot().isEmpty()) {
        const QString fixture = Roots::system(logical);
        if (isExecutableFile(fixture))
            return Process::run(fixture, args, options);
    }
    if (insideHome(logical))
        return Process::run(logical, args, options);
    const Entry e = lookup(logical);
    switch (e.kind) {
    case Entry::Kind::Same: return Process::run(logical, args, options);
    case Entry::Kind::Program: return Process::run(e.program, e.prefixArgs + args, options);
    case Entry::Kind::Emulated: return e.emulation(args, options);
    case Entry::Kind::Missing: break;
    }
    Process::Result missingTool;
    missingTool.startError = ENOENT;
    return missingTool;
}

QStringList recordedRequests()
{
    QMutexLocker lock(&tableMutex);
    return requests;
}

void clearRecordedRequests()
{
    QMutexLocker lock(&tableMutex);
    requests.clear();
}

void recordRequest(const QString& request)
{
    QMutexLocker lock(&tableMutex);
    requests.append(request);
}

} // namespace Tools
