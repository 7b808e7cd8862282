#include "Tools.h"
#include "FakeProc.h"
#include "Fixture.h"

#include <QFile>

#include <cerrno>

#include <gtest/gtest.h>

TEST(Tools, ResolvesFixtureHomeTableAndMissing)
{
    Fixture fx;
    // Not in the table: missing, even though Linux has a program of that name.
    EXPECT_FALSE(Tools::run("/usr/bin/printf", {"x"}).started);
    EXPECT_EQ(Tools::run("/usr/bin/printf", {"x"}).startError, ENOENT);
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

// A restart never reaches a Linux process: it is recorded, and succeeds where the
// desktop applies the program's settings as they are written.
TEST(Tools, KillallOnlyRecordsTheRequest)
{
    Fixture fx;
    Tools::clearRecordedRequests();
    EXPECT_EQ(Tools::run("/usr/bin/killall", {"Dock"}).exitStatus, 1) << "no desktop, nothing to restart";
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const auto r = Tools::run("/usr/bin/killall", {"Finder"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(Tools::run("/usr/bin/killall", {"loginwindow"}).exitStatus, 1);
    EXPECT_EQ(Tools::recordedRequests(), (QStringList{"killall Dock", "killall Finder", "killall loginwindow"}));
}

TEST(Tools, ProcessStatusAnswersFromTheSystemRootsProc)
{
    Fixture fx;
    writeUptime(fx, 100);
    writeProcess(fx, {4242, "worker", 0, 0, 0, 0, 0, "/opt/tool/worker", {"worker"}});
    const auto r = Tools::run("/bin/ps", {"-axo", "pid=,comm="});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, QByteArray("4242 /opt/tool/worker\n"));
    EXPECT_TRUE(Tools::run("/bin/ps", {"-axq"}).err.isEmpty()); // refused; standard error discarded
}

TEST(Tools, PortAndTrafficToolsAnswerHere)
{
    Fixture fx;
    Process::Options errors;
    errors.captureErr = true;
    // lsof is Debian's own, with the macOS tool's arguments and columns.
    const auto lsof = Tools::run("/usr/sbin/lsof", {"-v"}, errors);
    ASSERT_TRUE(lsof.started);
    EXPECT_TRUE(lsof.err.contains("revision")) << lsof.err.toStdString();
    // nettop is answered in this process and speaks only its logging mode.
    const auto nettop = Tools::run("/usr/bin/nettop", {"-P", "-L", "1", "-J", "bytes_in,bytes_out", "-x"});
    EXPECT_EQ(nettop.exitStatus, 0);
    EXPECT_TRUE(nettop.out.startsWith(",bytes_in,bytes_out,\n"));
    EXPECT_EQ(Tools::run("/usr/bin/nettop", {"-P"}, errors).exitStatus, 1);
}
