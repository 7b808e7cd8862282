#include "ChargeLimit.h"
#include "AdminPrompt.h"
#include "AdminRecorder.h"
#include "FS.h"
#include "Fixture.h"
#include "InputAccessPanel.h"
#include "InputAccessRule.h"
#include "Plist.h"
#include "PowerSupply.h"
#include "Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A bundle whose path holds a quote and a space, carrying the helper this build
// made; administrator scripts run through the recorder, inside the fixture root.
struct ChargeHarness {
    Fixture fx;
    RecorderScope admin;
    QString bundle;
    QByteArray savedTmp, savedPass;
    ChargeHarness(bool withHelper = true)
    {
        bundle = fx.base() + "/Quelda's Tool kit";
        const QString helper = bundle + "/" + ChargeLimit::label();
        QDir().mkpath(QFileInfo(helper).path());
        if (withHelper) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(QUELDA_CHARGE_HELPER), helper));
        }
        savedTmp = qgetenv("TMPDIR");
        savedPass = qgetenv("QUELDA_CHARGE_PASS_MS");
        qputenv("TMPDIR", QFile::encodeName(Fixture::mkdir(fx.base() + "/tmp")));
        qputenv("QUELDA_CHARGE_PASS_MS", "20");
        PowerSupply::battery(fx, "BAT0", 85, "auto\n");
    }
    ~ChargeHarness()
    {
        // A failed test must not leave a daemon behind.
        Process::run(Admin::commandsFolder() + "/launchctl", {"bootout", "system/" + ChargeLimit::label()});
        qputenv("TMPDIR", savedTmp);
        qputenv("QUELDA_CHARGE_PASS_MS", savedPass);
    }
    std::unique_ptr<ChargeLimit> controller(const QString& digest = {})
    {
        return std::make_unique<ChargeLimit>(ChargeLimit::Environment{bundle, digest});
    }
    QByteArray limitFile() const
    {
        QFile f(ChargeLimit::settingFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    bool daemonLoaded() const
    {
        return Process::run(Admin::commandsFolder() + "/launchctl", {"print", "system/" + ChargeLimit::label()})
                   .exitStatus
            == 0;
    }
    QStringList staged() const { return QDir(fx.base() + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

} // namespace

TEST(ChargeLimit, InstallHoldsTheBatteryAndUninstallLetsItCharge)
{
    ChargeHarness h;
    auto c = h.controller();
    EXPECT_FALSE(c->installed());
    EXPECT_EQ(c->limit(), 0);

    c->install();
    ASSERT_EQ(c->errorText(), QString());
    EXPECT_TRUE(c->installed());
    EXPECT_EQ(c->limit(), 80) << "a first install turns the limit on";
    EXPECT_EQ(h.limitFile(), "80\n");
    EXPECT_TRUE(h.staged().isEmpty()) << "the staging folder is removed";
    ASSERT_EQ(h.admin.runner->scripts.size(), 1);
    EXPECT_TRUE(
        h.admin.runner->scripts[0].contains("'" + h.fx.base() + "/Quelda'\\''s Tool kit/" + ChargeLimit::label() + "'"))
        << h.admin.runner->scripts[0].toStdString();
    const auto plist = QFileInfo(ChargeLimit::installedPlist());
    EXPECT_EQ(plist.permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                  | QFile::ReadOther);
    EXPECT_TRUE(h.daemonLoaded());
    EXPECT_TRUE(waitFor([&] { return PowerSupply::chargeBehaviour(h.fx, "BAT0") == "inhibit-charge"; }));

    c->setLimit(0);
    EXPECT_TRUE(waitFor([&] { return PowerSupply::chargeBehaviour(h.fx, "BAT0") == "auto"; })) << "switched off";
    c->setLimit(85);
    EXPECT_TRUE(waitFor([&] { return PowerSupply::chargeBehaviour(h.fx, "BAT0") == "inhibit-charge"; }));

    c->uninstall();
    EXPECT_EQ(c->errorText(), QString());
    EXPECT_FALSE(c->installed());
    EXPECT_EQ(c->limit(), 0);
    EXPECT_EQ(h.limitFile(), "0\n");
    EXPECT_FALSE(h.daemonLoaded());
    EXPECT_EQ(PowerSupply::chargeBehaviour(h.fx, "BAT0"), "auto") << "the stopped helper allowed charging";
    EXPECT_FALSE(QFile::exists(ChargeLimit::installedHelper()));
    EXPECT_FALSE(QFile::exists(ChargeLimit::installedPlist()));

    // A second install over a limit chosen earlier keeps it.
    c->setLimit(60);
    c->install();
    EXPECT_TRUE(c->installed());
    EXPECT_EQ(c->limit(), 60);
    EXPECT_EQ(h.limitFile(), "60\n");
    auto reopened = h.controller();
    EXPECT_TRUE(reopened->installed());
    EXPECT_EQ(reopened->limit(), 60);
}

namespace {

// Every path below the folder, relative to it, with a mark for folders.
QStringList treeOf(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        paths.append(path.mid(folder.size()) + (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? "/" : ""));
    }
    paths.sort();
    return paths;
}

// The package's postrm, run by dpkg with the system under `root` (DPKG_ROOT).
Process::Result postrm(const QString& root, const QString& action)
{
    Process::Options options;
    options.captureErr = true;
    options.environment = QStringList{"DPKG_ROOT=" + root, "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    return Process::run("/bin/sh", {QStringLiteral(QUELDA_PACKAGE_POSTRM), action}, options);
}

} // namespace

// The package's removal takes away what the charge helper's installation and the
// input-access rule put in place outside the package, and its purge the state kept
// beside them too, whichever step found its part gone already: the system is as it
// was before. (prerm's part, launchctl stopping the daemon, is the bootout below.)
TEST(PackageRemoval, TakesAwayWhatTheAdministratorStepsPutInPlace)
{
    ChargeHarness h;
    h.fx.fakeTool("/usr/bin/udevadm", "");
    // The folders every system has, which the removal must leave.
    Fixture::mkdir(h.fx.inRoot("/var/lib"));
    Fixture::mkdir(h.fx.inRoot("/etc"));
    const QStringList before = treeOf(h.fx.root());

    auto c = h.controller();
    c->install();
    ASSERT_TRUE(c->installed()) << c->errorText().toStdString();
    ASSERT_EQ(FS::runAsAdmin(InputAccessPanel::installScript()), std::nullopt);
    ASSERT_TRUE(InputAccessRule::installed());
    ASSERT_NE(treeOf(h.fx.root()), before);
    Process::run(Admin::commandsFolder() + "/launchctl", {"bootout", "system/" + ChargeLimit::label()});

    const Process::Result removed = postrm(h.fx.root(), "remove");
    EXPECT_EQ(removed.exitStatus, 0) << removed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ChargeLimit::installedHelper()));
    EXPECT_FALSE(QFileInfo::exists(ChargeLimit::installedPlist()));
    EXPECT_FALSE(InputAccessRule::installed());
    EXPECT_FALSE(QFileInfo::exists(h.fx.inRoot("/Library")));
    EXPECT_FALSE(QFileInfo::exists(h.fx.inRoot("/etc/udev")));
    EXPECT_EQ(h.limitFile(), "80\n") << "a removal keeps the limit for a later installation";
    EXPECT_EQ(postrm(h.fx.root(), "remove").exitStatus, 0) << "a second removal finds nothing to do";

    const Process::Result purged = postrm(h.fx.root(), "purge");
    EXPECT_EQ(purged.exitStatus, 0) << purged.err.toStdString();
    EXPECT_EQ(treeOf(h.fx.root()), before);
    EXPECT_EQ(postrm(h.fx.root(), "purge").exitStatus, 0) << "a second purge finds nothing to do";
    EXPECT_EQ(treeOf(h.fx.root()), before);
}

TEST(ChargeLimit, CancelledPromptsAndFailures)
{
    ChargeHarness h;
    auto c = h.controller();
    h.admin.runner->cancel = true;
    c->install();
    EXPECT_EQ(c->errorText(), "已取消");
    EXPECT_FALSE(c->installed());
    EXPECT_EQ(h.limitFile(), "<none>") << "a cancelled first install writes no limit";
    EXPECT_TRUE(h.staged().isEmpty());

    // Uninstall switches the limit off before the prompt, so a cancel leaves it off.
    c->setLimit(75);
    c->uninstall();
    EXPECT_EQ(c->errorText(), "已取消");
    EXPECT_EQ(h.limitFile(), "0\n");

    h.admin.runner->cancel = false;
    auto forged = h.controller(QString(64, u'0'));
    forged->install();
    EXPECT_EQ(forged->errorText(), "充电守护程序校验失败，请重新下载应用");
    EXPECT_FALSE(forged->installed()) << "a program that is not ours never becomes a daemon";
    EXPECT_FALSE(QFile::exists(ChargeLimit::installedHelper()));
    EXPECT_FALSE(h.daemonLoaded());
}

// A daemon that cannot start (here: its label is disabled in the system domain)
// leaves nothing behind, so no later start of the application takes it for installed.
TEST(ChargeLimit, AFailedStartLeavesNothingInstalled)
{
    ChargeHarness h;
    Process::run(Admin::commandsFolder() + "/launchctl", {"disable", "system/" + ChargeLimit::label()});
    auto c = h.controller();
    c->install();
    EXPECT_FALSE(c->errorText().isEmpty());
    EXPECT_FALSE(c->installed());
    EXPECT_FALSE(QFile::exists(ChargeLimit::installedPlist()));
    EXPECT_FALSE(QFile::exists(ChargeLimit::installedHelper()));
    EXPECT_FALSE(h.controller()->installed()) << "after a restart";
    EXPECT_EQ(h.limitFile(), "<none>") << "no limit switched on for a helper that does not run";
}

// Where the battery's firmware keeps a charge threshold, the installed helper hands
// the limit to it.
TEST(ChargeLimit, InstallHoldsTheLimitThroughTheBatterysThreshold)
{
    ChargeHarness h;
    PowerSupply::battery(h.fx, "BAT0", 70);
    PowerSupply::thresholds(h.fx, "BAT0", 100, 0);
    auto c = h.controller();
    c->install();
    ASSERT_EQ(c->errorText(), QString());
    EXPECT_TRUE(c->installed());
    EXPECT_TRUE(waitFor([&] { return PowerSupply::thresholdsOf(h.fx, "BAT0") == "80/75"; }));
    EXPECT_EQ(ChargeLimit::firmwareLevel(), 80);
    c->uninstall();
    EXPECT_EQ(PowerSupply::thresholdsOf(h.fx, "BAT0"), "100/0") << "the stopped helper gave the full charge back";
}

// Where the battery has neither a threshold nor a charge behaviour, nothing could
// hold it at a limit: installing is refused before any prompt.
TEST(ChargeLimit, NothingToHoldTheBatteryNothingInstalled)
{
    ChargeHarness h;
    QFile::remove(PowerSupply::dir(h.fx, "BAT0") + "/charge_behaviour");
    auto c = h.controller();
    c->install();
    EXPECT_EQ(c->errorText(), "这块电池不能限制充电：它的驱动既没有提供充电阈值，也不能暂停充电。");
    EXPECT_FALSE(c->installed());
    EXPECT_TRUE(h.admin.runner->scripts.isEmpty());
    EXPECT_EQ(h.limitFile(), "<none>");
}

TEST(ChargeLimit, MissingHelperAsksForNothing)
{
    ChargeHarness h(false);
    auto c = h.controller();
    QSignalSpy errors(c.get(), &ChargeLimit::errorChanged);
    c->install();
    EXPECT_EQ(c->errorText(), "安装包里缺少充电守护程序，请重新下载应用");
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(h.admin.runner->scripts.isEmpty());
    EXPECT_EQ(h.limitFile(), "<none>");
}

TEST(ChargeLimit, ReadsTheLimitAsTheHelperDoes)
{
    ChargeHarness h;
    const struct {
        QByteArray text;
        int limit;
    } cases[] = {{" 75\n\n", 75}, {"+70", 70},   {"letters", 0},     {"", 0},   {"100", 0}, {"49", 0},
                 {"-5", 0},       {"80abc", 80}, {"99999999999", 0}, {"99", 99}};
    for (const auto& c : cases) {
        Fixture::write(ChargeLimit::settingFile(), c.text);
        QFile::setPermissions(ChargeLimit::settingFile(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        EXPECT_EQ(h.controller()->limit(), c.limit) << c.text.constData();
    }
    // Nothing is written at creation; a change rewrites the file whole, even twice with one value.
    EXPECT_EQ(h.limitFile(), "99");
    auto c = h.controller();
    QSignalSpy changed(c.get(), &ChargeLimit::limitChanged);
    c->setLimit(55);
    QFile::remove(ChargeLimit::settingFile());
    c->setLimit(55);
    EXPECT_EQ(h.limitFile(), "55\n");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QFileInfo(ChargeLimit::settingFile()).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0)
        << "the helper ignores a file others could write";
}

namespace {

// The user's home with an application folder of the user's holding the helper this
// build made, and a battery to hold; the folder, or empty when it cannot be made.
QString usersApplication(const Fixture& fx)
{
    const QString app = fx.inHome("app");
    const QString source = ChargeLimit(ChargeLimit::Environment{app, {}}).helperSource();
    QDir().mkpath(QFileInfo(source).path());
    if (!AdminPrompt::giveHomeToUser(fx) || !QFile::copy(QStringLiteral(QUELDA_CHARGE_HELPER), source)
        || Process::run("/bin/chown", {"-R", QString::number(AdminPrompt::userId()), app}).exitStatus != 0)
        return {};
    PowerSupply::battery(fx, "BAT0", 60, "auto\n");
    return app;
}

} // namespace

// What the user's other programs can do around an install, with the user's side
// running as "nobody" and the script as root the way pkexec runs it: none of it may
// make root run or copy anything the user chose.
TEST(ChargeLimit, ProgramsOfTheUserCannotSteerTheInstall)
{
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto ownedBy = [](const QString& path) {
        struct stat st {};
        return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_uid) : -1;
    };
    const struct {
        const char* what;
        QString beforeAsUser, duringPrompt; // shell commands run as the user
        bool installs;
    } cases[] = {
        {"the staged property list names the user's program",
         {},
         "for f in \"$TMPDIR\"/QueldaToolkit-chargelimit-*/*.plist; do rm -f \"$f\"; printf '%s' "
         "'<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>"
             + ChargeLimit::label()
             + "</string><key>ProgramArguments</key><array><string>/bin/true</string></array></dict></plist>' "
               "> \"$f\"; done",
         true},
        {"the staged property list becomes a link to a secret",
         {},
         "for f in \"$TMPDIR\"/QueldaToolkit-chargelimit-*/*.plist; do rm -f \"$f\"; ln -s "
         "\"$QUELDA_SYSTEM_ROOT/etc/shadow\" \"$f\"; done",
         true},
        {"the helper in the application's folder is swapped",
         {},
         "cd \"$(dirname \"$(find \"$HOME/app\" -type f)\")\" && printf '#!/bin/sh\\n' > other && chmod 755 other "
         "&& mv -f other "
             + ChargeLimit::label(),
         false},
        {"a link stands where the limit folder goes",
         "ln -s \"$QUELDA_SYSTEM_ROOT/etc\" "
         "\"$QUELDA_SYSTEM_ROOT/Users/Shared/QueldaToolkit\"",
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        const QString app = usersApplication(fx);
        ASSERT_FALSE(app.isEmpty());
        Fixture::write(fx.inRoot("/etc/shadow"), "root:secret\n");
        QFile::setPermissions(fx.inRoot("/etc/shadow"), QFile::ReadOwner);
        // As on macOS, every user may put things into the shared folder.
        chmod(QFile::encodeName(Fixture::mkdir(fx.inRoot("/Users/Shared"))).constData(), 01777);
        if (!c.beforeAsUser.isEmpty()) {
            ASSERT_EQ(AdminPrompt::userShell(c.beforeAsUser), 0);
        }
        const int code = AdminPrompt::asUser(
            [&] {
                ChargeLimit limit(ChargeLimit::Environment{app, {}});
                limit.install();
                return (AdminPrompt::runner().scripts == 1 ? 0 : 1) | (limit.installed() ? 2 : 0);
            },
            [&] {
                if (!c.duringPrompt.isEmpty())
                    AdminPrompt::userShell(c.duringPrompt);
            });
        EXPECT_EQ(code, c.installs ? 2 : 0) << "1: no script reached root; 2: installed";

        // Whatever got installed is ours: our property list, the program this build made.
        if (QFile::exists(ChargeLimit::installedPlist())) {
            const auto plist = Plist::readDictionary(ChargeLimit::installedPlist());
            EXPECT_EQ(plist.value_or(QVariantMap()).value("ProgramArguments").toStringList(),
                      QStringList{ChargeLimit::installedHelper()});
            EXPECT_EQ(ownedBy(ChargeLimit::installedPlist()), 0);
        }
        QFile helper(ChargeLimit::installedHelper());
        if (helper.open(QIODevice::ReadOnly)) {
            QFile built(QStringLiteral(QUELDA_CHARGE_HELPER));
            ASSERT_TRUE(built.open(QIODevice::ReadOnly));
            EXPECT_TRUE(helper.readAll() == built.readAll());
        }
        EXPECT_EQ(ownedBy(fx.inRoot("/etc")), 0);
        Process::run(Admin::commandsFolder() + "/launchctl", {"bootout", "system/" + ChargeLimit::label()});
    }
}

// Root's shell does not take the application's umask: with 000 the folders root
// made were open to every account, which could then replace the helper; with 077
// the user could no longer reach the limit folder. What root makes has its modes
// whatever the user's umask.
TEST(ChargeLimit, WhatRootMakesKeepsItsModesWhateverTheUsersUmask)
{
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    for (const mode_t userUmask : {mode_t(0), mode_t(077)}) {
        SCOPED_TRACE(userUmask);
        Fixture fx;
        const QString app = usersApplication(fx);
        ASSERT_FALSE(app.isEmpty());
        const int code = AdminPrompt::asUser([&] {
            umask(userUmask);
            ChargeLimit limit(ChargeLimit::Environment{app, {}});
            limit.install();
            return limit.installed() && limit.limit() == 80 ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
        for (const char* folder : {"/Library", "/Library/PrivilegedHelperTools", "/Library/LaunchDaemons", "/Users",
                                   "/Users/Shared", "/Users/Shared/QueldaToolkit"})
            EXPECT_EQ(modeOf(fx.inRoot(folder)), 0755) << folder;
        EXPECT_EQ(modeOf(ChargeLimit::installedHelper()), 0755);
        EXPECT_EQ(modeOf(ChargeLimit::installedPlist()), 0644);
        Process::run(Admin::commandsFolder() + "/launchctl", {"bootout", "system/" + ChargeLimit::label()});
    }
}
