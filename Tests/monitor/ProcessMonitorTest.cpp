#include "ProcessMonitor.h"
#include "FakeProc.h"
#include "FakeRunningApps.h"
#include "FakeTools.h"
#include "Fixture.h"
#include "Pools.h"

#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the three tools printed on a Mac, cut down to the cases that matter.
const char* const psOutput =
    "    1 root              0.0  12288 /sbin/launchd\n"
    "  412 alice             3.5  20480 /Applications/My App.app/Contents/MacOS/My App\n"
    "  413 alice             1.0   2048\n"              // four fields
    "  -14 alice             1.0   2048 /bin/signed\n"  // a sign is no pid
    "    0 root              1.0   2048 /kernel_task\n" // nor is 0
    " 4294967297 alice       1.0   2048 /bin/wide\n"    // beyond 32 bits
    "  415 alice           abc     2048 /bin/share\n"   // share does not parse
    "  416 alice             nan   2048 /bin/nan\n"
    "  417 alice             1.0    1.5 /bin/rss\n"
    "  418 alice             1.0 9223372036854775807 /bin/huge\n" // bytes would overflow
    "  419 _windowserver    12.5 110592 /System/Library/PrivateFrameworks/SkyLight.framework/Resources/WindowServer\n";

const char* const lsofTcp = "COMMAND     PID  USER   FD   TYPE             DEVICE SIZE/OFF NODE NAME\n"
                            "nginx       300 alice    6u  IPv4 0x8d1c2a0e7b3f4a21      0t0  TCP *:8080 (LISTEN)\n"
                            "nginx       300 alice    7u  IPv6 0x8d1c2a0e7b3f4a22      0t0  TCP *:8080 (LISTEN)\n"
                            "node        301 alice   22u  IPv4 0x8d1c2a0e7b3f4a23      0t0  TCP *:8080 (LISTEN)\n"
                            "httpd       302 root     4u  IPv6 0x8d1c2a0e7b3f4a24      0t0  TCP *:443 (LISTEN)\n"
                            "httpd       302 root     5u  IPv4 0x8d1c2a0e7b3f4a25      0t0  TCP 127.0.0.1:80 (LISTEN)\n"
                            "short       303 alice    5u  IPv4 0x8d1c2a0e7b3f4a26      0t0  TCP\n"
                            "badpid      x1y alice    5u  IPv4 0x8d1c2a0e7b3f4a27      0t0  TCP *:22 (LISTEN)\n"
                            "odd         304 alice    5u  IPv4 0x8d1c2a0e7b3f4a28      0t0  TCP *:http (LISTEN)\n";

const char* const lsofUdp =
    "COMMAND     PID  USER   FD   TYPE             DEVICE SIZE/OFF NODE NAME\n"
    "mDNSRespo   200 _mdns    7u  IPv4 0x8d1c2a0e7b3f4b01      0t0  UDP *:5353\n"
    "mDNSRespo   200 _mdns    8u  IPv6 0x8d1c2a0e7b3f4b02      0t0  UDP *:5353\n"
    "Chrome      201 alice   30u  IPv4 0x8d1c2a0e7b3f4b03      0t0  UDP 192.168.1.5:52000->8.8.8.8:53\n"
    "Chrome      201 alice   31u  IPv4 0x8d1c2a0e7b3f4b04      0t0  UDP *:*\n"
    "httpd       302 root     9u  IPv4 0x8d1c2a0e7b3f4b05      0t0  UDP *:443\n";

// Two samples; the first one's rows must never reach the list.
const char* const nettopOutput = ",bytes_in,bytes_out,\n"
                                 "Safari.4242,999999,999999,\n"
                                 ",bytes_in,bytes_out,\n"
                                 "Safari.4242,1024,2048,\n"
                                 "com.apple.WebKit.Networking.77,10,0,\n"
                                 "idle.78,0,0,\n"
                                 "nodot,5,5,\n"
                                 "name.,5,5,\n"
                                 "neg.79,-5,10,\n"
                                 "short.80,5\n";

