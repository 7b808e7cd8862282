/*
 * Drives a device manager through the fakes of a rig and checks what it lists, writes and stores.
 * A test launches the manager, plugs devices in and then calls start, so the first pass already
 * sees them; profiles set afterwards should reach the fake event services and libinput pointers at
 * once. The number given to plug is the key for everything later: the service's properties,
 * unplugging, simulated input and the event node. Write counters sit beside the value checks
 * because an unneeded write leaves the right value and would otherwise pass unnoticed.
 */
#include "DeviceRigs.h"
#include "DeviceSnapshot.h"
#include "EmulatedEventTap.h"
#include "EventPoster.h"
#include "FakeHidEventSystem.h"
#include "FakeHidManager.h"
#include "Fixture.h"
#include "MissionControl.h"
#include "MouseEventTap.h"
#include "PointerMirror.h"
#include "PreferenceDomain.h"

#include <gtest/gtest.h>

namespace {

using Rig = DeviceRig;

// Gives an enabled profile whose remaining fields keep the defaults of MouseProfile, so a test
// states just the settings it is about.
MouseProfile governed(double speed = 1, bool acceleration = true)
{
    MouseProfile p;
    p.enabled = true;
    p.speed = speed;
    p.acceleration = acceleration;
    return p;
}

} // namespace

// The receiver's keyboard interface is hidden unless it names itself a keyboard;
// duplicates go; keyboards come first, each kind by name.
TEST(DeviceManager, ListsFiltersAndSorts)
{
    Rig r;
    r.launch();
    r.plug(1, qint64(1133), qint64(50475), mouseUsage, "Logitech USB Receiver");
    r.plug(2, qint64(1133), qint64(50475), keyboardUsage, "Logitech USB Receiver");
    // The name check ignores case and also knows the Chinese word, so this interface and the next
    // stay in the list while the one above is dropped, though all three share their vendor and
    // product numbers.
    r.plug(3, qint64(1133), qint64(50475), keyboardUsage, "Logitech Wireless KEYBOARD");
    r.plug(4, qint64(1133), qint64(50475), keyboardUsage, "罗技键盘");
    r.plug(5, qint64(1452), qint64(591), keyboardUsage, "Apple Internal Keyboard", "SPI");
    r.plug(6, qint64(4660), qint64(1), mouseUsage, QVariant());
    // These two differ in name alone and are plugged in reverse order, so the expected list shows
    // both that equal numbers do not merge devices and that names are sorted.
    r.plug(7, qint64(9999), qint64(1), mouseUsage, "Mouse B", "Bluetooth");
    r.plug(8, qint64(9999), qint64(1), mouseUsage, "Mouse A", "Bluetooth");
    r.plug(9, qint64(1133), qint64(50475), mouseUsage, "Logitech USB Receiver"); // a second interface
    r.plug(10, "1133", 2.0, mouseUsage, "Odd Numbers"); // numbers that are not integers read as 0
    r.dm->start();
    EXPECT_EQ(r.names(),
              (QStringList{"keyboard:Apple Internal Keyboard", "keyboard:Logitech Wireless KEYBOARD",
                           "keyboard:罗技键盘", "mouse:Logitech USB Receiver", "mouse:Mouse A", "mouse:Mouse B",
                           "mouse:Odd Numbers", "mouse:未命名设备"}));
    // The id joins vendor, product and name. Profiles are stored under it, so a change to its form
    // would detach the profiles users have already saved.
    EXPECT_EQ(r.device("Logitech USB Receiver").id, "1133:50475:Logitech USB Receiver");
    // The placeholder for a missing name becomes part of the id as well.
    EXPECT_EQ(r.device("未命名设备").id, "4660:1:未命名设备");
    EXPECT_EQ(r.device("Odd Numbers").id, "0:0:Odd Numbers");
    EXPECT_EQ(r.device("Mouse A").transport, "Bluetooth");
    EXPECT_EQ(r.device("Apple Internal Keyboard").kind, DeviceKind::keyboard);

    r.hid.unplug(8);
    EXPECT_FALSE(r.names().contains("mouse:Mouse A"));
    // Services 1 and 9 share one id and appear as one entry, which may go only when the last of
    // them is unplugged.
    r.hid.unplug(1);
    EXPECT_TRUE(r.names().contains("mouse:Logitech USB Receiver")) << "its second interface is still there";
}

