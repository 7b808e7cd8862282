/*
 * Checks what the security page shows and what its buttons do, with faked data behind a real
 * SecurityCenter. A Loaded value describes the result of one load, sources() turns it into the
 * functions the model calls, and SecurityPageFixture joins model and page and waits until the load
 * is over. The tests then find widgets by object name or visible text. Where a button opens system
 * settings, a faked desktop records the command; it must be set up before the page, whose buttons
 * depend on it.
 */
#include "SecurityView.h"
#include "FakeDesktopSettings.h"
#include "Fixture.h"
#include "FlowRow.h"
#include "SecurityCenter.h"
#include "SettingsPanes.h"
#include "Spinner.h"
#include "Style.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <gtest/gtest.h>

namespace {

const QString usersPane = "x-apple.systempreferences:com.apple.Users-Groups-Settings.extension";

// Seven checks with the settings addresses of the real ones.
QList<SecurityCheck> checks(int passing)
{
    // In the order of the real checks. The null entry at index 2 is the integrity check, which has
    // no settings address and therefore gets no button.
    const char* const panes[] = {"com.apple.Network-Settings.extension",
                                 "com.apple.preference.security?FDE",
                                 nullptr,
                                 "com.apple.preference.security?General",
                                 "com.apple.Software-Update-Settings.extension",
                                 "com.apple.Users-Groups-Settings.extension",
                                 "com.apple.Users-Groups-Settings.extension"};
    QList<SecurityCheck> list;
    // The first checks pass and the rest fail: checks(5) fails numbers 5 and 6, checks(0) fails
    // all seven.
    for (int i = 0; i < 7; ++i)
        list.append(
            {QStringLiteral("check %1").arg(i), i < passing, "detail",
             panes[i] ? std::optional<QString>(QString("x-apple.systempreferences:") + panes[i]) : std::nullopt});
    return list;
}

// What one faked load delivers. Left at its defaults it is a machine without findings: no grants,
// no error, seven passed checks and no remote tools.
struct Loaded {
    QList<PrivacyGrant> grants;
    std::optional<QString> error;
    // The leading :: is needed because the member has the same name as the function and would hide
    // it.
    QList<SecurityCheck> checks = ::checks(7);
    QList<RemoteTool> remote;
};

// Each closure keeps its own copy of l, so a temporary Loaded will do. The counter is held by
// pointer and has to outlive the loads; it is atomic so that it may be raised on another thread
// than the one reading it.
SecurityCenter::Sources sources(const Loaded& l, std::atomic<int>* loads = nullptr)
{
    SecurityCenter::Sources s;
    // Only this source counts; one call of it stands for one load.
    s.readTCC = [l, loads] {
        if (loads)
            ++*loads;
        return SecurityCenter::Records{l.grants, l.error};
    };
    s.runChecks = [l] { return l.checks; };
    s.detectRemoteTools = [l] { return l.remote; };
    return s;
}

// The first button with this text that is not hidden inside the view, or null, which the tests
// also use to say that there is none. isVisibleTo() judges by the widgets between button and view,
// so the result does not depend on the view itself being on screen.
QPushButton* visibleButton(const QWidget& view, const QString& text)
{
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(&view))
            return b;
    return nullptr;
}

bool showsLabel(const QWidget& view, const QString& text)
{
    for (QLabel* l : view.findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(&view))
            return true;
    return false;
}

// The palette role a QLabel draws its text with, so this is the colour the user sees.
QColor color(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// The page over a model of its own, shown and loaded.
struct SecurityPageFixture {
    // Declared before the view, which is built on a reference to it: members are constructed in
    // this order and destroyed in reverse, so the model outlives its page.
    SecurityCenter c;
    SecurityView view{c};
    explicit SecurityPageFixture(const Loaded& l, std::atomic<int>* loads = nullptr)
        : c(sources(l, loads))
    {
        // Nothing here asks for a load; the page starts its first one by itself, and the wait
        // lasts until the model reports that it is done.
        view.show();
        waitFor([&] { return !c.loading(); });
        // Rows added to a shown page are shown by a queued call.
        QCoreApplication::processEvents();
    }
};

// The name shown is derived from the client, not from the application: "com.example.cam" with an
// application gives "cam", and a path ending in "/bin/tool" gives "tool". Without an application
// the full client is kept and the note for an uninstalled one is added.
PrivacyGrant grant(const QString& service, const QString& client, bool allowed, std::optional<QString> app = {},
                   bool system = false)
{
    return {service,
            client,
            allowed,
            app,
            app ? client.section('/', -1).section('.', -1) : client + "（未安装，权限记录残留）",
            system};
}

} // namespace

