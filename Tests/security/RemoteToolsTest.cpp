/*
 * Checks how remote-control tools are found by combining installed applications, running process
 * names and the kernel's TCP table. Each scenario lays these out in a fixture, calls
 * SecurityCenter::detectRemoteTools() and compares the findings in the order returned. An
 * installable tool needs its application to be present and a process merely marks it as running,
 * while system services are found from listeners or processes alone. The last test reads the
 * machine's real socket table instead.
 */
#include "EnvScope.h"
#include "NetworkState.h"
#include "SecurityFixtures.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Running and location are added only when present, so a comparison also notices one that should
// be absent.
QStringList describe(const QList<RemoteTool>& tools)
{
    QStringList out;
    for (const RemoteTool& t : tools)
        out << t.name + (t.running ? " running" : "") + (t.location ? " at " + *t.location : QString());
    return out;
}

// A kernel socket table with rows of (local address, state), in its format.
void listening(const Fixture& fx, const QString& table, const QList<std::pair<QByteArray, QByteArray>>& rows)
{
    QByteArray text = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
                      "inode\n";
    int n = 0;
    for (const auto& [local, state] : rows)
        text += "   " + QByteArray::number(n++) + ": " + local + " 00000000:0000 " + state
            + " 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0000000000000000 100 0 0 10 0\n";
    Fixture::write(fx.inRoot(table), text);
}

} // namespace

TEST(RemoteTools, FoundByIdentifierOrPathAndMarkedRunning)
{
    Fixture fx;
    // A captured listing: its header, names indented as the tool prints them.
    fx.fakeTool("/bin/ps", "printf '  COMM\\n   TeamViewerHost\\n\\tARDAgent\\n anydesk\\n ToDesk Helper \\n'");
    // Two TeamViewer applications are installed, and they give one finding, located at the Host
    // application.
    installApp(fx.inRoot("/Applications/TeamViewer QS.app"), "com.teamviewer.TeamViewerQS");
    const QString host = installApp(fx.inHome("Applications/TeamViewer Host.app"), "com.teamviewer.TeamViewerHost");
    const QString anydesk = installApp(fx.inRoot("/Applications/AnyDesk.app"), "com.philandro.anydesk");
    // Installed without an identifier, so it has to be found by its path. The listing names only
    // "ToDesk Helper", which still marks it as running.
    const QString todesk = installApp(fx.inRoot("/Applications/ToDesk.app"));
    // The identifier merely begins like Parsec's and the bundle name has a word added. Neither
    // counts as Parsec, so it is missing from the result.
    installApp(fx.inRoot("/Applications/Parsec Helper.app"), "tv.parsec.www.helper");
    // Port 5900 yields the screen sharing entry. Remote management comes from ARDAgent in the
    // process list.
    listening(fx, "/proc/net/tcp", {{"0100007F:170C", "0A"}});

    const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools();
    EXPECT_EQ(describe(tools),
              (QStringList{
                  "TeamViewer running at " + host,
                  // Its Linux process name, in any case.
                  "AnyDesk running at " + anydesk,
                  "ToDesk running at " + todesk,
                  "屏幕共享（系统） running",
                  "远程管理（系统） running",
              }));
    EXPECT_EQ(tools[0].detail, "可以让别人远程查看或控制这台电脑。如果不是你自己安装的，请卸载。");
    // A system service has no application to point to, so its location stays empty.
    EXPECT_EQ(tools[3].location, std::nullopt);
}

TEST(RemoteTools, TheFirstIdentifierThatResolvesWins)
{
    Fixture fx;
    // Both identifiers belong to TeamViewer and both applications are installed. The result is
    // still one finding, and it takes the location of com.teamviewer.TeamViewer.
    const QString first = installApp(fx.inHome("Applications/A.app"), "com.teamviewer.TeamViewer");
    installApp(fx.inRoot("/Applications/B.app"), "com.teamviewer.TeamViewerHost");
    const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools();
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools[0].location, first);
    EXPECT_FALSE(tools[0].running) << "no process listing in the fixture";
}

TEST(RemoteTools, NothingFoundIsAnEmptyList)
{
    Fixture fx;
    // ARDAgent is reported from the process list alone, but these names belong to tools that need
    // an installed application as well.
    fx.fakeTool("/bin/ps", "printf 'COMM\\nSunloginClient\\nremoting_me2me_host\\n'");
    EXPECT_TRUE(SecurityCenter::detectRemoteTools().isEmpty())
        << "a process without its application is not reported";
}

