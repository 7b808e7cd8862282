#include "FakeProc.h"
#include "Fixture.h"
#include "RunningAppList.h"

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Restores the machine's window closer when a test ends.
struct Closer {
    explicit Closer(RunningAppList::WindowCloser closer) { RunningAppList::setWindowCloser(std::move(closer)); }
    ~Closer() { RunningAppList::setWindowCloser({}); }
};

} // namespace

// Quitting never reaches an id of 0 or below, this process, another user's process
// or a process that took the listed id since the list was read; an application
// with windows is asked through the window manager, one without gets SIGTERM.
TEST(RunningAppList, TerminateAsksGentlyAndOnlyTheUsersOwn)
{
    Fixture fx;
    QList<qint32> asked;
    int windows = 0;
    Closer closer([&](qint32 pid) {
        asked.append(pid);
        return windows;
    });
    auto apps = RunningAppList::system();

    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("infinity")});
    ASSERT_TRUE(child.waitForStarted(patienceMs));
    const qint32 pid = qint32(child.processId());
    constexpr quint64 started = 4711;
    writeProcess(fx, {pid, "sleep", 0, 0, started, 0, 0, "/bin/sleep", {"/bin/sleep", "infinity"}});
    writeProcess(fx, {qint32(getpid()), "tests", 0, 0, started, 0, 0, {}, {}});
    const QString folder = fx.inRoot(QStringLiteral("/proc/%1").arg(pid));
    Fixture::write(folder + "/statm", "100 10 5 0 0 0 0\n");
    // The list carries each application's start, which the quit is checked against.
    const QList<RunningApp> listed = apps->list();
    const auto sleeper =
        std::find_if(listed.begin(), listed.end(), [pid](const RunningApp& a) { return a.pid == pid; });
    ASSERT_NE(sleeper, listed.end());
    EXPECT_EQ(sleeper->start, started);

    EXPECT_FALSE(apps->terminate(0, started));
    EXPECT_FALSE(apps->terminate(-1, started));
    EXPECT_FALSE(apps->terminate(qint32(getpid()), started));
    EXPECT_FALSE(apps->terminate(pid + 100000, started)); // no such process
    EXPECT_FALSE(apps->terminate(pid, started - 1));      // the id went to another process
    uid_t nobody = 0;
    gid_t group = 0;
    if (nobodyIds(&nobody, &group) && nobody != getuid()) {
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), nobody, group), 0);
        EXPECT_FALSE(apps->terminate(pid, started));
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), getuid(), getgid()), 0);
    }
    EXPECT_TRUE(asked.isEmpty());

    windows = 2;
    EXPECT_TRUE(apps->terminate(pid, started));
    EXPECT_EQ(asked, QList<qint32>{pid});
    EXPECT_FALSE(child.waitForFinished(200)); // its windows were asked; no signal

    windows = 0;
    EXPECT_TRUE(apps->terminate(pid, started));
    ASSERT_TRUE(child.waitForFinished(patienceMs));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGTERM);
}