// Pointer scaling as a 16.16 fixed-point value, written only where it differs.
TEST(DeviceManager, PointerScalingOfEachMouse)
{
    Rig r;
    auto& dm = r.launch();
    r.plug(1, qint64(1133), qint64(49291), mouseUsage, "Plain");
    r.plug(2, qint64(1133), qint64(50475), mouseUsage, "Governed");
    dm.start();
    auto acceleration = [&](HidEventSystem::Service s) { return r.events.value(s, "HIDMouseAcceleration"); };
    // With no scaling set anywhere the fallback is 0.6875, and 0.6875 × 65536 = 45056. The mouse
    // without a profile gets it too.
    EXPECT_EQ(acceleration(1), QVariant(qint64(45056)));
    EXPECT_EQ(acceleration(2), QVariant(qint64(45056)));

    const QString id = r.device("Governed").id;
    dm.setMouseProfile(id, governed(2));
    // 2 × 65536 = 131072.
    EXPECT_EQ(acceleration(2), QVariant(qint64(131072)));
    dm.setMouseProfile(id, governed(2, false));
    // Acceleration off is written as -1 in fixed point, -65536, whatever the speed; the 2 in the
    // profile has no effect here.
    EXPECT_EQ(acceleration(2), QVariant(qint64(-65536)));
    dm.setMouseProfile(id, governed(1e300)); // no pointer has that: the system's scaling
    EXPECT_EQ(acceleration(2), QVariant(qint64(45056)));
    // A usable speed again, 1.5 × 65536 = 98304, as the starting point for the drift checks below.
    dm.setMouseProfile(id, governed(1.5));

    const int writes = r.events.writes();
    dm.applyAll();
    EXPECT_EQ(r.events.writes(), writes) << "nothing drifted, nothing written";
    // The change from outside does not count as a write, so the counter below rises by exactly
    // one: the drifted mouse is corrected and the other, still at 45056, is skipped.
    r.events.changeFromOutside(2, "HIDMouseAcceleration", qint64(7));
    dm.applyAll();
    EXPECT_EQ(acceleration(2), QVariant(qint64(98304)));
    EXPECT_EQ(acceleration(1), QVariant(qint64(45056)));
    EXPECT_EQ(r.events.writes(), writes + 1);

    // The speed of 3 must be ignored once the profile is disabled; turning it off gives back the
    // system's scaling instead of leaving the last value in place.
    MouseProfile off = governed(3);
    off.enabled = false;
    dm.setMouseProfile(id, off);
    EXPECT_EQ(acceleration(2), QVariant(qint64(45056)));
}

// The system scaling comes from the own domain, then the global one, and counts only
// as a number that scales to a 64-bit value.
TEST(DeviceManager, SystemScaling)
{
    struct Case {
        const char* what;
        std::optional<QVariant> own;
        std::optional<QVariant> global;
        double expected;
    };
    // An own value ends the search even when it is unusable: the text "fast" leads to the fallback
    // 0.6875, not to the global 1.5. Zero has to be told apart from an absent value, since it is
    // returned as it is.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, 0.6875},
        {"global real", std::nullopt, QVariant(1.5), 1.5},
        {"global integer", std::nullopt, QVariant(qint64(2)), 2},
        {"own before global", QVariant(0.5), QVariant(1.5), 0.5},
        {"own text answers, and is no number", QVariant("fast"), QVariant(1.5), 0.6875},
        {"a Boolean is no number", std::nullopt, QVariant(true), 0.6875},
        {"too large to scale", std::nullopt, QVariant(1e300), 0.6875},
        {"zero is a number", std::nullopt, QVariant(0.0), 0},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because an absent key must really be absent and not left
        // over from the case before.
        Fixture fx;
        PreferenceDomain& own = Defaults::standard();
        PreferenceDomain& global = PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain));
        if (c.own)
            own.set(DeviceManager::scalingKey, *c.own);
        if (c.global)
            global.set(DeviceManager::scalingKey, *c.global);
        EXPECT_EQ(DeviceManager::systemScaling(own, global), c.expected) << c.what;
    }

    Rig r;
    r.global.set(DeviceManager::scalingKey, 1.5);
    auto& dm = r.launch();
    r.plug(1, qint64(1), qint64(2), mouseUsage, "M");
    dm.start();
    EXPECT_EQ(r.events.value(1, "HIDMouseAcceleration"), QVariant(qint64(98304)));
    EXPECT_EQ(dm.profile(r.device("M")).speed, 1.5);
    // Changed after start and without a relaunch, so the profile offered for a mouse must read the
    // scaling anew.
    r.global.set(DeviceManager::scalingKey, 0.0);
    EXPECT_EQ(dm.profile(r.device("M")).speed, 1) << "a scaling that is not above 0 gives speed 1";
    EXPECT_EQ(
        dm.profile(r.device("M")),
        (MouseProfile{false, 1, true, false, false, 1, ButtonAction::none, ButtonAction::back, ButtonAction::forward}));
}

