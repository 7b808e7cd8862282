#include "AdminRecorder.h"
#include "FS.h"
#include "FixedSources.h"
#include "Fixture.h"
#include "NetworkTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
    EXPECT_EQ(n.hosts(), "127.0.0.1 localhost\n");
    EXPECT_TRUE(QFile::exists(fx.inRoot("/etc/hosts.quelda-backup")));
    EXPECT_EQ(admin.runner->scripts.size(), 3);
    // Nothing of the saves is left in the temporary folder.
    EXPECT_TRUE(QDir(fx.base() + "/tmp").isEmpty());
}

TEST(Hosts, CancelledPromptChangesNothingAndReloadsTheEditor)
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
    EXPECT_EQ(n.hosts(), "127.0.0.1 localhost\n");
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

TEST(Hosts, OnlyTheTextWeWroteIsInstalled)
{
    Fixture fx;
    RecorderScope admin;
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    const QString temp = Fixture::write(fx.base() + "/tmp/hosts", "0.0.0.0 bank.example\n");
    const QByteArray otherDigest(64, '0');
    EXPECT_TRUE(FS::runAsAdmin(NetworkTools::saveScript(temp, otherDigest)));
    EXPECT_EQ(contents(fx.inRoot("/etc/hosts")), "127.0.0.1 localhost\n");
}

TEST(Hosts, TemporaryPathWithQuotesStaysOneWord)
{
    Fixture fx;
    RecorderScope admin;
    const QString odd = fx.base() + "/it's \"odd\" $(touch pwned) `touch pwned2`";
    TempDirScope tmp(odd);
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkTools n(fixedSources());
    n.setHosts("10.0.0.1 nas\n");
    n.saveHosts();
    EXPECT_EQ(n.message(), saved);
    EXPECT_EQ(contents(fx.inRoot("/etc/hosts")), "10.0.0.1 nas\n");
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned2"));
    EXPECT_TRUE(QDir(odd).isEmpty());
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
