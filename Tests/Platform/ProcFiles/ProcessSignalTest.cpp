#include "ProcessSignal.h"
#include "FakeProc.h"
#include "Fixture.h"
#include "ProcessTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that sleeps until it is signalled; the test reaps it.
pid_t sleeper()
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (;;)
            pause();
    }
    return pid;
}

// How the child ended, or 0 while it still runs.
int endingSignal(pid_t pid, bool wait)
{
    int status = 0;
    if (waitpid(pid, &status, wait ? 0 : WNOHANG) != pid)
        return 0;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

} // namespace

TEST(ProcessTable, IdentitiesOfEveryUser)
{
    Fixture fx;
    writeProcess(fx, {31, "mine", 0, 0, 5000, 0, 0, {}, {}});
    writeProcess(fx, {32, "theirs", 0, 0, 6000, 0, 0, {}, {}});
    Fixture::write(fx.inRoot("/proc/33/stat"), "33 (broken");
    Fixture::write(fx.inRoot("/proc/self/stat"), "1 (x) S");

    uid_t other = getuid();
    gid_t group = 0;
    if (getuid() == 0 && nobodyIds(&other, &group)) {
        ASSERT_EQ(chown(fx.inRoot("/proc/32").toLocal8Bit().constData(), other, group), 0);
    }

    const auto table = ProcessTable::identities();
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(31), (ProcessIdentity{31, quint32(getuid()), 5000}));
    EXPECT_EQ(table.value(32), (ProcessIdentity{32, quint32(other), 6000}));
    EXPECT_EQ(ProcessTable::identity(32), table.value(32));
    EXPECT_FALSE(ProcessTable::identity(33));
    EXPECT_FALSE(ProcessTable::identity(34));
    EXPECT_FALSE(ProcessTable::identity(0));
}

TEST(ProcessSignal, ReachesOnlyTheListedProcess)
{
    Fixture fx;
    const pid_t child = sleeper();
    ASSERT_GT(child, 0);
    writeProcess(fx, {child, "sleeper", 0, 0, 7000, 0, 0, {}, {}});
    const ProcessIdentity listed{child, quint32(getuid()), 7000};

    // The id now belongs to a process that started later: nothing is sent.
    writeProcess(fx, {child, "sleeper", 0, 0, 7100, 0, 0, {}, {}});
    EXPECT_EQ(ProcessSignal::send(listed, SIGTERM), ProcessSignal::Outcome::replaced);
    EXPECT_EQ(endingSignal(child, false), 0);

    writeProcess(fx, {child, "sleeper", 0, 0, 7000, 0, 0, {}, {}});
    EXPECT_EQ(ProcessSignal::send(listed, SIGTERM), ProcessSignal::Outcome::sent);
    EXPECT_EQ(endingSignal(child, true), SIGTERM);

    // Reaped: no process holds the id.
    EXPECT_EQ(ProcessSignal::send(listed, SIGTERM), ProcessSignal::Outcome::gone);
    EXPECT_EQ(ProcessSignal::send({0, 0, 0}, SIGTERM), ProcessSignal::Outcome::gone);
}

TEST(ProcessSignal, AnotherUsersProcessIsRefused)
{
    Fixture fx;
    const int code = runAsNobody([] {
        // The real table: the first process belongs to root, and signal 0 only
        // asks whether a signal would be allowed.
        qunsetenv("QUELDA_SYSTEM_ROOT");
        const auto init = ProcessTable::identity(1);
        if (!init)
            return 2;
        return ProcessSignal::send(*init, 0) == ProcessSignal::Outcome::refused ? 0 : 1;
    });
    if (code == -1)
        GTEST_SKIP() << "cannot drop to nobody here";
    EXPECT_EQ(code, 0);
}
