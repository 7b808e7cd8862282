#include "Fixture.h"
#include "RunningAppList.h"

#include <QProcess>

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

// Quitting never reaches an id of 0 or below, this process or another user's
// process; an application with windows is asked through the window manager, one
// without gets SIGTERM.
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
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const qint32 pid = qint32(child.processId());
    const QString folder = Fixture::mkdir(fx.inRoot(QStringLiteral("/proc/%1").arg(pid)));
    Fixture::mkdir(fx.inRoot(QStringLiteral("/proc/%1").arg(getpid())));

    EXPECT_FALSE(apps->terminate(0));
    EXPECT_FALSE(apps->terminate(-1));
    EXPECT_FALSE(apps->terminate(qint32(getpid())));
    EXPECT_FALSE(apps->terminate(pid + 100000)); // no such process
    uid_t nobody = 0;
    gid_t group = 0;
    if (nobodyIds(&nobody, &group) && nobody != getuid()) {
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), nobody, group), 0);
        EXPECT_FALSE(apps->terminate(pid));
        ASSERT_EQ(chown(folder.toLocal8Bit().constData(), getuid(), getgid()), 0);
    }
    EXPECT_TRUE(asked.isEmpty());

    windows = 2;
    EXPECT_TRUE(apps->terminate(pid));
    EXPECT_EQ(asked, QList<qint32>{pid});
    EXPECT_FALSE(child.waitForFinished(200)); // its windows were asked; no signal

    windows = 0;
    EXPECT_TRUE(apps->terminate(pid));
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGTERM);
}
