/*
 * Drives the settings page through its own widgets and checks what reaches the preference store,
 * the autostart folder and the page's labels. Each test that builds a page first creates a Fixture
 * and a CleanPreferences, so the page opens on a known home and on stored values the test
 * controls. Widgets are looked up by type, object name or visible Chinese text, so rewording a
 * label breaks the lookup as well as the check. The registered sections and the tray check are
 * static state shared by the whole program, and the tests that set them clear them at the end.
 */
#include "SettingsView.h"
#include "CleanPreferences.h"
#include "Fixture.h"
#include "Localization.h"
#include "LoginItem.h"
#include "PreferenceDomain.h"
#include "SettingsSections.h"
#include "WithText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(SettingsView, RegisteredSectionsFollowThePresenceSection)
{
    Fixture fx;
    CleanPreferences clean;
    // The registry is static: a section left by other code would appear in the exact header list
    // compared below.
    SettingsSections::clear();
    int turnedOn = 0, turnedOff = 0;
    SettingsSections::add([&turnedOn, &turnedOff] {
        // The switch fields are, in order: title, preference key, default value, action on turning
        // on, action on turning off. Either action may be empty.
        return SettingsSections::Section{
            QStringLiteral("第一组"),
            QStringLiteral("说明"),
            {{QStringLiteral("开关甲"), QStringLiteral("switchA"), true, {}, [&turnedOff] { ++turnedOff; }},
             {QStringLiteral("开关乙"), QStringLiteral("switchB"), false, [&turnedOn] { ++turnedOn; }, {}}}};
    });
    // A section with neither footer nor switches still gets its header.
    SettingsSections::add([] { return SettingsSections::Section{QStringLiteral("第二组"), {}, {}}; });
    SettingsView view;
    QStringList headers;
    for (QLabel* l : view.findChildren<QLabel*>(QStringLiteral("sectionHeader")))
        headers.append(l->text());
    // The whole list is compared, so this pins the order too: registered sections keep their order
    // of registration and sit between the presence and language sections.
    EXPECT_EQ(headers, (QStringList{"权限", "显示方式", "第一组", "第二组", "语言 / Language", "关于"}));
    EXPECT_TRUE(withText<QLabel>(view, "说明"));

    QCheckBox* a = withText<QCheckBox>(view, "开关甲");
    QCheckBox* b = withText<QCheckBox>(view, "开关乙");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    // The second switch starts off, so this click stores true and runs its action, taking turnedOn
    // from 0 to 1.
    b->click();
    EXPECT_TRUE(Defaults::standard().boolValue("switchB"));
    EXPECT_EQ(turnedOn, 1);
    b->click(); // switching off asks for nothing
    EXPECT_EQ(turnedOn, 1);
    a->click(); // a switch that undoes something when it goes off
    EXPECT_FALSE(Defaults::standard().boolValue("switchA"));
    EXPECT_EQ(turnedOff, 1);
    // The registered factory holds references to this test's counters, so it must not outlive
    // them.
    SettingsSections::clear();
}

TEST(SettingsView, LanguagePickerStoresAndClearsTheOverride)
{
    Fixture fx;
    CleanPreferences clean;
    // Set before the page is built, so that the picker opens on English and the restart hint
    // starts hidden.
    AppLanguage::set("en");
    SettingsView view;
    auto* picker = view.findChild<QComboBox*>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentData().toString(), "en");
    QLabel* hint = withText<QLabel>(view, "重新打开应用后生效");
    ASSERT_TRUE(hint);
    // The page is never shown, so isVisible() would be false throughout; isHidden() tells whether
    // the row itself was hidden.
    QWidget* row = hint->parentWidget();
    EXPECT_TRUE(row->isHidden());

    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // helper emits it by hand.
    auto choose = [&](const QString& code) {
        const int index = picker->findData(code);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    };
    choose("zh-Hans");
    EXPECT_EQ(Defaults::standard().stringArray("AppleLanguages").value_or(QStringList()), QStringList{"zh-Hans"});
    EXPECT_FALSE(row->isHidden());
    // The empty code removes the key instead of storing an empty list. The hint stays, as this
    // choice still differs from the English the page opened with.
    choose("");
    EXPECT_FALSE(Defaults::standard().object("AppleLanguages").has_value());
    EXPECT_FALSE(row->isHidden());
    choose("en");
    EXPECT_TRUE(row->isHidden());
    EXPECT_EQ(AppLanguage::current(), "en");
}