// The modifier mapping of a keyboard: the four swaps first, then the Caps Lock entry.
TEST(DeviceManager, KeyMappingOfEachKeyboard)
{
    Rig r;
    auto& dm = r.launch();
    r.plug(1, qint64(1452), qint64(591), keyboardUsage, "Apple Keyboard");
    r.plug(2, qint64(1), qint64(1), keyboardUsage, "Other Keyboard");
    r.plug(3, qint64(2), qint64(2), keyboardUsage, "Strange Keyboard");
    // Set before start, so that the first pass meets a keyboard with a foreign mapping and one
    // with a value of the wrong type.
    r.events.changeFromOutside(2, "UserKeyMapping",
                               QVariantList{QVariantMap{{"HIDKeyboardModifierMappingSrc", qint64(0x700000039)},
                                                        {"HIDKeyboardModifierMappingDst", qint64(0x700000029)}}});
    r.events.changeFromOutside(3, "UserKeyMapping", QVariant("not a list"));
    dm.start();
    EXPECT_FALSE(r.events.value(1, "UserKeyMapping").isValid()) << "absent is already the empty list";
    EXPECT_EQ(r.events.value(2, "UserKeyMapping"), QVariant(QVariantList{})) << "another program's mapping is replaced";
    EXPECT_EQ(r.events.value(3, "UserKeyMapping"), QVariant("not a list")) << "another shape counts as empty";
    // The single write is for keyboard 2. The other two already compare equal to the empty list,
    // and writing to them would be needless.
    EXPECT_EQ(r.events.writes(), 1);

    // Modifier mappings use the HID usage page 7 in the upper half and the key's usage in the
    // lower, so Caps Lock, 0x39, becomes 0x700000039.
    auto entry = [](qint64 from, qint64 to) {
        return QVariant(QVariantMap{{"HIDKeyboardModifierMappingSrc", 0x700000000 + from},
                                    {"HIDKeyboardModifierMappingDst", 0x700000000 + to}});
    };
    const QString id = r.device("Apple Keyboard").id;
    dm.setKeyboardProfile(id, {true, true, CapsLockAction::escape});
    // Left and right Option and Command are exchanged in both directions, which takes four
    // entries; with one direction missing, two keys would do the same thing. Caps Lock to Escape,
    // 0x39 to 0x29, comes last.
    EXPECT_EQ(r.events.value(1, "UserKeyMapping"),
              QVariant(QVariantList{entry(0xE2, 0xE3), entry(0xE3, 0xE2), entry(0xE6, 0xE7), entry(0xE7, 0xE6),
                                    entry(0x39, 0x29)}));
    dm.setKeyboardProfile(id, {true, false, CapsLockAction::control});
    EXPECT_EQ(r.events.value(1, "UserKeyMapping"), QVariant(QVariantList{entry(0x39, 0xE0)}));
    dm.setKeyboardProfile(id, {true, false, CapsLockAction::disabled});
    // Disabling Caps Lock still needs an entry, with usage 0 as its target; an empty list would
    // leave the key working as usual.
    EXPECT_EQ(r.events.value(1, "UserKeyMapping"), QVariant(QVariantList{entry(0x39, 0x00)}));
    dm.setKeyboardProfile(id, {true, false, CapsLockAction::none});
    EXPECT_EQ(r.events.value(1, "UserKeyMapping"), QVariant(QVariantList{}));
    const int writes = r.events.writes();
    dm.setKeyboardProfile(id, {false, true, CapsLockAction::escape});
    EXPECT_EQ(r.events.writes(), writes) << "disabled is the empty list, already there";
}

