#include "ProcessStatus.h"
#include "FakeProc.h"
#include "Fixture.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const QStringList alerts{"-axo", "pid=,uid=,%cpu=,comm="};
const QStringList processes{"-axo", "pid=,user=,%cpu=,rss=,comm="};

QString me()
{
    const passwd* pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(getuid());
}

QStringList lines(const QStringList& args)
{
    const Process::Result r = ProcessStatus::run(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

long hz()
{
    return sysconf(_SC_CLK_TCK);
}

} // namespace

TEST(ProcessStatus, ColumnsNamesAndTerminals)
{
    Fixture fx;
    ProcessStatus::resetBaselines();
    writeUptime(fx, 1000);
    const qint64 kib = sysconf(_SC_PAGESIZE) / 1024;
    writeProcess(fx,
                 {412, "Helper", 0, 0, 0, 5, 0, "/opt/My App/bin/Helper (deleted)", {"/opt/My App/bin/Helper", "-v"}});
    writeProcess(fx, {77, "bash", 0, 0, 0, 1, 34816, "/usr/bin/bash", {"-bash"}});
    // Kernel threads run no program and are left out; a process without a command
    // line (a zombie) is still listed.
    writeProcess(fx, {2, "kthreadd", 0, 0, 0, 0, 0, {}, {}, true});
    writeProcess(fx, {3, "kworker/0:1", 0, 0, 0, 0, 0, {}, {}, true});
    writeProcess(fx, {5, "defunct", 0, 0, 0, 0, 0, {}, {}});
    // Another user's executable link is closed to us: an absolute argv[0] names it.
    writeProcess(fx, {9, "sshd", 0, 0, 0, 0, 0, {}, {"/usr/sbin/sshd", "-D"}});
    // A name that holds a line break cannot add a line of its own.
    writeProcess(fx, {10, "evil\n1 0 99.0 x", 0, 0, 0, 0, 0, {}, {"evil\n1 0 99.0 x"}});

    const QString u = me();
    EXPECT_EQ(lines(processes),
              QStringList({
                  QString("  5 %1 0.0  0 defunct").arg(u),
                  QString("  9 %1 0.0  0 /usr/sbin/sshd").arg(u),
                  QString(" 10 %1 0.0  0 evil?1 0 99.0 x").arg(u),
                  QString(" 77 %1 0.0 %2 /usr/bin/bash").arg(u).arg(kib, 2),
                  QString("412 %1 0.0 %2 /opt/My App/bin/Helper").arg(u).arg(5 * kib, 2),
              }));

    // -c: the base name of argv[0], else the kernel's name; a header unless all are empty.
    EXPECT_EQ(lines({"-axco", "comm"}), QStringList({"COMM", "defunct", "sshd", "evil?1 0 99.0 x", "-bash", "Helper"}));
    EXPECT_EQ(lines({"-a", "-o", "pid,comm="}), QStringList({"PID ", " 77 /usr/bin/bash"}));
    EXPECT_EQ(lines({"-A", "-o", "pid=", "-o", "uid="}).size(), 5);
}

TEST(ProcessStatus, OtherUsersOnlyWithA)
{
    Fixture fx;
    writeUptime(fx, 1000);
    writeProcess(fx, {20, "mine", 0, 0, 0, 0, 0, {}, {"mine"}});
    writeProcess(fx, {21, "theirs", 0, 0, 0, 0, 0, {}, {"theirs"}});
    uid_t nobody = 0;
    gid_t group = 0;
    if (getuid() != 0 || !nobodyIds(&nobody, &group))
        GTEST_SKIP() << "needs root to give a process to another user";
    ASSERT_EQ(chown(fx.inRoot("/proc/21").toLocal8Bit().constData(), nobody, group), 0);
    EXPECT_EQ(lines({"-xo", "pid=,uid="}), QStringList({"20 0"}));
    EXPECT_EQ(lines({"-axo", "pid=,uid="}), QStringList({"20     0", "21 " + QString::number(nobody)}));
}

TEST(ProcessStatus, ShareIsMeasuredSinceEachCallersPreviousListing)
{
    Fixture fx;
    ProcessStatus::resetBaselines();
    const quint64 t = quint64(hz());
    // Started 10 minutes after boot, idle for a day: a lifetime share near 0.
    writeUptime(fx, 86400 + 600);
    writeProcess(fx, {500, "render", 60 * t, 0, 600 * t, 0, 0, "/usr/bin/render", {"render"}});
    writeProcess(fx, {501, "idle", 0, 0, 86000 * t, 0, 0, "/usr/bin/idle", {"idle"}});
    EXPECT_EQ(lines(alerts).first().simplified(), "500 0 0.1 /usr/bin/render");
    EXPECT_EQ(lines(alerts).last().simplified(), "501 0 0.0 /usr/bin/idle");

    // It spins on two cores for a minute; the page lists every few seconds meanwhile.
    writeUptime(fx, 86400 + 630);
    writeProcess(fx, {500, "render", 60 * t + 40 * t, 20 * t, 600 * t, 0, 0, "/usr/bin/render", {"render"}});
    EXPECT_EQ(lines(processes).first().simplified(), "500 " + me() + " 0.1 0 /usr/bin/render");
    writeUptime(fx, 86400 + 633);
    EXPECT_EQ(lines(processes).first().simplified(), "500 " + me() + " 0.0 0 /usr/bin/render");
    writeUptime(fx, 86400 + 660);
    writeProcess(fx, {500, "render", 60 * t + 80 * t, 40 * t, 600 * t, 0, 0, "/usr/bin/render", {"render"}});
    EXPECT_EQ(lines(alerts).first().simplified(), "500 0 200.0 /usr/bin/render");

    // A new process under a used id counts from its own start; so does one in a
    // listing taken within the same tick as the previous one, which moves no baseline.
    writeProcess(fx, {500, "other", 5 * t, 0, (86400 + 650) * quint64(t), 0, 0, "/usr/bin/other", {"other"}});
    writeUptime(fx, 86400 + 670);
    EXPECT_EQ(lines(alerts).first().simplified(), "500 0 25.0 /usr/bin/other");
    EXPECT_EQ(lines(alerts).first().simplified(), "500 0 25.0 /usr/bin/other");
}

// The owner and names of a process are read once for its id and start; a new
// process under a reused id is read again.
TEST(ProcessStatus, WhatALivingProcessKeepsIsReadOnce)
{
    Fixture fx;
    ProcessStatus::resetBaselines();
    writeUptime(fx, 1000);
    writeProcess(fx, {600, "tool", 0, 0, 100, 0, 0, "/usr/bin/tool", {"tool"}});
    EXPECT_EQ(lines({"-axo", "pid=,comm="}), QStringList{"600 /usr/bin/tool"});
    EXPECT_EQ(lines({"-axco", "pid=,comm="}), QStringList{"600 tool"});

    // Its links and arguments are no longer read...
    writeProcess(fx, {600, "tool", 5, 0, 100, 0, 0, "/usr/bin/other", {"other"}});
    EXPECT_EQ(lines({"-axo", "pid=,comm="}), QStringList{"600 /usr/bin/tool"});
    EXPECT_EQ(lines({"-axco", "pid=,comm="}), QStringList{"600 tool"});
    // ...until the id belongs to a process started later.
    writeProcess(fx, {600, "other", 0, 0, 200, 0, 0, "/usr/bin/other", {"other"}});
    EXPECT_EQ(lines({"-axo", "pid=,comm="}), QStringList{"600 /usr/bin/other"});
    EXPECT_EQ(lines({"-axco", "pid=,comm="}), QStringList{"600 other"});
}

TEST(ProcessStatus, RefusesWhatTheToolRefuses)
{
    Fixture fx;
    writeProcess(fx, {20, "mine", 0, 0, 0, 0, 0, {}, {"mine"}});
    for (const QStringList& args :
         QList<QStringList>{{"-axq", "pid"}, {"-axo", "pid,bogus"}, {"-axo"}, {"aux"}, {"-ax"}}) {
        const Process::Result r = ProcessStatus::run(args);
        EXPECT_EQ(r.exitStatus, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("ps: ") || r.err.startsWith("usage: ")) << r.err.toStdString();
    }
}
