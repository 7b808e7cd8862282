#include "SecurityFixtures.h"

#include <gtest/gtest.h>

namespace {

QStringList describe(const QList<RemoteTool>& tools)
{
    QStringList out;
    for (const RemoteTool& t : tools)
        out << t.name + (t.running ? " running" : "") + (t.location ? " at " + *t.location : QString());
    return out;
}

} // namespace

TEST(RemoteTools, FoundByIdentifierOrPathAndMarkedRunning)
{
    Fixture fx;
    // A captured listing: its header, names indented as the tool prints them.
    fx.fakeTool("/bin/ps", "printf '  COMM\\n   TeamViewerHost\\n\\tARDAgent\\n anydesk\\n ToDesk Helper \\n'");
    installApp(fx.inRoot("/Applications/TeamViewer QS.app"), "com.teamviewer.TeamViewerQS");
    const QString host = installApp(fx.inHome("Applications/TeamViewer Host.app"), "com.teamviewer.TeamViewerHost");
    const QString anydesk = installApp(fx.inRoot("/Applications/AnyDesk.app"), "com.philandro.anydesk");
    const QString todesk = installApp(fx.inRoot("/Applications/ToDesk.app"));
    installApp(fx.inRoot("/Applications/Parsec Helper.app"), "tv.parsec.www.helper");
    Listener screenSharing;

    const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools({screenSharing.port(), closedPort()});
    EXPECT_EQ(describe(tools),
              (QStringList{
                  "TeamViewer running at " + host,
                  "AnyDesk at " + anydesk,
                  "ToDesk running at " + todesk,
                  "屏幕共享（系统） running",
                  "远程管理（系统） running",
              }));
    EXPECT_EQ(tools[0].detail, "可以让别人远程查看或控制这台电脑。如果不是你自己安装的，请卸载。");
    EXPECT_EQ(tools[3].location, std::nullopt);
}

TEST(RemoteTools, TheFirstIdentifierThatResolvesWins)
{
    Fixture fx;
    const QString first = installApp(fx.inHome("Applications/A.app"), "com.teamviewer.TeamViewer");
    installApp(fx.inRoot("/Applications/B.app"), "com.teamviewer.TeamViewerHost");
    const QList<RemoteTool> tools = SecurityCenter::detectRemoteTools(quietPorts());
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools[0].location, first);
    EXPECT_FALSE(tools[0].running) << "no process listing in the fixture";
}

TEST(RemoteTools, NothingFoundIsAnEmptyList)
{
    Fixture fx;
    fx.fakeTool("/bin/ps", "printf 'COMM\\nSunloginClient\\nremoting_me2me_host\\n'");
    EXPECT_TRUE(SecurityCenter::detectRemoteTools(quietPorts()).isEmpty())
        << "a process without its application is not reported";
}
