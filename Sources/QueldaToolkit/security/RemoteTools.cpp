#include "SecurityCenter.h"

#include "FS.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "Roots.h"

#include <QSet>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct KnownApp {
    const char* name;
    bool localized;
    QStringList identifiers;
    QStringList paths;
    const char* processPrefix;
};

QList<KnownApp> knownApps()
{
    return {
        {"Chrome 远程桌面",
         true,
         {},
         {"/Library/PrivilegedHelperTools/ChromeRemoteDesktopHost.app"},
         "remoting_me2me_host"},
        {"TeamViewer",
         false,
         {"com.teamviewer.TeamViewer", "com.teamviewer.TeamViewerHost", "com.teamviewer.TeamViewerQS"},
         {},
         "TeamViewer"},
        {"AnyDesk", false, {"com.philandro.anydesk"}, {}, "AnyDesk"},
        {"向日葵",
         true,
         {"com.oray.sunlogin.macclient", "com.oray.sunlogin.client"},
         {"/Applications/SunloginClient.app"},
         "SunloginClient"},
        {"ToDesk", false, {"com.youqu.todesk.mac", "com.youqu.todesk"}, {"/Applications/ToDesk.app"}, "ToDesk"},
        {"网易 UU 远程", true, {"com.netease.uuremote"}, {}, "UURemote"},
        {"RustDesk", false, {"com.carriez.rustdesk"}, {"/Applications/RustDesk.app"}, "RustDesk"},
        {"Splashtop Streamer",
         false,
         {"com.splashtop.Splashtop-Streamer"},
         {"/Applications/Splashtop Streamer.app"},
         "Splashtop Streamer"},
        {"Parsec", false, {"tv.parsec.www"}, {"/Applications/Parsec.app"}, "parsecd"},
        {"RealVNC Server", false, {"com.realvnc.vncserver"}, {"/Applications/RealVNC/VNC Server.app"}, "vncserver"},
        {"LogMeIn / GoTo",
         false,
         {"com.logmein.LogMeIn", "com.logmein.goto"},
         {"/Applications/LogMeIn.app"},
         "LogMeIn"},
    };
}

QSet<QString> runningProcessNames()
{
    QSet<QString> names;
    const QString out = FS::run(QStringLiteral("/bin/ps"), {QStringLiteral("-axco"), QStringLiteral("comm")});
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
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

std::optional<QString> locate(const KnownApp& app)
{
    for (const QString& id : app.identifiers)
        if (auto url = LaunchServices::urlForApplication(id))
            return url;
    for (const QString& path : app.paths) {
        const QString mapped = Roots::system(path);
        if (FS::exists(mapped))
            return mapped;
    }
    return std::nullopt;
}

// A connection attempt to a loopback port. Non-blocking with a one-second limit:
// a packet filter that drops instead of refusing must not stall the review.
bool listening(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        connected =
            ::poll(&p, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
    return connected;
}

} // namespace

QList<RemoteTool> SecurityCenter::detectRemoteTools(Ports ports)
{
    const QSet<QString> processes = runningProcessNames();
    const QString detail = L("可以让别人远程查看或控制这台电脑。如果不是你自己安装的，请卸载。");
    QList<RemoteTool> found;
    for (const KnownApp& app : knownApps()) {
        const auto location = locate(app);
        if (!location)
            continue;
        const QString prefix = QString::fromUtf8(app.processPrefix);
        const bool running = std::any_of(processes.cbegin(), processes.cend(),
                                         [&](const QString& name) { return name.startsWith(prefix); });
        const QString name = QString::fromUtf8(app.name);
        found.append({app.localized ? L(name) : name, detail, running, location});
    }
    if (listening(ports.screenSharing))
        found.append(
            {L("屏幕共享（系统）"), L("已开启：局域网内知道账户密码的人可以查看和控制这台电脑。"), true, std::nullopt});
    if (listening(ports.remoteLogin))
        found.append({L("远程登录 SSH（系统）"), L("已开启：可以通过 SSH 命令行登录这台电脑。"), true, std::nullopt});
    if (processes.contains(QStringLiteral("ARDAgent")))
        found.append({L("远程管理（系统）"), L("已开启：Apple Remote Desktop 可以管理这台电脑。"), true, std::nullopt});
    return found;
}
