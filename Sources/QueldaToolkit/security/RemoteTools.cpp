/*
 * Reports remote-control programs installed on this machine and the system's own remote access
 * services as one list of findings. It takes one snapshot of process names and one of listening
 * TCP ports, then walks a fixed table: an entry has to be located before it is reported, and a
 * process match only sets its running flag. The system services come after the table and are
 * judged by an open port or a process name, so they carry no location. Nothing here reads or
 * changes the state of a SecurityCenter object, which lets load() run it on a worker thread.
 */
#include "SecurityCenter.h"

#include "DesktopEntries.h"
#include "FS.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "NetworkState.h"
#include "Roots.h"

#include <QHash>
#include <QSet>

#include <initializer_list>
#include <optional>

namespace {

// A remote-control application: how the other system finds it (bundle
// identifiers, paths, a case-sensitive process-name prefix) and how it is
// installed here (desktop entries, executables or folders, process names matched
// as prefixes without regard to case).
struct KnownApp {
    const char* name;
    // True when the name is a source text to pass through L(); false when it is shown exactly as
    // written.
    bool localized;
    // Tried before any path, in the order given; the first identifier that resolves wins.
    QStringList identifiers;
    QStringList paths;
    // Must not be empty: every process name starts with an empty prefix, so the entry would count
    // as running all the time.
    const char* processPrefix;
    QStringList desktopIds;
    QStringList linuxPaths;
    QStringList processes;
};

// The order of the entries is the order of the findings. Any list may be empty, which just skips
// that way of looking; an entry with no identifiers, paths or desktop ids could never be located
// and so never reported.
QList<KnownApp> knownApps()
{
    return {
        {"Chrome 远程桌面",
         true,
         {},
         {"/Library/PrivilegedHelperTools/ChromeRemoteDesktopHost.app"},
         "remoting_me2me_host",
         {},
         {"/opt/google/chrome-remote-desktop"},
         {"chrome-remote-desktop-host"}},
        {"TeamViewer",
         false,
         {"com.teamviewer.TeamViewer", "com.teamviewer.TeamViewerHost", "com.teamviewer.TeamViewerQS"},
         {},
         "TeamViewer",
         {"com.teamviewer.TeamViewer.desktop", "teamviewer.desktop"},
         {"/opt/teamviewer", "/usr/bin/teamviewer"},
         {"teamviewerd", "teamviewer"}},
        {"AnyDesk",
         false,
         {"com.philandro.anydesk"},
         {},
         "AnyDesk",
         {"anydesk.desktop"},
         {"/usr/bin/anydesk", "/usr/libexec/anydesk"},
         {"anydesk"}},
        {"向日葵",
         true,
         {"com.oray.sunlogin.macclient", "com.oray.sunlogin.client"},
         {"/Applications/SunloginClient.app"},
         "SunloginClient",
         {"sunlogin.desktop"},
         {"/usr/local/sunlogin"},
         {"sunloginclient"}},
        {"ToDesk",
         false,
         {"com.youqu.todesk.mac", "com.youqu.todesk"},
         {"/Applications/ToDesk.app"},
         "ToDesk",
         {"todesk.desktop"},
         {"/opt/todesk", "/usr/bin/todesk"},
         {"todesk"}},
        {"网易 UU 远程", true, {"com.netease.uuremote"}, {}, "UURemote", {}, {}, {}},
        {"RustDesk",
         false,
         {"com.carriez.rustdesk"},
         {"/Applications/RustDesk.app"},
         "RustDesk",
         {"rustdesk.desktop", "com.rustdesk.RustDesk.desktop"},
         {"/usr/bin/rustdesk", "/usr/lib/rustdesk"},
         {"rustdesk"}},
        {"Splashtop Streamer",
         false,
         {"com.splashtop.Splashtop-Streamer"},
         {"/Applications/Splashtop Streamer.app"},
         "Splashtop Streamer",
         {},
         {"/opt/splashtop-streamer"},
         {"splashtop"}},
        {"Parsec",
         false,
         {"tv.parsec.www"},
         {"/Applications/Parsec.app"},
         "parsecd",
         {"parsecd.desktop"},
         {"/usr/bin/parsecd"},
         {"parsecd"}},
        {"RealVNC Server",
         false,
         {"com.realvnc.vncserver"},
         {"/Applications/RealVNC/VNC Server.app"},
         "vncserver",
         {},
         {"/usr/bin/vncserver-x11", "/usr/bin/vncserver-x11-serviced"},
         {"vncserver-x11"}},
        {"LogMeIn / GoTo",
         false,
         {"com.logmein.LogMeIn", "com.logmein.goto"},
         {"/Applications/LogMeIn.app"},
         "LogMeIn",
         {},
         {},
         {}},
    };
}

// The names are kept whole and in their own case, since running() compares some with regard to
// case and some without. The header that ps prints is a line like the others and enters the set
// too; no prefix in the table matches it.
QSet<QString> runningProcessNames()
{
    QSet<QString> names;
    const QString out = FS::run(QStringLiteral("/bin/ps"), {QStringLiteral("-axco"), QStringLiteral("comm")});
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        // Only the padding at both ends goes. Spaces inside a name stay, so "Splashtop Streamer"
        // remains one name that its prefix can match.
        qsizetype start = 0, end = line.size();
        while (start < end && (line[start] == u' ' || line[start] == u'\t'))
            ++start;
        while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
            --end;
        if (end > start)
            names.insert(line.mid(start, end - start));
    }
    return names;
}

