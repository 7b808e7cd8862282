#include "Fixture.h"
#include "Process.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(Process, RunsWithoutShellAndDrainsBothStreams)
{
    // A missing program is not started.
    EXPECT_FALSE(Process::run("/nonexistent/tool", {}).started);

    // Arguments are passed verbatim; several megabytes on both streams do not stall.
    Process::Options o;
    o.captureErr = true;
    const auto r = Process::run("/bin/sh", {"-c", "head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2; echo \"$1\"; exit 3", "sh", "a b;$HOME"}, o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.out.size(), 3000000 + 10);
    EXPECT_TRUE(r.out.endsWith("a b;$HOME\n"));
    EXPECT_EQ(r.err.size(), 2000000);

    // Standard input is the null device unless input is given.
    EXPECT_EQ(Process::run("/bin/cat", {}).out, QByteArray());
    Process::Options in;
    in.input = QByteArray(200000, 'x');
    EXPECT_EQ(Process::run("/bin/cat", {}, in).out.size(), 200000);
    // A child that leaves its input unread ends the run, not this process.
    in.input = QByteArray(4 << 20, 'x');
    const Process::Result unread = Process::run("/bin/sh", {"-c", "exit 3"}, in);
    EXPECT_EQ(unread.exitStatus, 3);

    Process::Options env;
    env.extraEnv.insert("QUELDA_PROBE", "yes");
    EXPECT_EQ(Process::run("/bin/sh", {"-c", "printf %s \"$QUELDA_PROBE\""}, env).out, QByteArray("yes"));
}