TEST(SecurityView, AFirstVisitLoadsOnceAndAReturnShowsWhatWasFound)
{
    std::atomic<int> loads = 0;
    SecurityPageFixture page(Loaded{}, &loads);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(page.view.findChild<Spinner*>()->isVisibleTo(&page.view));
    // A second page over the same model finds the results already there, so the counter must stay
    // at 1.
    SecurityView again(page.c);
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(page.c.loading());
    visibleButton(again, "重新检查")->click();
    // Looked at straight after the click, before events are processed again, so the load is still
    // under way. The button stays enabled during it.
    EXPECT_TRUE(again.findChild<Spinner*>()->isVisibleTo(&again));
    EXPECT_TRUE(visibleButton(again, "重新检查")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !page.c.loading(); }));
    EXPECT_EQ(loads, 2);
}

TEST(SecurityView, ChecksCard)
{
    Fixture fx;
    FakeDesktopSettings desktop(fx, "GNOME", {"gnome-control-center"});
    // Empties the record of opened addresses, so that the comparison after the click sees that
    // click alone.
    SettingsPanes::clear();
    SecurityPageFixture five(Loaded{{}, {}, checks(5), {}});
    QLabel* passed = five.view.findChild<QLabel*>("passed");
    EXPECT_EQ(passed->text(), "5/7 项通过");
    EXPECT_EQ(color(passed), Style::tint(Style::Tint::orange));
    // Checks 5 and 6 failed and have panes; the integrity check (2) passed here.
    QList<QPushButton*> fixes;
    // Collects the buttons in the order of the checks. With checks(5) these belong to checks 5 and
    // 6, and both lead to the users pane, so fixes[1] is the one of check 6.
    for (QPushButton* b : five.view.findChildren<QPushButton*>())
        if (b->text() == "去设置")
            fixes << b;
    ASSERT_EQ(fixes.size(), 2);
    fixes[1]->click();
    EXPECT_EQ(SettingsPanes::opened(), QStringList{usersPane});
    // The address is translated into GNOME's own page name. The command runs apart from the click,
    // so its record has to be waited for.
    EXPECT_TRUE(waitFor([&] { return desktop.calls() == QStringList{"gnome-control-center user-accounts"}; }));

    // Every failed check but the integrity check has a button; where GNOME has no
    // page for the setting it cannot be pressed and says why.
    SecurityPageFixture failing(Loaded{{}, {}, checks(0), {}});
    // Writes "enabled" or the tooltip for each button. Check 2 has none, so six entries remain: 0,
    // 1, 3 and 4 give a reason, while 5 and 6 can be pressed because GNOME has a page for users.
    QStringList fixButtons;
    for (QPushButton* b : failing.view.findChildren<QPushButton*>())
        if (b->text() == "去设置")
            fixButtons << (b->isEnabled() ? QString("enabled") : b->toolTip());
    EXPECT_EQ(fixButtons,
              (QStringList{"这台电脑的桌面没有“防火墙”的设置页面。", "这台电脑的桌面没有“磁盘加密”的设置页面。",
                           "这台电脑的桌面没有“软件来源”的设置页面。", "这台电脑的桌面没有“软件更新”的设置页面。",
                           "enabled", "enabled"}));
    // Each reason is written under its finding too: a tooltip reaches only whoever hovers.
    for (const char* why : {"这台电脑的桌面没有“防火墙”的设置页面。", "这台电脑的桌面没有“软件更新”的设置页面。"})
        EXPECT_TRUE(showsLabel(failing.view, QString::fromUtf8(why))) << why;

    SecurityPageFixture all(Loaded{});
    EXPECT_EQ(all.view.findChild<QLabel*>("passed")->text(), "7/7 项通过");
    EXPECT_EQ(color(all.view.findChild<QLabel*>("passed")), Style::tint(Style::Tint::green));
    EXPECT_FALSE(visibleButton(all.view, "去设置"));
}