// Goes from identifiers to fixed paths to desktop entries and stops at the first hit, so an
// application found in several ways gives one location. The result can therefore be an
// application, an executable, a folder or a .desktop file.
std::optional<QString> locate(const KnownApp& app)
{
    for (const QString& id : app.identifiers)
        if (auto url = LaunchServices::urlForApplication(id))
            return url;
    for (const QStringList* paths : {&app.paths, &app.linuxPaths}) {
        for (const QString& path : *paths) {
            // The mapped path is both tested and returned, so the location shown is the one that
            // was found to exist.
            const QString mapped = Roots::system(path);
            if (FS::exists(mapped))
                return mapped;
        }
    }
    // Without ids the search below could match nothing, so the folders are not even asked for.
    if (app.desktopIds.isEmpty())
        return std::nullopt;
    for (const QString& folder : DesktopEntries::folders()) {
        for (const QString& id : app.desktopIds) {
            const QString entry = folder + u'/' + id;
            if (FS::exists(entry))
                return entry;
        }
    }
    return std::nullopt;
}

// Either kind of prefix is enough. For TeamViewer, "TeamViewer_Service" matches the case-sensitive
// prefix, while "teamviewerd" fails that one and matches through the list compared without case.
bool running(const KnownApp& app, const QSet<QString>& processes)
{
    const QString prefix = QString::fromUtf8(app.processPrefix);
    return std::any_of(processes.cbegin(), processes.cend(), [&](const QString& name) {
        return name.startsWith(prefix)
            || std::any_of(app.processes.cbegin(), app.processes.cend(),
                           [&](const QString& p) { return name.startsWith(p, Qt::CaseInsensitive); });
    });
}

} // namespace

QList<RemoteTool> SecurityCenter::detectRemoteTools(Ports ports)
{
    const QSet<QString> processes = runningProcessNames();
    const QHash<quint16, NetworkState::Reach> listening = NetworkState::listeningTcpPorts();
    const QString detail = L("可以让别人远程查看或控制这台电脑。如果不是你自己安装的，请卸载。");
    QList<RemoteTool> found;
    for (const KnownApp& app : knownApps()) {
        const auto location = locate(app);
        // A program that cannot be located is left out even when a process of a matching name is
        // running.
        if (!location)
            continue;
        const QString name = QString::fromUtf8(app.name);
        found.append({app.localized ? L(name) : name, detail, running(app, processes), location});
    }
    // Screen sharing here is a VNC server, or the desktop's own remote desktop
    // (GNOME's gnome-remote-desktop over RDP), which listens only while it is on. A
    // listener bound to loopback alone (a VNC server behind an SSH tunnel) takes
    // only this machine's programs, and the finding says so.
    const auto reach = [&listening](std::initializer_list<quint16> services) {
        // Stays empty when none of the ports is listening. Once a port is open to the network,
        // later ports cannot narrow the result: loopback on the first and network on the second
        // gives network, and so does the reverse.
        std::optional<NetworkState::Reach> widest;
        for (const quint16 port : services)
            if (const auto it = listening.constFind(port); it != listening.cend())
                widest = widest == NetworkState::Reach::network ? widest : std::optional(*it);
        return widest;
    };
    const QString localOnly =
        L("只在本机地址（127.0.0.1）上监听：只有这台电脑上的程序能连接，局域网里的其他设备连不上。");
    // Both ports feed one finding, so a machine with the two services open shows a single entry
    // with the wider reach.
    if (const auto sharing = reach({ports.screenSharing, ports.remoteDesktop}))
        found.append({L("屏幕共享（系统）"),
                      *sharing == NetworkState::Reach::network
                          ? L("已开启：局域网内知道账户密码的人可以查看和控制这台电脑。")
                          : localOnly,
                      true, std::nullopt});
    if (const auto login = reach({ports.remoteLogin}))
        found.append(
            {L("远程登录 SSH（系统）"),
             *login == NetworkState::Reach::network ? L("已开启：可以通过 SSH 命令行登录这台电脑。") : localOnly, true,
             std::nullopt});
    // This needs the exact name, case included, unlike the prefix matches used for the table.
    if (processes.contains(QStringLiteral("ARDAgent")))
        found.append({L("远程管理（系统）"), L("已开启：Apple Remote Desktop 可以管理这台电脑。"), true, std::nullopt});
    return found;
}
