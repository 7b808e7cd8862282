#include "ChargeLimit.h"
#include "AdminRecorder.h"
#include "Fixture.h"
#include "PowerSupply.h"
#include "Process.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A bundle whose path holds a quote and a space, carrying the helper this build
// made; administrator scripts run through the recorder, inside the fixture root.
struct Harness {
    Fixture fx;
    RecorderScope admin;
    QString bundle;
    QByteArray savedTmp, savedPass;
    Harness(bool withHelper = true)
    {
        bundle = fx.base() + "/Quelda's Tool kit";
        const QString helper = bundle + "/Contents/Library/LaunchServices/" + ChargeLimit::label();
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
    ~Harness()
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
    Harness h;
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
    EXPECT_TRUE(h.admin.runner->scripts[0].contains("'" + h.fx.base()
                                                    + "/Quelda'\\''s Tool kit/Contents/Library/LaunchServices/"))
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

TEST(ChargeLimit, CancelledPromptsAndFailures)
{
    Harness h;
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

TEST(ChargeLimit, MissingHelperAsksForNothing)
{
    Harness h(false);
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
    Harness h;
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