TEST(SecurityView, RemoteCard)
{
    Fixture fx;
    // With no desktop named there is no settings program to open. The GNOME desktop needed for the
    // last part is only faked further down, after the disabled button has been checked.
    const EnvScope noDesktop("XDG_CURRENT_DESKTOP", "");
    SecurityPageFixture none(Loaded{});
    EXPECT_TRUE(showsLabel(none.view, "没有发现远程控制软件，系统的屏幕共享和远程登录也都是关闭的。"));
    EXPECT_TRUE(none.view.findChildren<QWidget*>("remoteTool").isEmpty());

    Loaded l;
    // Two tools run and two have an application path, but not the same two: Tool and the screen
    // sharing entry run, while Tool and Idle can be shown in the file manager. Mixing up the two
    // properties on one row would therefore still need both counts to come out as 2.
    l.remote = {{"<b>Tool</b>", "d", true, "/Applications/Tool.app"},
                {"屏幕共享（系统）", "d2", true, std::nullopt},
                {"Idle", "d3", false, "/Applications/Idle.app"}};
    SecurityPageFixture some(l);
    EXPECT_FALSE(showsLabel(some.view, "没有发现远程控制软件，系统的屏幕共享和远程登录也都是关闭的。"));
    EXPECT_EQ(some.view.findChildren<QWidget*>("remoteTool").size(), 3);
    EXPECT_EQ(some.view.findChildren<QLabel*>("running").size(), 2);
    EXPECT_TRUE(showsLabel(some.view, "<b>Tool</b>"));
    int reveals = 0;
    // The comparison adds 1 for each match and 0 otherwise.
    for (QPushButton* b : some.view.findChildren<QPushButton*>())
        reveals += b->text() == "在文件管理器中显示";
    EXPECT_EQ(reveals, 2);
    EXPECT_FALSE(visibleButton(some.view, "共享设置")->isEnabled()) << "no desktop, no sharing settings";
    EXPECT_EQ(visibleButton(some.view, "共享设置")->toolTip(), "这台电脑的桌面没有“共享”的设置页面。");
    EXPECT_TRUE(showsLabel(some.view, "这台电脑的桌面没有“共享”的设置页面。"));

    FakeDesktopSettings desktop(fx, "GNOME", {"gnome-control-center"});
    // Built anew after the desktop was faked, so that the sharing button is made with GNOME
    // present.
    SecurityPageFixture gnome(l);
    SettingsPanes::clear();
    visibleButton(gnome.view, "共享设置")->click();
    EXPECT_EQ(SettingsPanes::opened(), QStringList{SecurityView::sharingSettingsURL});
    EXPECT_TRUE(waitFor([&] { return desktop.calls() == QStringList{"gnome-control-center sharing"}; }));
}