TEST(RemoteTools, InstalledTheLinuxWayAndRunningUnderLinuxNames)
{
    Fixture fx;
    // The data folders are system locations, found inside the fixture's root.
    const EnvScope dataDirs("XDG_DATA_DIRS", "/usr/share");
    fx.fakeTool("/bin/ps", "printf 'COMM\\nteamviewerd\\nanydesk\\nRUSTDESK\\ntodesk-helper\\n'");
    // Each tool is present in a different way: a program file, a folder under /opt, a desktop
    // entry in the home and one in the shared data folder.
    Fixture::write(fx.inRoot("/usr/bin/anydesk"), "x");
    Fixture::mkdir(fx.inRoot("/opt/teamviewer/tv_bin"));
    const QString rustdesk = Fixture::write(fx.inHome(".local/share/applications/rustdesk.desktop"), "[Desktop Entry]\n");
    const QString parsec = Fixture::write(fx.inRoot("/usr/share/applications/parsecd.desktop"), "[Desktop Entry]\n");
    const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools();
    // TeamViewer's location is its folder, not the tv_bin inside it. RUSTDESK matches in capitals,
    // Parsec is installed but not running, and todesk-helper runs without an installation and is
    // left out.
    EXPECT_EQ(describe(tools), (QStringList{
                                   "TeamViewer running at " + fx.inRoot("/opt/teamviewer"),
                                   "AnyDesk running at " + fx.inRoot("/usr/bin/anydesk"),
                                   "RustDesk running at " + rustdesk,
                                   "Parsec at " + parsec,
                               }));
}

TEST(RemoteTools, SystemServicesAreListenersOnAnyAddress)
{
    const QString sharing = "屏幕共享（系统）";
    const QString ssh = "远程登录 SSH（系统）";
    // Port 170C is 5900 and 0D3D is 3389, both reported as screen sharing; 0016 is 22, SSH. In the
    // fourth case SSH's row comes first, yet sharing is listed first: the order is fixed, not the
    // table's. State 01 is an established connection, 06 a socket in TIME_WAIT. A port or row that
    // cannot be parsed is skipped.
    const struct {
        QString table;
        QList<std::pair<QByteArray, QByteArray>> rows;
        QStringList found;
    } cases[] = {
        {"/proc/net/tcp", {{"00000000:170C", "0A"}}, {sharing}},
        {"/proc/net/tcp6", {{"00000000000000000000000000000000:0D3D", "0A"}}, {sharing}},
        {"/proc/net/tcp6", {{"00000000000000000000000001000000:0016", "0A"}}, {ssh}},
        {"/proc/net/tcp", {{"0100007F:0016", "0A"}, {"0A00000A:170C", "0A"}}, {sharing, ssh}},
        // A connection from port 22 elsewhere and a closing socket are not listeners.
        {"/proc/net/tcp", {{"0A00000A:0016", "01"}, {"00000000:170C", "06"}}, {}},
        {"/proc/net/tcp", {{"00000000:ZZZZ", "0A"}, {"garbage", "0A"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.toStdString() + " " + c.rows.first().first.toStdString());
        // A new fixture for each case, so no socket table from an earlier one remains to be read.
        Fixture fx;
        listening(fx, c.table, c.rows);
        QStringList names;
        for (const RemoteTool& t : SecurityCenter::detectRemoteTools())
            names << t.name;
        EXPECT_EQ(names, c.found);
    }
}

// A listener on loopback alone takes only this machine's programs: the finding says
// so instead of speaking of the local network.
TEST(RemoteTools, LoopbackListenersAreReachableFromThisMachineOnly)
{
    const QString network = "已开启：局域网内知道账户密码的人可以查看和控制这台电脑。";
    const QString local = "只在本机地址（127.0.0.1）上监听：只有这台电脑上的程序能连接，局域网里的其他设备连不上。";
    const struct {
        QString table;
        QList<std::pair<QByteArray, QByteArray>> rows;
        QString detail;
    } cases[] = {
        {"/proc/net/tcp", {{"0100007F:170C", "0A"}}, local},
        {"/proc/net/tcp", {{"0100007F:170C", "0A"}, {"0100007F:0D3D", "0A"}}, local},
        {"/proc/net/tcp6", {{"00000000000000000000000001000000:170C", "0A"}}, local},
        {"/proc/net/tcp6", {{"0000000000000000FFFF00000100007F:170C", "0A"}}, local},
        {"/proc/net/tcp", {{"0100007F:170C", "0A"}, {"0A00000A:0D3D", "0A"}}, network},
        {"/proc/net/tcp", {{"0100007F:170C", "0A"}, {"00000000:170C", "0A"}}, network},
        {"/proc/net/tcp", {{"0101A8C0:170C", "0A"}}, network},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.toStdString() + " " + c.rows.last().first.toStdString());
        Fixture fx;
        listening(fx, c.table, c.rows);
        const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools();
        // Ports 5900 and 3389 open together still make one finding, not two.
        ASSERT_EQ(tools.size(), 1);
        EXPECT_EQ(tools[0].name, "屏幕共享（系统）");
        EXPECT_EQ(tools[0].detail, c.detail);
    }
    // SSH on loopback gets the same local wording as screen sharing.
    Fixture fx;
    listening(fx, "/proc/net/tcp", {{"0100007F:0016", "0A"}});
    const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools();
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools[0].detail, local);
}

TEST(RemoteTools, ListenersOfThisMachineAreRead)
{
    // The kernel's own table parses: whatever listens here is found, and a
    // listener of our own is among it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one at bind. The number is read back
    // from the socket afterwards.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    const QHash<quint16, NetworkState::Reach> ports = NetworkState::listeningTcpPorts();
    // The port is in network byte order in the address and has to be converted to match the keys
    // of the table.
    ASSERT_TRUE(ports.contains(ntohs(a.sin_port)));
    EXPECT_EQ(ports.value(ntohs(a.sin_port)), NetworkState::Reach::loopback);
    ::close(fd);
}