// Ends a child the test forked, should the test stop before it does.
struct Child {
    pid_t pid = -1;
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

ProcessSignal::Outcome never(const ProcessIdentity&, int)
{
    ADD_FAILURE() << "no signal was expected";
    return ProcessSignal::Outcome::refused;
}

} // namespace

TEST(ProcessMonitor, ReadsProcessesAndSkipsLinesThatDoNotParse)
{
    const QList<ProcInfo> list = ProcessMonitor::parseProcesses(psOutput);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (ProcInfo{1, "root", 0.0, 12288LL * 1024, "/sbin/launchd"}));
    EXPECT_EQ(list[1], (ProcInfo{412, "alice", 3.5, 20480LL * 1024, "/Applications/My App.app/Contents/MacOS/My App"}));
    EXPECT_EQ(list[1].name(), "My App");
    // A kernel thread's name is no path and shows whole.
    EXPECT_EQ((ProcInfo{2, "root", 0, 0, "kworker/0:1"}).name(), "kworker/0:1");
    EXPECT_EQ(list[2].pid, 419);
    EXPECT_EQ(list[2].user, "_windowserver");
    EXPECT_TRUE(ProcessMonitor::parseProcesses("").isEmpty());
}

TEST(ProcessMonitor, ReadsPortsMergedAndInNumericOrder)
{
    const QList<PortInfo> list = ProcessMonitor::parsePorts(lsofTcp, lsofUdp);
    QStringList got;
    for (const PortInfo& p : list)
        got.append(p.id());
    // The port that is no number sorts first as 0; the two rows of one listener
    // merge; two listeners of one port stay two; TCP before UDP on equal ports.
    EXPECT_EQ(got,
              QStringList({"304-TCP-*:http", "302-TCP-127.0.0.1:80", "302-TCP-*:443", "302-UDP-*:443", "200-UDP-*:5353",
                           "300-TCP-*:8080", "301-TCP-*:8080"}));
    EXPECT_EQ(list[1], (PortInfo{"httpd", 302, "root", "TCP", "127.0.0.1:80"}));
    EXPECT_EQ(list[1].port(), "80");
    EXPECT_EQ(list[0].port(), "http");
    EXPECT_EQ((PortInfo{"x", 1, "u", "TCP", "nocolon"}).port(), "nocolon");
    EXPECT_TRUE(ProcessMonitor::parsePorts("", "").isEmpty());
    // A header alone lists nothing.
    EXPECT_TRUE(ProcessMonitor::parsePorts(QString(lsofTcp).section('\n', 0, 0), {}).isEmpty());
}

TEST(ProcessMonitor, ReadsTrafficOfTheLastSampleOnly)
{
    const QList<TrafficRow> rows = ProcessMonitor::parseTraffic(nettopOutput);
    EXPECT_EQ(rows, (QList<TrafficRow>{{4242, "Safari", 1024, 2048}, {77, "com.apple.WebKit.Networking", 10, 0}}));
    // Without a header the whole output is read.
    EXPECT_EQ(ProcessMonitor::parseTraffic("a.b.9,1,1,\n"), (QList<TrafficRow>{{9, "a.b", 1, 1}}));
}

