#include "UtilitiesView.h"
#include "Card.h"
#include "FakeDesktop.h"
#include "FakeDisplays.h"
#include "FakeEventHotKeys.h"
#include "FakePowerAssertions.h"
#include "FakeWindowControl.h"
#include "Fixture.h"
#include "KeepAwake.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "SerialQueue.h"
#include "Switch.h"
#include "Tools.h"
#include "WindowSnap.h"
#include "WithText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

QDateTime twoInTheAfternoon()
{
    return QDateTime(QDate::currentDate(), QTime(14, 0));
}

// The page over models of its own: fake assertions, displays and hot keys, in a
// fixture home, with a clock at 14:00.
struct UtilitiesPage {
    Fixture fx;
    FakePowerAssertions assertions;
    KeepAwake awake{assertions, &twoInTheAfternoon};
    FakeDisplays hardware;
    DisplayControl displays{hardware, [] { return QHash<QString, QString>{{"eDP-1", "内建显示器"}}; }};
    FakeEventHotKeys system;
    HotKeys keys{system};
    FakeWindowControl windows;
    WindowSnap snap{keys, windows, [] { return QList<WindowSnap::Screen>(); }};
    SerialQueue tools;
    std::unique_ptr<UtilitiesView> view;

    explicit UtilitiesPage(QList<Displays::Online> online = {{0x41, "eDP-1", true, 0, "intel_backlight", {}}})
    {
        hardware.displays = std::move(online);
        hardware.levels = {{"intel_backlight", 0.8f}};
        Tools::clearRecordedRequests();
    }
    ~UtilitiesPage()
    {
        view.reset();
        // The page's tools may still run; they end before the fixture goes.
        Pools::tasks().waitForDone();
    }
    void show()
    {
        view = std::make_unique<UtilitiesView>(awake, displays, snap, tools);
        view->resize(900, 1200);
        view->show();
        ASSERT_TRUE(waitFor([this] { return displays.displays().size() == hardware.displays.size(); }));
    }
    bool visible(const QWidget* w) const { return w && w->isVisibleTo(view.get()); }
    QPushButton* button(const QString& text) const { return withText<QPushButton>(*view, text); }
    Switch* toggle(const QString& id) const { return view->findChild<Switch*>(id); }
};

} // namespace

TEST(UtilitiesView, KeepAwakeRowsFollowTheState)
{
    UtilitiesPage p;
    p.show();
    for (const char* choice : {"30 分钟", "1 小时", "2 小时", "一直"})
        EXPECT_TRUE(p.visible(p.button(choice))) << choice;
    EXPECT_TRUE(p.visible(withText<QLabel>(*p.view, "让电脑保持唤醒：")));
    auto* keepDisplay = p.view->findChild<QCheckBox*>();
    ASSERT_TRUE(keepDisplay);
    EXPECT_TRUE(keepDisplay->isChecked());
    EXPECT_TRUE(keepDisplay->isEnabled());

    QTest::mouseClick(p.button("30 分钟"), Qt::LeftButton);
    auto* state = p.view->findChild<QLabel*>("keepAwakeState");
    EXPECT_TRUE(p.visible(state));
    EXPECT_EQ(state->text(), "保持唤醒到 14:30");
    EXPECT_TRUE(p.visible(p.button("停止")));
    EXPECT_FALSE(p.visible(p.button("30 分钟")));
    EXPECT_FALSE(keepDisplay->isEnabled());

    QTest::mouseClick(p.button("停止"), Qt::LeftButton);
    EXPECT_FALSE(p.visible(state));
    keepDisplay->setChecked(false);
    QTest::mouseClick(p.button("一直"), Qt::LeftButton);
    EXPECT_EQ(state->text(), "一直保持唤醒");
    EXPECT_EQ(p.assertions.log.last(), "create PreventUserIdleSystemSleep Quelda Toolkit");
}