TEST(SecurityView, GrantsGroupedByServiceAllowedOnly)
{
    Fixture fx;
    FakeDesktopSettings desktop(fx, "GNOME", {"gnome-control-center"});
    // The tool is a real file, because a client given as a path is looked for on disk.
    const QString tool = Fixture::write(fx.base() + "/bin/tool", "#!/bin/sh\n");
    Loaded l;
    // Five records, of which three are shown. The denied camera record is dropped, the microphone
    // group vanishes because its only record is denied, and screen recording keeps two entries,
    // one of them no longer installed.
    l.grants = {grant("kTCCServiceCamera", "com.example.cam", true, fx.inRoot("/Applications/Cam.app")),
                grant("kTCCServiceCamera", "com.example.denied", false, fx.inRoot("/Applications/Denied.app")),
                grant("kTCCServiceMicrophone", "com.example.mic", false),
                grant("kTCCServiceScreenCapture", tool, true, tool),
                grant("kTCCServiceScreenCapture", "com.example.gone", true)};
    SecurityPageFixture page(l);
    QStringList groups;
    for (QWidget* g : page.view.findChildren<QWidget*>("serviceGroup"))
        groups << g->property("service").toString();
    EXPECT_EQ(groups, (QStringList{"kTCCServiceScreenCapture", "kTCCServiceCamera"}))
        << "the table's order; no group of only denied records";
    QStringList names;
    // The rows come in group order and keep the order of the records within a group, so both
    // screen recording names precede the camera's.
    for (FlowRow* row : page.view.findChildren<FlowRow*>())
        for (const PrivacyGrant& g : row->apps())
            names << g.name;
    EXPECT_EQ(names, (QStringList{"tool", "com.example.gone（未安装，权限记录残留）", "cam"}));
    EXPECT_TRUE(showsLabel(page.view, "2 个应用"));
    EXPECT_TRUE(showsLabel(page.view, "1 个应用"));
    // The uninstalled "com.example.gone" does not bring up this note; it belongs to programs
    // recorded by path whose file is missing.
    EXPECT_FALSE(page.view.findChild<QLabel*>("missingNote")->isVisibleTo(&page.view));
    EXPECT_FALSE(visibleButton(page.view, "去开启"));

    // GNOME has a page for the camera, none for screen recording.
    QStringList manage;
    for (QPushButton* b : page.view.findChildren<QPushButton*>("manageButton"))
        manage << (b->isEnabled() ? QString("enabled") : b->toolTip());
    EXPECT_EQ(manage, (QStringList{"这台电脑的桌面没有“屏幕录制”的设置页面。", "enabled"}));
    EXPECT_TRUE(showsLabel(page.view, "这台电脑的桌面没有“屏幕录制”的设置页面。"));
    // The written reason appears once, under the group whose button is disabled, and not under the
    // camera.
    EXPECT_EQ(page.view.findChildren<QLabel*>("settingsUnavailable").size(), 1);
    SettingsPanes::clear();
    // The camera group is listed second, so the last button is the one that can be pressed.
    page.view.findChildren<QPushButton*>("manageButton").last()->click();
    EXPECT_EQ(SettingsPanes::opened(),
              QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"});
    EXPECT_TRUE(waitFor([&] { return desktop.calls() == QStringList{"gnome-control-center camera"}; }));
}

TEST(SecurityView, ADeletedProgramShowsTheTerminalSymbolAndTheNote)
{
    Fixture fx;
    // The path is only named and nothing is written there, which makes the program a deleted one.
    const QString gone = fx.base() + "/bin/gone";
    Loaded l;
    // Written out by hand because grant() would derive the plain name "gone" for a client that has
    // an application path.
    l.grants = {{"kTCCServiceAccessibility", gone, true, gone, "gone（程序已不存在，权限记录残留）", false}};
    SecurityPageFixture page(l);
    QLabel* icon = page.view.findChild<QLabel*>("grantIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("symbol").toString(), "terminal");
    EXPECT_EQ(page.view.findChild<QWidget*>("grantChip")->toolTip(), gone);
    QLabel* note = page.view.findChild<QLabel*>("missingNote");
    EXPECT_TRUE(note->isVisibleTo(&page.view));
    EXPECT_EQ(color(note), Style::tint(Style::Tint::orange));
    EXPECT_FALSE(visibleButton(page.view, "清理残留记录（0 个应用）")) << "a path client is no orphan";
}

TEST(SecurityView, WithoutDatabasesTheErrorAndItsButton)
{
    Fixture fx;
    Loaded l;
    // Set while the grants stay empty, as when the records could not be read. The page then shows
    // the message and its button in place of groups.
    l.error = "需要“完全磁盘访问权限”才能读取系统的权限记录。";
    SecurityPageFixture page(l);
    EXPECT_TRUE(showsLabel(page.view, *l.error));
    EXPECT_EQ(color(page.view.findChild<QLabel*>("grantsError")), Style::tint(Style::Tint::orange));
    EXPECT_TRUE(page.view.findChildren<QWidget*>("serviceGroup").isEmpty());
    SettingsPanes::clear();
    ASSERT_TRUE(visibleButton(page.view, "去开启"));
    visibleButton(page.view, "去开启")->click();
    EXPECT_EQ(SettingsPanes::opened(),
              QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"});
}

TEST(SecurityView, CleanupAskedForOnlyWithOrphans)
{
    Fixture fx;
    SecurityPageFixture none(Loaded{});
    EXPECT_FALSE(none.view.findChild<QPushButton*>("cleanOrphans")->isVisibleTo(&none.view));

    Loaded l;
    // Three records but two clients: com.example.a appears under two services and is counted once,
    // and com.example.b comes from the system database. Hence the 2 in the button and in the
    // dialog.
    l.grants = {grant("kTCCServiceCamera", "com.example.a", true),
                grant("kTCCServiceMicrophone", "com.example.a", false),
                grant("kTCCServiceCamera", "com.example.b", true, std::nullopt, true)};
    SecurityPageFixture page(l);
    QPushButton* clean = page.view.findChild<QPushButton*>("cleanOrphans");
    ASSERT_TRUE(clean->isVisibleTo(&page.view));
    EXPECT_EQ(clean->text(), "清理残留记录（2 个应用）");
    clean->click();
    // The click has returned while the dialog is still open, so the dialog does not block in an
    // event loop of its own and the test can go on to press its button.
    EXPECT_TRUE(page.view.confirmClean());
    auto* box = page.view.findChild<QMessageBox*>("cleanDialog");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "清理残留的权限记录？");
    EXPECT_TRUE(box->informativeText().startsWith("这 2 个应用已经卸载"));
    visibleButton(*box, "取消")->click();
    // Lets what the closing dialog has queued reach the page before its state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.view.confirmClean());
    EXPECT_FALSE(page.c.cleaning()) << "cancel does nothing";
}
