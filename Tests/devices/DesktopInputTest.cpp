#include "DeviceRigs.h"
#include "FakeDesktop.h"
#include "GioSettings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Rig = DeviceRig;
const QString inputSources = QStringLiteral("org.gnome.desktop.input-sources");
const QString mouseSchema = QStringLiteral("org.gnome.desktop.peripherals.mouse");

QStringList xkbOptions()
{
    return GioSettings::get(inputSources, "xkb-options").value_or(QVariant()).toStringList();
}

// An X session for the length of a test (no server is reached: the keyboards'
// devices come from the rig).
struct XSession {
    QByteArray saved[3];
    bool had[3];
    const char* names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    XSession()
    {
        for (int i = 0; i < 3; ++i) {
            had[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
        }
        qputenv("DISPLAY", ":97");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", "x11");
    }
    ~XSession()
    {
        for (int i = 0; i < 3; ++i)
            had[i] ? qputenv(names[i], saved[i]) : qunsetenv(names[i]);
    }
};

MouseProfile enabledAsItIs(DeviceManager& dm, const InputDevice& d)
{
    MouseProfile p = dm.profile(d);
    p.enabled = true;
    return p;
}

} // namespace

// Under GNOME the keyboard settings are its input sources' XKB options, one set for
// every keyboard: the user's own options stay, the last governed keyboard decides,
// and the user's own Caps Lock choice comes back when no keyboard is governed.
TEST(DesktopInput, KeyboardSettingsBecomeGnomesXkbOptions)
{
    Rig r;
    FakeDesktop gnome(r.fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    GioSettings::set(inputSources, "xkb-options", QStringList{"grp:alt_shift_toggle", "caps:ctrl_modifier"});
    auto& dm = r.launch();
    r.plug(1, qint64(1452), qint64(591), keyboardUsage, "Apple Keyboard");
    r.plug(2, qint64(1), qint64(1), keyboardUsage, "Windows Keyboard");
    dm.start();
    EXPECT_EQ(dm.keyboardReach(), KeyboardMirror::Reach::everyKeyboard);
    EXPECT_EQ(xkbOptions(), (QStringList{"grp:alt_shift_toggle", "caps:ctrl_modifier"})) << "nothing governed yet";

    dm.setKeyboardProfile(r.device("Apple Keyboard").id, {true, false, CapsLockAction::escape});
    EXPECT_EQ(xkbOptions(), (QStringList{"grp:alt_shift_toggle", "caps:escape"}));
    EXPECT_EQ(dm.decidingKeyboard(), QString());

    dm.setKeyboardProfile(r.device("Windows Keyboard").id, {true, true, CapsLockAction::disabled});
    EXPECT_EQ(xkbOptions(), (QStringList{"grp:alt_shift_toggle", "altwin:swap_alt_win", "caps:none"}));
    EXPECT_EQ(dm.decidingKeyboard(), QStringLiteral("Windows Keyboard"));

    dm.setKeyboardProfile(r.device("Windows Keyboard").id, {false, true, CapsLockAction::disabled});
    EXPECT_EQ(xkbOptions(), (QStringList{"grp:alt_shift_toggle", "caps:escape"}));
    dm.restoreSystemDefaults();
    EXPECT_EQ(xkbOptions(), (QStringList{"grp:alt_shift_toggle", "caps:ctrl_modifier"}));
}

// On another desktop under X each keyboard gets its own options through setxkbmap,
// only when they change, and the session's options back when it is let go.
TEST(DesktopInput, KeyboardSettingsGoToEachKeyboardUnderX)
{
    Rig r;
    XSession x;
    FakeDesktop xfce(r.fx, QStringLiteral("XFCE"));
    xfce.setXkb("session", "grp:alt_shift_toggle");
    r.xKeyboards = {{12, 1452, 591}, {13, 1, 1}, {14, 1452, 591}};
    auto& dm = r.launch();
    r.plug(1, qint64(1452), qint64(591), keyboardUsage, "Apple Keyboard");
    r.plug(2, qint64(1), qint64(1), keyboardUsage, "Other Keyboard");
    dm.start();
    EXPECT_EQ(dm.keyboardReach(), KeyboardMirror::Reach::eachKeyboard);

    dm.setKeyboardProfile(r.device("Apple Keyboard").id, {true, true, CapsLockAction::escape});
    EXPECT_EQ(xfce.xkb("12"), "grp:alt_shift_toggle,altwin:swap_alt_win,caps:escape");
    EXPECT_EQ(xfce.xkb("14"), "grp:alt_shift_toggle,altwin:swap_alt_win,caps:escape");
    EXPECT_EQ(xfce.xkb("13"), QString()) << "the other keyboard is left alone";
    const qsizetype runs = xfce.log().size();
    dm.applyAll();
    EXPECT_EQ(xfce.log().size(), runs) << "nothing changed, nothing run";

    dm.setKeyboardProfile(r.device("Apple Keyboard").id, {false, true, CapsLockAction::escape});
    EXPECT_EQ(xfce.xkb("12"), "grp:alt_shift_toggle");
    EXPECT_EQ(xfce.xkb("14"), "grp:alt_shift_toggle");
}

TEST(DesktopInput, WithoutXOrGnomeNothingTakesTheKeyboardSettings)
{
    Rig r;
    FakeDesktop sway(r.fx, QStringLiteral("sway"));
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto& dm = r.launch();
    EXPECT_EQ(dm.keyboardReach(), KeyboardMirror::Reach::none);
    EXPECT_EQ(dm.pointerReach(), PointerMirror::Reach::eachMouse) << "the rig's libinput";
    r.pointers.reachable = false;
    EXPECT_EQ(dm.pointerReach(), PointerMirror::Reach::none);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

// A profile starts as the mouse is: switching it on writes nothing to the desktop
// until a setting changes, whether libinput's speed was slow or its profile flat.
TEST(DesktopInput, SwitchingAProfileOnLeavesLibinputAlone)
{
    Rig r;
    const QByteArray adaptive("\1\0", 2), flat("\0\1", 2);
    r.pointers.add({20, 1133, 49291, -0.5f, adaptive});
    r.pointers.add({21, 1, 2, -0.3f, flat});
    auto& dm = r.launch();
    r.plug(1, qint64(1133), qint64(49291), mouseUsage, "Slow");
    r.plug(2, qint64(1), qint64(2), mouseUsage, "Flat");
    dm.start();
    for (const char* name : {"Slow", "Flat"})
        dm.setMouseProfile(r.device(name).id, enabledAsItIs(dm, r.device(name)));
    EXPECT_EQ(r.pointers.writes(), 0);
    EXPECT_FALSE(dm.profile(r.device("Flat")).acceleration);

    MouseProfile faster = dm.profile(r.device("Slow"));
    faster.speed = 2;
    dm.setMouseProfile(r.device("Slow").id, faster);
    EXPECT_FLOAT_EQ(r.pointers.find(20)->speed, PointerMirror::mapping(2).speed);
    MouseProfile accelerated = dm.profile(r.device("Flat"));
    accelerated.acceleration = true;
    dm.setMouseProfile(r.device("Flat").id, accelerated);
    EXPECT_EQ(r.pointers.find(21)->profile, adaptive);
}

// Under GNOME the pointer settings are its mouse settings, for every mouse, under
// Wayland as well; they are given back when no mouse is governed.
TEST(DesktopInput, GnomesMouseSettingsForEveryMouse)
{
    Rig r;
    FakeDesktop gnome(r.fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    GioSettings::set(mouseSchema, "speed", -0.5);
    r.pointers.add({20, 1133, 49291, 0.9f, QByteArray("\1\0", 2)}); // libinput is not GNOME's
    auto& dm = r.launch();
    r.plug(1, qint64(1133), qint64(49291), mouseUsage, "M");
    dm.start();
    EXPECT_EQ(dm.pointerReach(), PointerMirror::Reach::everyMouse);
    EXPECT_DOUBLE_EQ(dm.profile(r.device("M")).speed, 0.34375);

    dm.setMouseProfile(r.device("M").id, enabledAsItIs(dm, r.device("M")));
    EXPECT_EQ(GioSettings::get(mouseSchema, "speed"), QVariant(-0.5));
    EXPECT_EQ(GioSettings::get(mouseSchema, "accel-profile"), QVariant(QStringLiteral("default")));
    QFile keyFile(gnome.keyFile());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(keyFile.readAll().contains("accel-profile")) << "nothing but the test's speed was ever written";

    MouseProfile off = dm.profile(r.device("M"));
    off.acceleration = false;
    dm.setMouseProfile(r.device("M").id, off);
    EXPECT_EQ(GioSettings::get(mouseSchema, "accel-profile"), QVariant(QStringLiteral("flat")));
    off.enabled = false;
    dm.setMouseProfile(r.device("M").id, off);
    EXPECT_EQ(GioSettings::get(mouseSchema, "accel-profile"), QVariant(QStringLiteral("default")));
    EXPECT_EQ(GioSettings::get(mouseSchema, "speed"), QVariant(-0.5));
    EXPECT_EQ(r.pointers.writes(), 0);
}

// A button set to open the overview or the application's windows on a desktop that
// has neither keeps its press: the event tap carries it out as no action at all.
TEST(DesktopInput, ActionsTheDesktopLacksLeaveTheButtonAlone)
{
    struct OnlyTheDesktop final : MissionControl {
        void open(const QStringList&) override {}
        bool available(const QStringList& arguments) const override { return arguments == QStringList{"1"}; }
    } desktop;
    Rig r;
    r.desktopActions = &desktop;
    auto& dm = r.launch();
    r.plug(1, qint64(1), qint64(1), mouseUsage, "M");
    dm.start();
    EXPECT_FALSE(dm.actionAvailable(ButtonAction::missionControl));
    EXPECT_FALSE(dm.actionAvailable(ButtonAction::appWindows));
    EXPECT_TRUE(dm.actionAvailable(ButtonAction::showDesktop));

    MouseProfile p = dm.profile(r.device("M"));
    p.enabled = true;
    p.back = ButtonAction::missionControl;
    p.middle = ButtonAction::appWindows;
    p.forward = ButtonAction::none;
    dm.setMouseProfile(r.device("M").id, p);
    EXPECT_FALSE(r.tap.running()) << "nothing left for the tap to do";
    EXPECT_EQ(dm.mouseProfiles().value(r.device("M").id).back, ButtonAction::missionControl) << "the choice is kept";

    p.forward = ButtonAction::showDesktop;
    dm.setMouseProfile(r.device("M").id, p);
    EXPECT_TRUE(r.tap.running());
    const auto carried = r.snapshot.activeProfile();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->back, ButtonAction::none);
    EXPECT_EQ(carried->middle, ButtonAction::none);
    EXPECT_EQ(carried->forward, ButtonAction::showDesktop);
}