// The keep-display choice is a check box with its text on lines of its own beside
// it, so a narrow window wraps the text instead of scrolling sideways; a click on the
// text toggles the box, except while keeping awake, when the choice is fixed.
TEST(UtilitiesView, TheKeepDisplayTextWrapsAndTogglesItsBox)
{
    UtilitiesPage p;
    p.show();
    auto* box = p.view->findChild<QCheckBox*>();
    const QString words = "屏幕也保持常亮（关闭后只防止系统睡眠，屏幕照常熄灭，适合下载、编译）";
    QLabel* text = withText<QLabel>(*p.view, words);
    ASSERT_TRUE(box && text);
    EXPECT_EQ(box->accessibleName(), words);

    // The row takes lines rather than the width of its text.
    EXPECT_LT(text->parentWidget()->minimumSizeHint().width(), text->fontMetrics().horizontalAdvance(words) / 2);

    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(p.awake.keepDisplay());
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(p.awake.keepDisplay());

    QTest::mouseClick(p.button("30 分钟"), Qt::LeftButton);
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(p.awake.keepDisplay());
}

// A start nothing here could hold is disabled with the reason, for the kind the
// display switch asks for.
TEST(UtilitiesView, KeepAwakeWithoutAServiceSaysWhy)
{
    UtilitiesPage p;
    p.assertions.missing = {PowerAssertions::Type::preventUserIdleSystemSleep};
    p.show();
    auto* why = p.view->findChild<QLabel*>("keepAwakeUnavailable");
    ASSERT_TRUE(why);
    EXPECT_TRUE(p.button("30 分钟")->isEnabled()); // the screen saver can keep the display on
    EXPECT_FALSE(p.visible(why));

    p.view->findChild<QCheckBox*>()->setChecked(false);
    const QString logind = "连不上 logind（org.freedesktop.login1），无法阻止系统睡眠。";
    for (const char* choice : {"30 分钟", "1 小时", "2 小时", "一直"}) {
        EXPECT_FALSE(p.button(choice)->isEnabled()) << choice;
        EXPECT_EQ(p.button(choice)->toolTip(), logind) << choice;
    }
    EXPECT_TRUE(p.visible(why));
    EXPECT_EQ(why->text(), logind);

    p.assertions.missing = {PowerAssertions::Type::preventUserIdleDisplaySleep};
    p.view->findChild<QCheckBox*>()->setChecked(true);
    EXPECT_FALSE(p.button("一直")->isEnabled());
    EXPECT_EQ(why->text(), "这个桌面没有屏幕保护程序服务（org.freedesktop.ScreenSaver），无法让屏幕保持常亮。");
}

TEST(UtilitiesView, TheKeyboardFocusMovesWithTheKeepAwakeRows)
{
    UtilitiesPage p;
    p.show();
    QApplication::setActiveWindow(p.view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.view.get(), patienceMs));
    p.button("30 分钟")->setFocus();
    QTest::keyClick(p.button("30 分钟"), Qt::Key_Space);
    ASSERT_EQ(p.assertions.held.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), p.button("停止"));
    QTest::keyClick(p.button("停止"), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), p.button("30 分钟"));
}

TEST(UtilitiesView, ABuiltInPanelAloneHasNoVolume)
{
    UtilitiesPage p;
    p.show();
    EXPECT_TRUE(withText<QLabel>(*p.view, "内建显示器"));
    const QList<QSlider*> sliders = p.view->findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), 1);
    EXPECT_EQ(sliders[0]->objectName(), "brightness");
    EXPECT_EQ(sliders[0]->value(), 800);
    EXPECT_FALSE(withText<QLabel>(
        *p.view, "通过 DDC 控制（Apple 芯片），显示器需要在菜单里开启 DDC/CI；部分显示器或转接线不支持。"));
}

TEST(UtilitiesView, AMonitorsVolumeRestsInTheMiddleAndItsSlidersReachTheMonitor)
{
    UtilitiesPage p({{0x41, "eDP-1", true, 0, "intel_backlight", {}}, {0x42, "DP-1", false, 0x10ac, {}, "/dev/i2c-4"}});
    p.show();
    QWidget* block = p.view->findChild<QWidget*>("display-66");
    ASSERT_TRUE(block);
    EXPECT_TRUE(withText<QLabel>(*block, "显示器"));
    auto* volume = block->findChild<QSlider*>("volume");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->value(), 500);
    // A monitor's brightness cannot be read, so its slider also starts in the middle.
    EXPECT_EQ(block->findChild<QSlider*>("brightness")->value(), 500);

    volume->setValue(730);
    ASSERT_TRUE(waitFor([&] { return p.hardware.log().size() == 2; }));
    EXPECT_EQ(p.hardware.log().first(), "i2c /dev/i2c-4 37 51 84 03 62 00 49 93");
}