// Both maps survive a relaunch, also when written in the background.
TEST(DeviceManager, RelaunchRestoresBothMaps)
{
    Rig r;
    auto& dm = r.launch(DeferredWriter::Mode::background);
    MouseProfile mouse = governed(2.35);
    mouse.smoothScroll = true;
    mouse.middle = ButtonAction::showDesktop;
    // Many changes in quick succession, as from a dragged slider, give the background writer
    // stores that overtake one another; the last value, 3, must be the one that survives.
    for (double s = 0.5; s <= 4; s += 0.1) {
        mouse.scrollSpeed = s;
        dm.setMouseProfile("1133:49291:M", mouse);
    }
    mouse.scrollSpeed = 3;
    dm.setMouseProfile("1133:49291:M", mouse);
    dm.setKeyboardProfile("1452:591:K", {true, true, CapsLockAction::disabled});
    // Waits for the background writes, without which the relaunch could read an older state.
    dm.flush();

    auto& again = r.launch();
    EXPECT_EQ(again.mouseProfiles(), (MouseProfiles{{"1133:49291:M", mouse}}));
    EXPECT_EQ(again.keyboardProfiles(), (KeyboardProfiles{{"1452:591:K", {true, true, CapsLockAction::disabled}}}));
}

// A stored map that does not decode loads as empty, and its bytes are kept aside
// before the first store writes over them; the other map is not lost.
TEST(DeviceManager, UndecodableMapIsKeptAside)
{
    Rig r;
    // Well-formed JSON, but the entry has no scrollSpeed. One missing field makes the whole map
    // undecodable, not just that entry.
    const QByteArray bad = R"({"1:2:M":{"enabled":true,"speed":2,"acceleration":true,"reverseScroll":false,)"
                           R"("smoothScroll":false,"middle":"none","back":"back","forward":"forward"}})";
    r.defaults.set(DeviceManager::mouseProfilesKey, bad);
    r.defaults.set(DeviceManager::keyboardProfilesKey,
                   QByteArray(R"({"3:4:K":{"enabled":true,"swapCommandOption":true,"capsLock":"none"}})"));
    // The readable keyboard map gives the launch something to store. A store covers both maps, so
    // the backup and the empty mouse map appear before any profile is changed.
    auto& dm = r.launch();
    EXPECT_TRUE(dm.mouseProfiles().isEmpty());
    EXPECT_EQ(dm.keyboardProfiles().value("3:4:K"), (KeyboardProfile{true, true, CapsLockAction::none}));
    EXPECT_EQ(r.defaults.data(DeviceManager::mouseProfilesBackupKey), bad);
    EXPECT_EQ(r.defaults.data(DeviceManager::mouseProfilesKey), QByteArray("{}"));
    EXPECT_FALSE(r.defaults.object(DeviceManager::keyboardProfilesBackupKey));

    // With nothing to store at launch, the bad bytes stay where they are until the
    // first change.
    Rig s;
    s.defaults.set(DeviceManager::keyboardProfilesKey, QVariant("a text, not data"));
    auto& dm2 = s.launch();
    EXPECT_EQ(s.defaults.string(DeviceManager::keyboardProfilesKey), "a text, not data");
    EXPECT_FALSE(s.defaults.object(DeviceManager::keyboardProfilesBackupKey));
    // A change to a mouse profile is enough to replace the bad keyboard value, since both maps are
    // stored together; the backup therefore has to be made by then, and it keeps the value as
    // text.
    dm2.setMouseProfile("1:2:M", governed());
    EXPECT_EQ(s.defaults.string(DeviceManager::keyboardProfilesBackupKey), "a text, not data");
    EXPECT_EQ(s.defaults.data(DeviceManager::keyboardProfilesKey), QByteArray("{}"));
}

