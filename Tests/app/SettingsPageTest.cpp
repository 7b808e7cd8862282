#include "CleanPreferences.h"
#include "DiskAnalyzer.h"
#include "Fixture.h"
#include "Monitor.h"
#include "PreferenceDomain.h"
#include "Registered.h"
#include "SettingsView.h"
#include "WithText.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

// The settings page as the application composes it: its own switches and those of
// the sections the monitor registers.
TEST(SettingsView, EachSwitchStartsAtItsDefaultAndWritesItsKey)
{
    Fixture fx;
    CleanPreferences clean;
    DiskAnalyzer disk;
    Registered subsystems{[] {}};
    registerMonitor(disk);
    // A desktop with a tray, where the menu-bar switch can act.
    SettingsView::setTrayCheck([] { return true; });
    SettingsView view;
    struct Case {
        const char* title;
        const char* key;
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
        QCheckBox* box = withText<QCheckBox>(view, c.title);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), c.byDefault);
        // Nothing is stored until the switch is used (a registered default may exist).
        EXPECT_FALSE(Defaults::standard().persistentDomain().contains(c.key));
        box->click();
        EXPECT_TRUE(Defaults::standard().isBool(c.key));
        EXPECT_EQ(Defaults::standard().boolValue(c.key), !c.byDefault);
        box->click();
        EXPECT_EQ(Defaults::standard().boolValue(c.key), c.byDefault);
    }
    // A change made elsewhere shows on the page.
    Defaults::standard().set("showFloating", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(withText<QCheckBox>(view, "显示桌面悬浮窗（CPU、内存、温度、网速）")->isChecked());
    SettingsView::setTrayCheck({});
}