TEST(ProcessMonitor, GroupsTrafficByApplication)
{
    const QList<TrafficRow> rows{{10, "Helper", 100, 0}, {11, "Renderer", 50, 25},    {20, "curl", 500, 500},
                                 {30, "Editor", 1, 0},   {31, "Editor Helper", 2, 0}, {40, "dbus-run-session", 3, 0},
                                 {41, "Mail", 30, 0},    {42, "Mail Helper", 0, 40}};
    const auto proc = [](qint32 pid, qint32 responsible, qint32 parent) {
        return ProcessInfo{pid, responsible, 0, {}, {}, 0, parent};
    };
    // 10 and 11 belong to the application 9, which shows its desktop entry's icon;
    // 31 belongs to 30, an application without a name or desktop entry, so each
    // keeps its own name but shows the icon named like the application. 40 is a
    // wrapper without a window, responsible for the whole session: the window of
    // 41 makes it the application of its helper 42.
    const QList<ProcessInfo> processes{proc(9, 9, 1),   proc(10, 9, 9),   proc(11, 9, 10),
                                       proc(20, 20, 1), proc(30, 30, 1),  proc(31, 30, 30),
                                       proc(40, 40, 1), proc(41, 40, 40), proc(42, 40, 41)};
    const QList<RunningApp> apps{
        {9, "Browser", "/opt/Browser.app", RunningApp::Policy::Regular, "web-browser"},
        {30, "", "/usr/bin/editor", RunningApp::Policy::Regular, ""},
        {40, "dbus-run-session", "/usr/bin/dbus-run-session", RunningApp::Policy::Prohibited, ""},
        {41, "Mail", "/usr/bin/mail", RunningApp::Policy::Regular, "mail-client"}};
    const QList<TrafficInfo> groups = ProcessMonitor::groupTraffic(rows, processes, apps);
    EXPECT_EQ(groups,
              (QList<TrafficInfo>{{"curl", "", 500, 500},
                                  {"Browser", "web-browser", 150, 25},
                                  {"Mail", "mail-client", 30, 40},
                                  {"dbus-run-session", "dbus-run-session", 3, 0},
                                  {"Editor Helper", "editor", 2, 0},
                                  {"Editor", "editor", 1, 0}}));
}

TEST(ProcessMonitor, RefreshesWhileAPageIsShown)
{
    Fixture fx;
    Drain drain;
    FakeTools tools(fx);
    tools.print("ps", psOutput);
    ProcessMonitor m(never);
    m.appear();
    m.appear();
    EXPECT_TRUE(m.cycling());
    m.disappear();
    EXPECT_TRUE(m.cycling());
    EXPECT_EQ(m.visible(), 1);
    m.disappear();
    EXPECT_FALSE(m.cycling());
    m.disappear();
    EXPECT_EQ(m.visible(), 0);
    // The read started by the first appearance still publishes.
    EXPECT_TRUE(waitFor([&] { return m.processes().size() == 3; }));
}

TEST(ProcessMonitor, TrafficIsSkippedWhileOneIsInFlight)
{
    Fixture fx;
    Drain drain;
    FakeTools tools(fx);
    tools.print("ps", psOutput);
    tools.print("lsof", lsofTcp);
    tools.print("lsof", lsofUdp, "udp");
    tools.print("nettop", nettopOutput);
    tools.hold("nettop");
    ProcessMonitor m(never, std::make_shared<FakeRunningApps>());
    m.refresh();
    ASSERT_TRUE(waitFor([&] { return tools.runs("nettop") == 1 && m.ports().size() == 7; }));
    m.refresh();
    ASSERT_TRUE(waitFor([&] { return tools.runs("ps") == 2; }));
    m.refresh();
    ASSERT_TRUE(waitFor([&] { return tools.runs("ps") == 3; }));
    EXPECT_EQ(tools.runs("nettop"), 1);
    EXPECT_TRUE(m.traffic().isEmpty());
    tools.release("nettop");
    ASSERT_TRUE(waitFor([&] { return m.traffic().size() == 2; }));
    EXPECT_EQ(m.traffic().first().name, "Safari");
    m.refresh();
    EXPECT_TRUE(waitFor([&] { return tools.runs("nettop") == 2; }));
}

TEST(ProcessMonitor, ListingsWaitForTheOneInFlight)
{
    Fixture fx;
    Drain drain;
    FakeTools tools(fx);
    tools.print("ps", psOutput);
    tools.hold("ps");
    ProcessMonitor m(never);
    m.refresh();
    m.refresh();
    m.refresh();
    ASSERT_TRUE(waitFor([&] { return tools.runs("ps") == 1; }));
    tools.release("ps");
    // The requests made meanwhile become one more listing, not two.
    ASSERT_TRUE(waitFor([&] { return tools.runs("ps") == 2; }));
    Pools::tasks().waitForDone();
    QCoreApplication::processEvents();
    Pools::tasks().waitForDone();
    EXPECT_EQ(tools.runs("ps"), 2);
}

