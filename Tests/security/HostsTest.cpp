#include "AdminPrompt.h"
#include "AdminRecorder.h"
#include "FS.h"
#include "FixedSources.h"
#include "Fixture.h"
#include "NetworkTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A temporary folder of the test's own, so leftovers of the save can be seen.
struct TempDirScope {
    QByteArray saved = qgetenv("TMPDIR");
    explicit TempDirScope(const QString& dir)
    {
        QDir().mkpath(dir);
        qputenv("TMPDIR", QFile::encodeName(dir));
    }
    ~TempDirScope() { qputenv("TMPDIR", saved); }
};

const QString saved = QStringLiteral("hosts 已保存，原文件备份在 /etc/hosts.quelda-backup");

} // namespace

TEST(Hosts, SaveBacksUpOnceAndRestoreBringsBackTheFirstText)
{
    Fixture fx;
    RecorderScope admin;
    TempDirScope tmp(fx.base() + "/tmp");
    const QString hosts = fx.inRoot("/etc/hosts");
    Fixture::write(hosts, "127.0.0.1 localhost\n");
    QFile::setPermissions(hosts, QFile::ReadOwner | QFile::WriteOwner);
    NetworkTools n(fixedSources());
    n.refresh();

    n.setHosts("127.0.0.1 localhost\n0.0.0.0 ads.example\n");
    n.saveHosts();
    EXPECT_EQ(n.message(), saved);
    EXPECT_EQ(contents(hosts), "127.0.0.1 localhost\n0.0.0.0 ads.example\n");
    EXPECT_EQ(QFileInfo(hosts).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                  | QFile::ReadOther);
    EXPECT_EQ(contents(fx.inRoot("/etc/hosts.quelda-backup")), "127.0.0.1 localhost\n");
    EXPECT_EQ(n.hosts(), "127.0.0.1 localhost\n0.0.0.0 ads.example\n");

    // The second save keeps the first backup; an empty text is saved as it is.
    n.setHosts("");
    n.saveHosts();
    EXPECT_EQ(n.message(), saved);
    EXPECT_EQ(contents(hosts), "");
    EXPECT_EQ(contents(fx.inRoot("/etc/hosts.quelda-backup")), "127.0.0.1 localhost\n");

    n.restoreHosts();
    EXPECT_EQ(n.message(), QStringLiteral("已恢复为修改前的 hosts"));
    EXPECT_EQ(contents(hosts), "127.0.0.1 localhost\n");
    // The restored file replaces the text, as it is read again.
    EXPECT_TRUE(waitFor([&] { return !n.hostsLoading(); }));
    EXPECT_EQ(n.hosts(), "127.0.0.1 localhost\n");
    EXPECT_TRUE(QFile::exists(fx.inRoot("/etc/hosts.quelda-backup")));
    EXPECT_EQ(admin.runner->scripts.size(), 3);
    // Nothing of the saves is left in the temporary folder.
    EXPECT_TRUE(QDir(fx.base() + "/tmp").isEmpty());
}

// A save or restore that did not happen keeps the typed text: it is the only copy.
TEST(Hosts, CancelledPromptChangesNothingAndKeepsTheEdits)
{
    Fixture fx;
    RecorderScope admin;
    admin.runner->cancel = true;
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkTools n(fixedSources());
    n.setHosts("unsaved edit\n");
    n.saveHosts();
    EXPECT_EQ(n.message(), QStringLiteral("已取消"));
    EXPECT_EQ(contents(fx.inRoot("/etc/hosts")), "127.0.0.1 localhost\n");
    EXPECT_FALSE(QFile::exists(fx.inRoot("/etc/hosts.quelda-backup")));
    EXPECT_EQ(n.hosts(), "unsaved edit\n");
    n.restoreHosts();
    EXPECT_EQ(n.message(), QStringLiteral("已取消"));
    EXPECT_EQ(n.hosts(), "unsaved edit\n");
}

TEST(Hosts, FailedBackupOrCopyFailsTheAction)
{
    Fixture fx;
    RecorderScope admin;
    NetworkTools n(fixedSources());

    // No hosts file to back up: the backup step fails and nothing is installed.
    n.setHosts("1.2.3.4 a\n");
    n.saveHosts();
    EXPECT_NE(n.message(), saved);
    EXPECT_FALSE(n.message().value_or("").isEmpty());
    EXPECT_FALSE(QFile::exists(fx.inRoot("/etc/hosts")));
    EXPECT_EQ(n.hosts(), "1.2.3.4 a\n") << "the typed text stays";

    // The hosts file leads nowhere (a link into a missing folder): the copy fails.
    Fixture::write(fx.inRoot("/etc/hosts.quelda-backup"), "127.0.0.1 localhost\n");
    Fixture::symlink(fx.inRoot("/gone/hosts"), fx.inRoot("/etc/hosts"));
    n.setHosts("1.2.3.4 a\n");
    n.saveHosts();
    EXPECT_NE(n.message(), saved);
    EXPECT_FALSE(n.message().value_or("").isEmpty());
    n.restoreHosts();
    EXPECT_NE(n.message(), QStringLiteral("已恢复为修改前的 hosts"));
    EXPECT_FALSE(QFile::exists(fx.inRoot("/gone/hosts")));
}

// A program of the user that swaps what root is about to copy for a link to a
// root-only file, right after root's check of it (the first read) ends: the text
// installed is still the one typed.
TEST(Hosts, ProgramsOfTheUserCannotSwapWhatRootInstalls)
{
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Fixture fx;
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    const QString hosts = Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    const QString secret = Fixture::write(fx.inRoot("/etc/shadow"), "root:secret\n");
    QFile::setPermissions(secret, QFile::ReadOwner);
    pid_t attacker = -1;
    const int code = AdminPrompt::asUser(
        [&] {
            NetworkTools n(fixedSources());
            n.setHosts("10.0.0.1 nas\n");
            n.saveHosts();
            if (attacker > 0) {
                kill(attacker, SIGKILL);
                waitpid(attacker, nullptr, 0);
            }
            return n.message() == saved ? 0 : 1;
        },
        [&] {
            const QDir tmp(qEnvironmentVariable("TMPDIR"));
            for (const QString& name : tmp.entryList({"quelda-hosts-*"}, QDir::Dirs)) {
                const QByteArray staged = QFile::encodeName(tmp.filePath(name) + "/hosts");
                const QByteArray link = QFile::encodeName(tmp.filePath(name) + "/swap");
                const int watch = inotify_init1(IN_CLOEXEC);
                if (symlink(QFile::encodeName(secret).constData(), link.constData()) != 0 || watch < 0
                    || inotify_add_watch(watch, staged.constData(), IN_CLOSE_NOWRITE) < 0)
                    continue;
                attacker = fork();
                if (attacker == 0) {
                    char event[4096];
                    if (read(watch, event, sizeof event) > 0)
                        renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE);
                    _exit(0);
                }
                close(watch);
            }
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(contents(hosts), "10.0.0.1 nas\n");
}

TEST(Hosts, FlushLeavesEditsAlone)
{
    Fixture fx;
    RecorderScope admin;
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkTools n(fixedSources());
    n.refresh();
    n.setHosts("unsaved\n");
    n.flushDNS();
    EXPECT_EQ(n.message(), QStringLiteral("DNS 缓存已刷新"));
    EXPECT_EQ(n.hosts(), "unsaved\n");
    EXPECT_EQ(admin.runner->scripts, QStringList{"dscacheutil -flushcache; killall -HUP mDNSResponder"});
}
