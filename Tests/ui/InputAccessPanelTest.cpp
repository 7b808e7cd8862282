#include "InputAccessPanel.h"

#include "AdminRecorder.h"
#include "Fixture.h"
#include "InputAccessRule.h"
#include "InputTrust.h"
#include "Sheet.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QPushButton* button(QWidget& panel, const char* name)
{
    return panel.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

// The panel says plainly what the rule lets every program of the user do, installs
// it in one administrator step, and takes it out from the same place.
TEST(InputAccessPanel, InstallsAndRemovesTheRuleSayingWhatItGrants)
{
    Fixture fx;
    RecorderScope admin;
    fx.fakeTool("/usr/bin/udevadm", "");
    Fixture::write(fx.inRoot("/dev/uinput"));
    InputTrust::setMouseNodes([] { return QStringList(); });
    Permissions perms;
    InputAccessPanel panel(perms, Permissions::Kind::accessibility);
    panel.show();
    const QString warning = panel.findChild<QLabel*>("warning")->text();
    EXPECT_TRUE(warning.startsWith(
        QStringLiteral("请注意：安装以后，你这个用户运行的任何程序都能读取鼠标的输入，也能模拟键盘和鼠标的输入。")));
    EXPECT_TRUE(warning.contains(QStringLiteral("包括密码"))) << "a paired keyboard's keys are said plainly";
    EXPECT_TRUE(button(panel, "installRule")->isVisible());
    EXPECT_FALSE(button(panel, "removeRule")->isVisible());

    button(panel, "installRule")->click();
    ASSERT_TRUE(waitFor([&] { return !panel.status().isEmpty(); }));
    EXPECT_TRUE(InputAccessRule::installed());
    EXPECT_EQ(admin.runner->scripts.size(), 1);
    EXPECT_EQ(panel.status(), QStringLiteral("规则已安装，权限已开启。"));
    EXPECT_EQ(perms.status(Permissions::Kind::accessibility), Permissions::Status::granted);
    EXPECT_FALSE(button(panel, "installRule")->isVisible());

    button(panel, "removeRule")->click();
    ASSERT_TRUE(waitFor([&] { return panel.status() == QStringLiteral("规则已移除。"); }));
    EXPECT_FALSE(InputAccessRule::installed());
    EXPECT_TRUE(button(panel, "installRule")->isVisible());

    // A dismissed password prompt changes nothing and says so.
    admin.runner->cancel = true;
    button(panel, "installRule")->click();
    ASSERT_TRUE(waitFor([&] { return panel.status() != QStringLiteral("规则已移除。"); }));
    EXPECT_FALSE(InputAccessRule::installed());
    InputTrust::setMouseNodes({});
}

// Over a window the sheet shows the whole panel: its buttons lie inside it, and
// when an install fails the sheet grows to show every line of the reason too.
TEST(InputAccessPanel, TheSheetShowsTheWholePanel)
{
    Fixture fx;
    RecorderScope admin;
    admin.runner->cancel = true;
    InputTrust::setMouseNodes([] { return QStringList(); });
    Permissions perms;
    QWidget host;
    host.resize(1000, 700);
    host.show();
    InputAccessPanel::present(perms, Permissions::Kind::accessibility, &host);
    auto* panel = host.findChild<InputAccessPanel*>();
    ASSERT_TRUE(panel);
    panel->parentWidget()->layout()->activate();
    QWidget* shownIn = panel->parentWidget();
    const auto inside = [&](const QWidget* w) {
        return shownIn->rect().contains(QRect(w->mapTo(shownIn, QPoint()), w->size()));
    };
    for (const char* name : {"installRule", "close"})
        EXPECT_TRUE(inside(button(*panel, name))) << name;

    const int before = shownIn->height();
    button(*panel, "installRule")->click();
    ASSERT_TRUE(waitFor([&] { return !panel->status().isEmpty(); }));
    QLabel* status = panel->findChild<QLabel*>("status");
    // The sheet grows once the layout request of the shown status is handled; until
    // then a short status can fit the old sheet where the hidden line was placed.
    EXPECT_TRUE(waitFor([&] {
        return shownIn->height() > before && inside(status) && inside(button(*panel, "close"))
            && status->height() >= status->heightForWidth(status->width());
    }));
    EXPECT_GT(shownIn->height(), before);
    InputTrust::setMouseNodes({});
}

// The rule is installed from the bytes the script carries and has udev apply it;
// bytes that do not match their digest are never installed.
TEST(InputAccessPanel, TheScriptsInstallTheCheckedTextAndRemoveIt)
{
    Fixture fx;
    RecorderScope admin;
    const QString log = fx.inHome("udevadm.log");
    fx.fakeTool("/usr/bin/udevadm", "echo \"$*\" >> '" + log.toUtf8() + "'");
    const QString rule = fx.inRoot("/etc/udev/rules.d/70-quelda-toolkit.rules");

    QString tampered = InputAccessPanel::installScript();
    const QByteArray ours = InputAccessRule::text().toBase64().left(76);
    ASSERT_TRUE(tampered.contains(QString::fromLatin1(ours)));
    tampered.replace(QString::fromLatin1(ours),
                     QString::fromLatin1(QByteArray("KERNEL==\"*\", MODE=\"0666\"\n").toBase64()));
    EXPECT_FALSE(Admin::runner().run(tampered).ok);
    EXPECT_FALSE(InputAccessRule::installed());

    EXPECT_TRUE(Admin::runner().run(InputAccessPanel::installScript()).ok);
    QFile f(rule);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), InputAccessRule::text());
    EXPECT_EQ(int(f.permissions() & 0x7077),
              int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(),
              "control --reload-rules\n"
              "trigger --action=change --subsystem-match=input --subsystem-match=misc "
              "--subsystem-match=hidraw\n");

    EXPECT_TRUE(Admin::runner().run(InputAccessPanel::removeScript()).ok);
    EXPECT_FALSE(InputAccessRule::installed());
}