// At quit every keyboard gets the empty mapping and every mouse the system scaling;
// libinput's settings go back to what the desktop had.
TEST(DeviceManager, RestoreSystemDefaults)
{
    Rig r;
    auto& dm = r.launch();
    r.plug(1, qint64(1133), qint64(49291), mouseUsage, "M");
    r.plug(2, qint64(1452), qint64(591), keyboardUsage, "K");
    // The explicit length keeps the zero byte, at which a plain C string would end.
    const QByteArray adaptive("\1\0", 2);
    r.pointers.add({20, 1133, 49291, 0.25f, adaptive});
    r.pointers.add({21, 1452, 617, 0.5f, adaptive}); // another mouse: never touched
    dm.start();
    EXPECT_EQ(r.pointers.writes(), 0) << "no mouse is governed yet";
    dm.setMouseProfile(r.device("M").id, governed(2.5));
    dm.setKeyboardProfile(r.device("K").id, {true, true, CapsLockAction::escape});
    EXPECT_FLOAT_EQ(r.pointers.find(20)->speed, PointerMirror::mapping(2.5).speed);
    // Four swap entries and one for Caps Lock.
    EXPECT_EQ(r.events.value(2, "UserKeyMapping").toList().size(), 5);

    dm.restoreSystemDefaults();
    // The system's scaling of that mouse is what the desktop gives it by itself:
    // libinput's 0.25 is a scaling of 0.6875 + 0.25 × 5.3125.
    EXPECT_EQ(r.events.value(1, "HIDMouseAcceleration"), QVariant(qint64(2.015625 * 65536)));
    EXPECT_EQ(r.events.value(2, "UserKeyMapping"), QVariant(QVariantList{}));
    EXPECT_FLOAT_EQ(r.pointers.find(20)->speed, 0.25f);
    EXPECT_FLOAT_EQ(r.pointers.find(21)->speed, 0.5f);
    // One write set the governed speed and one gave 0.25 back; the profile was adaptive throughout
    // and the other pointer was left alone, so neither adds to the count.
    EXPECT_EQ(r.pointers.writes(), 2);
}

// The snapshot follows the list and the input; the tap runs for the mice whose
// profile needs it and takes their nodes.
TEST(DeviceManager, SnapshotActivityAndTap)
{
    Rig r;
    auto& dm = r.launch();
    r.plug(1, qint64(1), qint64(1), mouseUsage, "A");
    r.plug(2, qint64(2), qint64(2), mouseUsage, "B");
    r.plug(3, qint64(3), qint64(3), keyboardUsage, "Keyboard");
    dm.start();
    EXPECT_TRUE(dm.canTrackInput());
    EXPECT_FALSE(r.tap.running());

    MouseProfile a = governed(), b = governed();
    // The two profiles differ, so the comparisons below can tell which mouse is active, and each
    // holds a scroll setting for the tap to carry out.
    a.scrollSpeed = 2;
    b.reverseScroll = true;
    dm.setMouseProfiles({{r.device("A").id, a}, {r.device("B").id, b}});
    EXPECT_TRUE(r.tap.running());
    // Each source pairs a device id with its event node; the keyboard's node is not taken.
    EXPECT_EQ(r.backend.sources(),
              (QList<TapSource>{{"1:1:A", {"/dev/input/event1"}}, {"2:2:B", {"/dev/input/event2"}}}));
    EXPECT_FALSE(r.snapshot.activeProfile()) << "two governed mice, neither active";

    r.hid.sendInput(2);
    EXPECT_EQ(r.snapshot.activeProfile(), b);
    r.hid.sendInput(3); // keyboards are not mice
    EXPECT_EQ(r.snapshot.activeProfile(), b);
    r.hid.unplug(2);
    r.now += 2;
    EXPECT_EQ(r.snapshot.activeProfile(), a) << "B left the list; A is the one governed mouse";
    // No profile was set in between: unplugging alone must make the tap let go of the node of B.
    EXPECT_EQ(r.backend.sources(), (QList<TapSource>{{"1:1:A", {"/dev/input/event1"}}}));
}

// A refused open costs the tracking of input but not the device list, so the settings page still
// has devices to show.
TEST(DeviceManager, CannotTrackInputWithoutTheRight)
{
    Rig r;
    r.hid.setOpenResult(false);
    auto& dm = r.launch();
    r.plug(1, qint64(1), qint64(1), mouseUsage, "A");
    dm.start();
    EXPECT_FALSE(dm.canTrackInput());
    EXPECT_EQ(r.names(), QStringList{"mouse:A"}) << "devices are still listed";
    // Generic desktop page 1, usage 2 for mice and 6 for keyboards; other HID devices are not
    // asked for.
    EXPECT_EQ(r.hid.matching(), (QList<HidManager::Usage>{{1, 2}, {1, 6}}));
}
