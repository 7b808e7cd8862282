#include "Fixture.h"
#include "Process.h"
#include "Tools.h"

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

TEST(Tools, ResolvesFixtureHomeTableAndMissing)
{
    Fixture fx;
    // Not in the table: missing, even though Linux has a program of that name.
    EXPECT_FALSE(Tools::run("/usr/bin/printf", {"x"}).started);
    EXPECT_FALSE(Tools::available("/usr/sbin/networkQuality"));
    // In the table as the same path.
    EXPECT_EQ(Tools::run("/bin/sh", {"-c", "echo hi"}).out, QByteArray("hi\n"));
    // A tool placed in the system root wins, whether asked by logical or mapped path.
    fx.fakeTool("/usr/bin/mdfind", "echo \"found $1\"");
    EXPECT_EQ(Tools::run("/usr/bin/mdfind", {"q"}).out, QByteArray("found q\n"));
    EXPECT_EQ(Tools::run(fx.inRoot("/usr/bin/mdfind"), {"r"}).out, QByteArray("found r\n"));
    // A tool inside the home runs as it is.
    const QString own = Fixture::write(fx.inHome("bin/tool"), "#!/bin/sh\necho mine\n");
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(Tools::run(own, {}).out, QByteArray("mine\n"));
}

TEST(Tools, KillallOnlyRecordsTheRequest)
{
    Tools::clearRecordedRequests();
    const auto r = Tools::run("/usr/bin/killall", {"Dock"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(Tools::recordedRequests(), QStringList{"killall Dock"});
}