// Sliders nothing here can drive are disabled with the reason: a panel without a
// backlight, a monitor without a DDC channel or with one this user may not write.
TEST(UtilitiesView, DisplaysThatCannotBeDrivenSayWhy)
{
    UtilitiesPage p({{0x41, "eDP-1", true, 0, {}, {}},
                     {0x42, "DP-1", false, 0x10ac, {}, {}},
                     {0x43, "DP-2", false, 0x10ac, {}, "/dev/i2c-5"},
                     {0x44, "DP-3", false, 0x10ac, {}, "/dev/i2c-6"}});
    p.hardware.closedDevices = {"/dev/i2c-5"};
    p.show();
    struct Case {
        const char* block;
        QString why;
    };
    const Case cases[] = {
        {"display-65", "这块屏幕没有可调节的背光。"},
        {"display-66", "这台显示器没有可用的 DDC/CI 通道（需要 i2c-dev 内核模块，显示器和接线也要支持）。"},
        {"display-67", "没有权限写入 /dev/i2c-5（把用户加入 i2c 组后重新登录）。"},
        {"display-68", ""},
    };
    for (const Case& c : cases) {
        QWidget* block = p.view->findChild<QWidget*>(c.block);
        ASSERT_TRUE(block) << c.block;
        ASSERT_TRUE(waitFor([&] { return p.visible(block); })) << c.block;
        for (QSlider* slider : block->findChildren<QSlider*>()) {
            EXPECT_EQ(slider->isEnabled(), c.why.isEmpty()) << c.block << ' ' << slider->objectName().toStdString();
            EXPECT_EQ(slider->toolTip(), c.why) << c.block;
            // None of these levels can be read: a slider that cannot move is not
            // drawn at a made-up middle.
            EXPECT_EQ(p.visible(slider), c.why.isEmpty()) << c.block << ' ' << slider->objectName().toStdString();
        }
        auto* written = block->findChild<QLabel*>("displayUnavailable");
        EXPECT_EQ(written ? written->text() : QString(), c.why) << c.block;
    }
}

// No display at all says so once the reading has found none, and only then.
TEST(UtilitiesView, NoDisplaySaysSo)
{
    UtilitiesPage none(QList<Displays::Online>{});
    none.show();
    QLabel* said = none.view->findChild<QLabel*>("noDisplays");
    ASSERT_TRUE(said);
    EXPECT_TRUE(waitFor([&] { return none.visible(said); }));
    EXPECT_EQ(said->text(), "没有找到显示器。");

    UtilitiesPage one;
    one.show();
    EXPECT_TRUE(waitFor([&] { return one.displays.read(); }));
    EXPECT_FALSE(one.visible(one.view->findChild<QLabel*>("noDisplays")));
}

TEST(UtilitiesView, SwitchingSnappingOffLetsTheTenKeysGoAndKeepsTheTable)
{
    UtilitiesPage p;
    p.snap.sync();
    ASSERT_EQ(p.system.live().size(), 10u);
    p.show();
    Switch* enabled = p.toggle("windowSnap");
    ASSERT_TRUE(enabled);
    EXPECT_TRUE(enabled->isChecked());
    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_TRUE(p.system.live().empty());
    EXPECT_TRUE(Defaults::standard().isBool("windowSnap"));
    EXPECT_FALSE(Defaults::standard().boolValue("windowSnap"));
    for (int raw = 1; raw <= 10; ++raw)
        EXPECT_TRUE(p.visible(p.view->findChild<QWidget*>(QStringLiteral("snap-%1").arg(raw)))) << raw;
    EXPECT_TRUE(withText<QLabel>(*p.view, "Ctrl+Alt+←"));
    EXPECT_TRUE(withText<QLabel>(*p.view, "右下 1/4"));
}

TEST(UtilitiesView, TogglesShowTheMachinesStateAndAFlipIsWrittenNotReadBack)
{
    UtilitiesPage p;
    FakeDesktop xfce(p.fx, QStringLiteral("XFCE"));
    xfce.setXfconf("thunar", "/last-show-hidden", "true");
    p.show();
    ASSERT_TRUE(waitFor([&] { return p.toggle("hiddenFiles")->isChecked(); }));
    EXPECT_FALSE(p.toggle("hideDesktop")->isChecked());

    QTest::mouseClick(p.toggle("hideDesktop"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return Tools::recordedRequests() == QStringList{"killall Finder"}; }));
    EXPECT_EQ(xfce.xfconf("xfce4-desktop", "/desktop-icons/style"), "0");
    EXPECT_TRUE(p.toggle("hideDesktop")->isChecked());
}