TEST(ProcessMonitor, EndsOnlyTheUsersOwnListedProcess)
{
    Fixture fx;
    Drain drain;
    FakeTools tools(fx);
    Child guard;
    const pid_t child = guard.pid = fork();
    if (child == 0) {
        for (;;)
            pause();
    }
    ASSERT_GT(child, 0);
    writeProcess(fx, {child, "sleeper", 0, 0, 3000, 0, 0, {}, {}});
    writeProcess(fx, {500, "theirs", 0, 0, 100, 0, 0, {}, {}});
    uid_t nobody = 0;
    gid_t group = 0;
    const bool otherUser = getuid() == 0 && nobodyIds(&nobody, &group);
    if (otherUser) {
        ASSERT_EQ(chown(fx.inRoot("/proc/500").toLocal8Bit().constData(), nobody, group), 0);
    }
    // ps prints our own name for both: only the numeric owner tells them apart.
    tools.print("ps",
                QByteArray::number(child) + " me 0.0 100 /bin/sleeper\n500 me 0.0 100 /bin/theirs\n"
                    + QByteArray::number(getpid()) + " me 0.0 100 /opt/QueldaToolkit\n");
    ProcessMonitor m;
    m.refresh();
    ASSERT_TRUE(waitFor([&] { return m.processes().size() == 3; }));
    EXPECT_TRUE(m.canEnd(child));
    EXPECT_EQ(m.canEnd(500), !otherUser);
    EXPECT_FALSE(m.canEnd(getpid()));
    EXPECT_FALSE(m.canEnd(0));

    // Never this program, nor a pid the listing did not hold.
    m.kill(getpid(), true);
    m.kill(-1, true);
    EXPECT_FALSE(m.message());

    // The id went to a process that started later: nothing is sent, the lists refresh.
    const int before = tools.runs("ps");
    writeProcess(fx, {child, "sleeper", 0, 0, 3100, 0, 0, {}, {}});
    m.kill(child, false);
    EXPECT_TRUE(waitFor([&] { return tools.runs("ps") == before + 1; }));
    EXPECT_FALSE(m.message());
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);

    writeProcess(fx, {child, "sleeper", 0, 0, 3000, 0, 0, {}, {}});
    m.kill(child, false);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    guard.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(m.message());
    EXPECT_TRUE(waitFor([&] { return tools.runs("ps") == before + 2; }));
}

TEST(ProcessMonitor, RefusedAndVanishedEnds)
{
    Fixture fx;
    Drain drain;
    FakeTools tools(fx);
    writeProcess(fx, {600, "mine", 0, 0, 1, 0, 0, {}, {}});
    tools.print("ps", "600 me 0.0 100 /bin/mine\n");
    ProcessSignal::Outcome answer = ProcessSignal::Outcome::refused;
    QList<std::pair<ProcessIdentity, int>> sent;
    ProcessMonitor m([&](const ProcessIdentity& id, int signal) {
        sent.append({id, signal});
        return answer;
    });
    m.refresh();
    ASSERT_TRUE(waitFor([&] { return m.processes().size() == 1; }));
    Pools::tasks().waitForDone();

    m.kill(600, true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, (ProcessIdentity{600, quint32(getuid()), 1}));
    EXPECT_EQ(sent[0].second, SIGKILL);
    EXPECT_EQ(m.message(), "无法结束进程 600：它属于系统或其他用户。");
    EXPECT_EQ(tools.runs("ps"), 1);

    // A process that is already gone refreshes the lists and says nothing new.
    answer = ProcessSignal::Outcome::gone;
    m.kill(600, false);
    EXPECT_EQ(sent[1].second, SIGTERM);
    EXPECT_TRUE(waitFor([&] { return tools.runs("ps") == 2; }));
    EXPECT_EQ(m.message(), "无法结束进程 600：它属于系统或其他用户。");

    // A later success clears the text.
    Pools::tasks().waitForDone();
    answer = ProcessSignal::Outcome::sent;
    m.kill(600, false);
    EXPECT_FALSE(m.message());
}
