/*
 * Tests the settings page from the user's side: switches, language picker, login item and fixed
 * texts are operated or read as widgets, and the results are checked in the preference store or on
 * disk. The two lookup helpers find widgets by their exact visible text, and CleanPreferences
 * empties the store around each page. It must be created before the page, or values left by an
 * earlier test would replace the defaults.
 */
#include "Fixture.h"
#include "Localization.h"
#include "LoginItem.h"
#include "PreferenceDomain.h"
#include "SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Returns the first match, or null when no box has exactly this title, so callers assert on the
// result before using it.
QCheckBox* toggle(const SettingsView& view, const QString& title)
{
    for (QCheckBox* box : view.findChildren<QCheckBox*>())
        if (box->text() == title)
            return box;
    return nullptr;
}

QLabel* labelWithText(const QWidget& view, const QString& text)
{
    for (QLabel* l : view.findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// Empties the store on both sides, so a test neither inherits stored values nor leaves its own
// behind. Without XDG_CONFIG_HOME the autostart folder falls under the home directory, where the
// tests look for the entry.
struct CleanPreferences {
    CleanPreferences() { Defaults::standard().setPersistentDomain({}); qunsetenv("XDG_CONFIG_HOME"); }
    ~CleanPreferences() { Defaults::standard().setPersistentDomain({}); }
};

} // namespace

TEST(SettingsView, EachSwitchStartsAtItsDefaultAndWritesItsKey)
{
    Fixture fx;
    CleanPreferences clean;
    SettingsView view;
    struct Case {
        const char* title;
        const char* key;
        // What the page shows while the key is not stored.
        bool byDefault;
    };
    const Case cases[] = {
        {"在菜单栏显示图标", "showMenuBar", true},
        {"显示桌面悬浮窗（CPU、内存、温度、网速）", "showFloating", false},
        {"磁盘空间不足", "alert.disk", true},
        {"内存长时间紧张", "alert.memory", true},
        {"CPU 温度过高", "alert.heat", true},
        {"有程序长时间占满 CPU", "alert.runaway", true},
        {"摄像头被打开时通知我", "watchCamera", false},
        {"麦克风被打开时通知我（并显示是哪个应用）", "watchMic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QCheckBox* box = toggle(view, c.title);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), c.byDefault);
        // Building the page must not write defaults: a key appears only once its switch is used.
        EXPECT_FALSE(Defaults::standard().object(c.key).has_value());
        // For showMenuBar, which defaults to true, this click stores false and the next one stores
        // true again.
        box->click();
        // Checks the stored type as well, since a number or a text could also read back as true or
        // false.
        EXPECT_TRUE(Defaults::standard().isBool(c.key));
        EXPECT_EQ(Defaults::standard().boolValue(c.key), !c.byDefault);
        box->click();
        EXPECT_EQ(Defaults::standard().boolValue(c.key), c.byDefault);
    }
    // A change made elsewhere shows on the page.
    Defaults::standard().set("showFloating", true);
    // Runs pending events, so that a change notice delivered through the event loop reaches the
    // page before the box is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toggle(view, "显示桌面悬浮窗（CPU、内存、温度、网速）")->isChecked());
}

TEST(SettingsView, LanguagePickerStoresAndClearsTheOverride)
{
    Fixture fx;
    CleanPreferences clean;
    AppLanguage::set("en");
    SettingsView view;
    auto* picker = view.findChild<QComboBox*>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentData().toString(), "en");
    QLabel* hint = labelWithText(view, "重新打开应用后生效");
    ASSERT_TRUE(hint);
    // The hint shares a row with its surroundings and the page hides that row as a whole, so the
    // row is what gets checked.
    QWidget* row = hint->parentWidget();
    EXPECT_TRUE(row->isHidden());

    // Acts as a user's choice: activated() is not emitted when code changes the index, so it is
    // sent separately.
    auto choose = [&](const QString& code) {
        const int index = picker->findData(code);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    };
    choose("zh-Hans");
    // The override is a list with one language. With value_or a missing key fails the comparison
    // instead of reading an empty optional.
    EXPECT_EQ(Defaults::standard().stringArray("AppleLanguages").value_or(QStringList()), QStringList{"zh-Hans"});
    EXPECT_FALSE(row->isHidden());
    choose("");
    EXPECT_FALSE(Defaults::standard().object("AppleLanguages").has_value());
    EXPECT_FALSE(row->isHidden());
    // Back on the language the page opened with, no restart is needed, so the hint goes away
    // although an override is stored again.
    choose("en");
    EXPECT_TRUE(row->isHidden());
    EXPECT_EQ(AppLanguage::current(), "en");
}

TEST(SettingsView, LoginItemIsAnAutostartEntry)
{
    Fixture fx;
    CleanPreferences clean;
    SettingsView view;
    QCheckBox* login = toggle(view, "登录时自动打开");
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->isChecked());

    login->click();
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::Enabled);
    EXPECT_TRUE(login->isChecked());
    QFile entry(fx.inHome(".config/autostart/com.quelda.toolkit.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The expected path is that of the running test program, quoted by the same function the last
    // part of this file's quoting test checks on its own.
    EXPECT_TRUE(entry.readAll().contains("\nExec=" + LoginItem::execQuoted(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
    entry.close();

    login->click();
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
    // exists() looks at the disk again, so the QFile opened earlier can be reused to see that the
    // entry is gone.
    EXPECT_FALSE(entry.exists());

    // A folder that cannot be written: the toggle stays off and the failure shows in red.
    QDir(fx.inHome(".config/autostart")).removeRecursively();
    // With a file where the folder should be, the entry cannot be created, whatever rights the
    // tests run with.
    Fixture::write(fx.inHome(".config/autostart"), "a file, not a folder");
    login->click();
    EXPECT_FALSE(login->isChecked());
    bool shown = false;
    // The reason after the prefix depends on the system, so only the prefix is matched, and the
    // label must not be hidden.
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
    // The C++ literals add a layer of their own. The path with a quote and a dollar sign comes out
    // with two backslashes before each, and one backslash in a path comes out as four. The percent
    // sign is doubled because a single one starts a field code in an Exec line.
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
    qunsetenv("XDG_CONFIG_HOME");
    // A hidden entry counts as absent under the autostart rules, although the file is there.
    Fixture::write(fx.inHome(".config/autostart/com.quelda.toolkit.desktop"), "[Desktop Entry]\nHidden=true\n");
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
    // Replaces the earlier content, so the GNOME key alone has to turn the entry off.
    Fixture::write(fx.inHome(".config/autostart/com.quelda.toolkit.desktop"), "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_EQ(LoginItem::status(), LoginItem::Status::NotRegistered);
}

TEST(SettingsView, AboutSectionAndFixedStatements)
{
    Fixture fx;
    CleanPreferences clean;
    SettingsView view;
    // The update text is the one shown when no feed address is set, so this test relies on the
    // bundle dictionary having none.
    for (const char* text : {"版本", "1.0", "更新", "开发版本，未配置更新地址", "删除方式", "全部移到废纸篓，可恢复",
                             "仅在你点击网速测试、查询公网 IP、测试延迟、发送反馈，以及检查更新时联网"})
        EXPECT_TRUE(labelWithText(view, text)) << text;
    bool exportButton = false;
    for (QPushButton* b : view.findChildren<QPushButton*>())
        exportButton = exportButton || b->text() == "导出诊断信息";
    EXPECT_TRUE(exportButton);
}