TEST(SettingsView, LoginItemIsAnAutostartEntry)
{
    Fixture fx;
    CleanPreferences clean;
    SettingsView view;
    QCheckBox* login = withText<QCheckBox>(view, "登录时自动打开");
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->isChecked());

    login->click();
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::Enabled);
    EXPECT_TRUE(login->isChecked());
    QFile entry(fx.inHome(".config/autostart/com.quelda.toolkit.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The line breaks on both sides make this match a whole Exec line, with no arguments after the
    // program.
    EXPECT_TRUE(entry.readAll().contains(
        "\nExec=" + LoginItem::execQuoted(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
    entry.close();

    login->click();
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
    EXPECT_FALSE(entry.exists());

    // A folder that cannot be written: the toggle stays off and the failure shows in red.
    QDir(fx.inHome(".config/autostart")).removeRecursively();
    // A plain file in the folder's place makes the write fail even for root, whom permission bits
    // would not stop.
    Fixture::write(fx.inHome(".config/autostart"), "a file, not a folder");
    // The click itself checks the box, so finding it unchecked afterwards means the page put it
    // back.
    login->click();
    EXPECT_FALSE(login->isChecked());
    bool shown = false;
    for (QLabel* l : view.findChildren<QLabel*>())
        shown = shown || (l->text().startsWith("设置失败：") && !l->isHidden());
    EXPECT_TRUE(shown);
}

TEST(SettingsView, LoginEntryQuotesTheProgramPath)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // Two layers of escaping add up. A quote or dollar sign gets a backslash, which the desktop
    // file format then doubles, giving two; a backslash in the path becomes two and then four. A
    // space only needs the quotes, and a percent sign is doubled without them.
    const Case cases[] = {
        {"/opt/quelda/QueldaToolkit", "/opt/quelda/QueldaToolkit"},
        {"/opt/My Apps/QueldaToolkit", "\"/opt/My Apps/QueldaToolkit\""},
        {"/opt/a\"b$c/Q", "\"/opt/a\\\\\"b\\\\$c/Q\""},
        {"/opt/back\\slash/Q", "\"/opt/back\\\\\\\\slash/Q\""},
        {"/opt/100%/Q", "/opt/100%%/Q"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginItem::execQuoted(c.path), c.exec) << c.path;

    Fixture fx;
    // An XDG_CONFIG_HOME from the surroundings would move the autostart folder out of the
    // fixture's home.
    qunsetenv("XDG_CONFIG_HOME");
    // The entry exists in both of these cases, so the file's presence alone must not count as
    // enabled.
    Fixture::write(fx.inHome(".config/autostart/com.quelda.toolkit.desktop"), "[Desktop Entry]\nHidden=true\n");
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
    Fixture::write(fx.inHome(".config/autostart/com.quelda.toolkit.desktop"),
                   "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
}

TEST(SettingsView, AboutSectionAndFixedStatements)
{
    Fixture fx;
    CleanPreferences clean;
    SettingsView view;
    for (const char* text : {"版本", "1.0", "更新", "开发版本，未配置更新地址", "删除方式", "全部移到废纸篓，可恢复",
                             "仅在你点击网速测试、查询公网 IP、测试延迟、发送反馈，以及检查更新时联网"})
        EXPECT_TRUE(withText<QLabel>(view, text)) << text;
    bool exportButton = false;
    for (QPushButton* b : view.findChildren<QPushButton*>())
        exportButton = exportButton || b->text() == "导出诊断信息";
    EXPECT_TRUE(exportButton);
}

// The presence section says what closing the window does on this desktop: without
// a tray the menu-bar icon cannot show, so its switch is off limits and the window's
// close quits unless the floating panel is on.
TEST(SettingsView, PresenceTextFollowsTheTray)
{
    Fixture fx;
    CleanPreferences clean;
    struct Case {
        bool tray;
        const char* footer;
        bool menuBarEnabled;
    };
    for (
        const Case& c :
        {Case{true, "菜单栏和悬浮窗都关掉时，关闭主窗口就会退出应用；任一开着时，应用会在后台继续运行。", true},
         Case{
             false,
             "这个桌面没有系统托盘，菜单栏图标不会显示。悬浮窗关掉时，关闭主窗口就会退出应用；悬浮窗开着时，应用会在后台继续运行。",
             false}}) {
        // The lambda copies the flag because it stays installed after this iteration. It is set
        // before the page is built, which then shows the matching footer.
        SettingsView::setTrayCheck([tray = c.tray] { return tray; });
        SettingsView view;
        EXPECT_TRUE(withText<QLabel>(view, c.footer)) << c.tray;
        QCheckBox* menuBar = withText<QCheckBox>(view, "在菜单栏显示图标");
        ASSERT_TRUE(menuBar);
        EXPECT_EQ(menuBar->isEnabled(), c.menuBarEnabled);
        // The tooltip is expected only on the disabled switch: with a tray it is empty, without
        // one it has text.
        EXPECT_EQ(menuBar->toolTip().isEmpty(), c.menuBarEnabled);
    }
    SettingsView::setTrayCheck({});
}