// A switch the desktop has no setting for stays, disabled, and its tooltip says why.
// The page says it too, under the switches, one line per reason naming the switches
// it holds for: a tooltip never reaches a keyboard or touch user.
TEST(UtilitiesView, TogglesTheDesktopLacksSaySo)
{
    struct Case {
        const char* desktop;
        const char* id;
        bool enabled;
        const char* tip;
    };
    const Case cases[] = {
        {"XFCE", "shotShadow", false, "Xfce 没有这项设置，在这里不起作用。"},
        {"XFCE", "dockAutohide", false, "Xfce 没有这项设置，在这里不起作用。"},
        {"XFCE", "extensions", false, "Linux 的文件管理器总是显示文件扩展名。"},
        {"XFCE", "darkMode", true, ""},
        {"", "darkMode", false, "没有识别出正在运行的桌面，这项设置在这里不起作用。"},
        {"", "hiddenFiles", false, "没有识别出正在运行的桌面，这项设置在这里不起作用。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.id);
        UtilitiesPage p;
        FakeDesktop desktop(p.fx, QString::fromLatin1(c.desktop));
        p.show();
        Switch* s = p.toggle(QString::fromLatin1(c.id));
        ASSERT_TRUE(waitFor([&] { return s->isEnabled() == c.enabled && s->toolTip() == QString::fromUtf8(c.tip); }));
        if (QString::fromLatin1(c.id) == u"extensions") {
            EXPECT_TRUE(s->isChecked());
        }
    }

    const std::pair<const char*, const char*> captions[] = {
        {"XFCE",
         "显示文件扩展名：Linux 的文件管理器总是显示文件扩展名。\n"
         "自动隐藏程序坞、截图去掉窗口阴影：Xfce 没有这项设置，在这里不起作用。"},
        {"",
         "深色模式、隐藏桌面图标、显示隐藏文件、自动隐藏程序坞、截图去掉窗口阴影：没有识别出正在运行的桌面，"
         "这项设置在这里不起作用。\n"
         "显示文件扩展名：Linux 的文件管理器总是显示文件扩展名。"},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        UtilitiesPage p;
        FakeDesktop desktop(p.fx, QString::fromLatin1(name));
        p.show();
        const QLabel* why = p.view->findChild<QLabel*>("togglesUnavailable");
        EXPECT_TRUE(waitFor([&] {
            const QLabel* l = withText<QLabel>(*p.view, QString::fromUtf8(caption));
            return l && p.visible(l);
        })) << (why ? why->text().toStdString() : std::string());
    }
}

// Turning the displays off where the desktop will not says so, and a later success
// takes the words back.
TEST(UtilitiesView, DisplaySleepThatCannotHappenSaysWhy)
{
    const auto restore = qScopeGuard([real = Tools::lookup("/usr/bin/pmset")] { Tools::set("/usr/bin/pmset", real); });
    auto status = std::make_shared<std::atomic<int>>(1);
    Tools::set("/usr/bin/pmset", {Tools::Entry::Kind::Emulated, {}, {}, [status](const QStringList&, const auto&) {
                                      Process::Result r;
                                      r.started = true;
                                      r.exitStatus = *status;
                                      return r;
                                  }});
    UtilitiesPage p;
    p.show();
    QLabel* failure = p.view->findChild<QLabel*>("displaySleepFailure");
    ASSERT_TRUE(failure);
    EXPECT_FALSE(p.visible(failure));
    p.button("立即关闭显示器")->click();
    EXPECT_TRUE(waitFor([&] { return p.visible(failure); }));
    EXPECT_TRUE(failure->text().startsWith("没能关闭显示器：")) << failure->text().toStdString();

    *status = 0;
    p.button("立即关闭显示器")->click();
    EXPECT_TRUE(waitFor([&] { return !p.visible(failure); }));
    settle();
    EXPECT_FALSE(p.visible(failure));
}
