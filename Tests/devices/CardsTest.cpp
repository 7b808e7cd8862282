/*
 * Builds the mouse and keyboard cards over a DeviceManager made of fakes, operates their controls
 * and compares the stored profiles and the visible texts. CardsRig holds the whole arrangement: a
 * card reads its profile from the manager, a changed control writes the profile back, and the
 * manager's signals redraw the card. The fake desktop decides which controls can work, so tests
 * set it up before they build a card. Profiles are written at once, which is why they can be read
 * right after a click.
 */
#include "DeviceManager.h"
#include "DeviceSnapshot.h"
#include "EmulatedEventTap.h"
#include "EventPoster.h"
#include "FakeDesktop.h"
#include "FakeHidEventSystem.h"
#include "FakeHidManager.h"
#include "Fixture.h"
#include "KeyboardCard.h"
#include "KeyboardMirror.h"
#include "MissionControl.h"
#include "MouseCard.h"
#include "MouseEventTap.h"
#include "PointerMirror.h"
#include "PreferenceDomain.h"
#include "Switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Members are built from top to bottom, and the later ones take pointers or references to the
// earlier ones. The order therefore matters: the tap needs the backend, poster and snapshot, and
// the manager at the end needs nearly all of them and is destroyed first.
struct CardsRig {
    Fixture fx;
    FakeHidManager hid;
    FakeHidEventSystem events;
    DeviceSnapshot snapshot;
    EmulatedEventTapBackend backend;
    RecordingEventPoster poster;
    RecordingMissionControl missionControl;
    MouseEventTap tap{
        {&backend, &poster, &missionControl, &snapshot, [] { return true; }, SmoothScroller::Ticks::manual}};
    // The desktop's side: libinput's pointers, XKB options, and which views it opens.
    FakeLibinputPointers pointers;
    PointerMirror mirror{pointers};
    // The list of X keyboards is empty, so unless a test puts up a GNOME desktop nothing can take
    // key mappings.
    KeyboardMirror keyboards{[] { return QList<KeyboardMirror::XDevice>(); }};
    // With overview switched off, just the argument list "1" remains available. The mouse card
    // test uses this to see the overview and application window actions disabled while showing the
    // desktop can still be chosen.
    struct Views final : MissionControl {
        bool overview = true;
        void open(const QStringList&) override {}
        bool available(const QStringList& arguments) const override
        {
            return overview || arguments == QStringList{"1"};
        }
    } views;
    // Immediate mode leaves no pending write: a value changed through a card is stored by the time
    // the next statement reads it.
    DeviceManager dm{{&hid, &events, &mirror, &tap, &snapshot, &Defaults::standard(),
                      &PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain)),
                      DeferredWriter::Mode::immediate, &keyboards, &views}};
};

// The id is made from vendor, product and name, and profiles are stored under it, so two calls
// with the same vendor describe the same mouse. The tags in the name show up a label that would
// render them as markup.
InputDevice mouse(qint64 vendor, const QString& transport = "USB")
{
    InputDevice d;
    d.vendorID = vendor;
    d.productID = 1;
    d.name = "<b>Mouse</b>";
    d.id = InputDevice::makeId(vendor, 1, d.name);
    d.kind = DeviceKind::mouse;
    d.transport = transport;
    return d;
}

// Vendor and product are the same for all of these, so the name alone makes the ids of two
// keyboards differ. The kind is left at its default.
InputDevice keyboard(const QString& name)
{
    InputDevice d;
    d.vendorID = 1452;
    d.productID = 591;
    d.name = name;
    d.id = InputDevice::makeId(1452, 591, name);
    return d;
}

// Gives null when the card has no child of that type and object name. Most callers use the result
// directly, so renaming a control in a card crashes its test; the Apple mouse test uses the null
// to show that a row was not created.
template <typename T>
T* child(QWidget& card, const char* name)
{
    return card.findChild<T*>(QString::fromLatin1(name));
}

// What a person sees: the visible labels and controls' texts, in order of creation.
QStringList visibleTexts(QWidget& card)
{
    QStringList out;
    for (QWidget* w : card.findChildren<QWidget*>()) {
        // Asking relative to the card gives the right answer even though the tests do not show the
        // cards on a screen.
        if (!w->isVisibleTo(&card))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty())
            out.append(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out.append(b->text());
    }
    return out;
}

} // namespace

// A mouse seen for the first time shows the switch off and only its subtitle;
// switching it on stores the default profile, and the settings appear.
TEST(MouseCard, FirstTimeAndSwitchingOn)
{
    CardsRig r;
    const InputDevice d = mouse(1133);
    MouseCard card(d, r.dm);
    EXPECT_EQ(card.title(), "<b>Mouse</b>");
    for (QLabel* label : card.findChildren<QLabel*>()) {
        if (label->text().contains("Mouse")) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << "device names are shown as plain text";
        }
    }
    auto* on = child<Switch>(card, "enabled");
    EXPECT_FALSE(on->isChecked());
    EXPECT_EQ(visibleTexts(card), (QStringList{"<b>Mouse</b>", "自定义", "外接鼠标 · USB"}));
    // Building and drawing the card must not store a profile; that is left to the click below.
    EXPECT_TRUE(r.dm.mouseProfiles().isEmpty());

    on->click();
    // Just the switch and the speed are set here, so the comparison also checks that the other
    // fields are stored with their defaults.
    MouseProfile expected;
    expected.enabled = true;
    expected.speed = 0.6875;
    EXPECT_EQ(r.dm.mouseProfiles().value(d.id), expected);
    EXPECT_TRUE(child<QWidget>(card, "settings")->isVisibleTo(&card));
    EXPECT_TRUE(child<QCheckBox>(card, "acceleration")->isChecked());
    EXPECT_TRUE(child<QSlider>(card, "speed")->isVisibleTo(&card));
    // The text comes from the stored speed, not from the slider. The slider moves in steps of
    // 1/20, where 0.6875 would lie between positions 13 and 14, that is 0.65 and 0.70; the label
    // still reads 0.69.
    EXPECT_EQ(child<QLabel>(card, "speedValue")->text(), "0.69");
    EXPECT_FALSE(child<QLabel>(card, "linearNote")->isVisibleTo(&card));
    const QStringList texts = visibleTexts(card);
    for (const char* row :
         {"鼠标加速", "指针速度", "滚动方向", "平滑滚动", "滚动速度", "侧键（后）", "侧键（前）", "中键"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row))) << row;
    EXPECT_EQ(child<QLabel>(card, "scrollSpeedValue")->text(), "1.0×");

    // Acceleration off: the speed row gives way to the note.
    child<QCheckBox>(card, "acceleration")->click();
    EXPECT_FALSE(r.dm.mouseProfiles().value(d.id).acceleration);
    EXPECT_FALSE(child<QSlider>(card, "speed")->isVisibleTo(&card));
    EXPECT_TRUE(child<QLabel>(card, "linearNote")->isVisibleTo(&card));

    // Switched off: nothing but the subtitle, and the stored values stay.
    on->click();
    EXPECT_FALSE(child<QWidget>(card, "settings")->isVisibleTo(&card));
    MouseProfile stored = r.dm.mouseProfiles().value(d.id);
    EXPECT_FALSE(stored.enabled);
    EXPECT_FALSE(stored.acceleration);
    // A redraw sets the controls from the profile. If those changes were taken for a person's,
    // they would be written back and could round the speed to a slider step.
    emit r.dm.mouseProfilesChanged(); // a redraw changes nothing
    EXPECT_EQ(r.dm.mouseProfiles().value(d.id), stored);
}

// What the desktop cannot do, the card says: pointer rows where nothing takes the
// speed, overview actions where the desktop opens no overview; under GNOME it says
// the pointer settings are every mouse's.
TEST(MouseCard, WhatTheDesktopCannotDoSaysSo)
{
    CardsRig r;
    const InputDevice d = mouse(1133);
    // Both limits of the desktop are set before the card is built, and the profile is stored as
    // enabled so that the settings rows are visible.
    r.pointers.reachable = false;
    r.views.overview = false;
    r.dm.setMouseProfile(d.id, [] {
        MouseProfile p;
        p.enabled = true;
        return p;
    }());
    MouseCard card(d, r.dm);
    for (const char* name : {"acceleration", "speed"}) {
        EXPECT_FALSE(child<QWidget>(card, name)->isEnabled()) << name;
        EXPECT_EQ(child<QWidget>(card, name)->toolTip(),
                  QStringLiteral("这个桌面上本应用改不了指针速度和加速：只有 GNOME 或 X11 桌面能设置。"));
    }
    // The first picker belongs to the rear side button. value(0) gives null for an empty list
    // instead of reading past its end, and the check below then stops the test.
    auto* back = card.findChildren<QComboBox*>().value(0);
    ASSERT_TRUE(back);
    auto* model = qobject_cast<QStandardItemModel*>(back->model());
    // findData() turns an action into its row, so these checks do not depend on the order of the
    // entries.
    EXPECT_FALSE(model->item(back->findData(int(ButtonAction::missionControl)))->isEnabled());
    EXPECT_FALSE(model->item(back->findData(int(ButtonAction::appWindows)))->isEnabled());
    EXPECT_TRUE(model->item(back->findData(int(ButtonAction::showDesktop)))->isEnabled());
    EXPECT_EQ(model->item(back->findData(int(ButtonAction::appWindows)))->toolTip(),
              QStringLiteral("这个桌面没有“应用程序窗口”视图：只有 KDE Plasma 的 KWin 有。"));
    // The reasons are on the card too, once for the three pickers: whoever never
    // hovers sees why the controls do nothing.
    const QStringList seen = visibleTexts(card);
    // The two reasons about views share one label, separated by a line break, so they are compared
    // as one text. Counting exact matches shows that the three pickers do not each repeat it.
    for (const QString& why : {QStringLiteral("这个桌面上本应用改不了指针速度和加速：只有 GNOME 或 X11 桌面能设置。"),
                               QStringLiteral("这个桌面打不开调度中心：需要 GNOME 的概览键或 KDE Plasma 的 KWin。\n"
                                              "这个桌面没有“应用程序窗口”视图：只有 KDE Plasma 的 KWin 有。")})
        EXPECT_EQ(seen.count(why), 1) << why.toStdString() << "\n" << seen.join('|').toStdString();

    // The pointers are still unreachable for this second card. Its controls work because GNOME's
    // own settings take the speed and acceleration, which also makes them apply to all mice.
    FakeDesktop gnome(r.fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    MouseCard onGnome(d, r.dm);
    EXPECT_TRUE(child<QWidget>(onGnome, "acceleration")->isEnabled());
    EXPECT_TRUE(visibleTexts(onGnome).contains(QStringLiteral("GNOME 的指针速度和加速对所有鼠标生效。")));
}

TEST(MouseCard, AppleMiceHaveNoScrollOrButtonRows)
{
    // Both numbers are vendor ids of Apple, and either one must lead to the reduced card.
    for (qint64 vendor : {0x05AC, 0x004C}) {
        CardsRig r;
        const InputDevice d = mouse(vendor);
        MouseProfile p;
        p.enabled = true;
        p.smoothScroll = true;
        r.dm.setMouseProfile(d.id, p);
        MouseCard card(d, r.dm);
        EXPECT_EQ(child<QLabel>(card, "subtitle")->text(), "Apple 鼠标");
        EXPECT_TRUE(child<QLabel>(card, "touchNote")->isVisibleTo(&card));
        EXPECT_EQ(child<QLabel>(card, "touchNote")->text(), "妙控鼠标是触控式滚动，滚动和按键设置不适用。");
        // The rows are missing altogether, not hidden, even though the stored profile has smooth
        // scrolling on. Pointer speed still applies to these mice and stays.
        EXPECT_FALSE(child<QCheckBox>(card, "reverseScroll"));
        EXPECT_FALSE(child<QSlider>(card, "scrollSpeed"));
        EXPECT_TRUE(card.findChildren<QComboBox*>().isEmpty());
        EXPECT_TRUE(child<QSlider>(card, "speed")->isVisibleTo(&card));
    }
    CardsRig r;
    MouseCard card(mouse(1133, ""), r.dm);
    EXPECT_EQ(child<QLabel>(card, "subtitle")->text(), "外接鼠标 · ");
}

// Sliders store on every step, and their texts read the ends of their ranges.
TEST(MouseCard, SlidersStoreEveryStep)
{
    CardsRig r;
    const InputDevice d = mouse(1133);
    MouseProfile p;
    p.enabled = true;
    r.dm.setMouseProfile(d.id, p);
    MouseCard card(d, r.dm);
    auto* speed = child<QSlider>(card, "speed");
    auto* scroll = child<QSlider>(card, "scrollSpeed");

    speed->setSliderDown(true); // a drag: every value it passes is stored
    // A position is twentieths of the speed, so 21 stores 1.05 and 23 stores 1.15. Reading the
    // profile while the slider is still held down shows that storing does not wait for its
    // release.
    for (int position : {21, 22, 23}) {
        speed->setValue(position);
        EXPECT_DOUBLE_EQ(r.dm.mouseProfiles().value(d.id).speed, position / 20.0);
    }
    speed->setSliderDown(false);
    speed->setValue(speed->minimum());
    EXPECT_EQ(child<QLabel>(card, "speedValue")->text(), "0.00");
    // The top speed of 6 corresponds to position 120.
    speed->setValue(speed->maximum());
    EXPECT_EQ(child<QLabel>(card, "speedValue")->text(), "6.00");
    EXPECT_EQ(r.dm.mouseProfiles().value(d.id).speed, 6);
    scroll->setValue(scroll->minimum());
    EXPECT_EQ(child<QLabel>(card, "scrollSpeedValue")->text(), "0.5×");
    scroll->setValue(scroll->maximum());
    EXPECT_EQ(child<QLabel>(card, "scrollSpeedValue")->text(), "4.0×");
    EXPECT_EQ(r.dm.mouseProfiles().value(d.id).scrollSpeed, 4);
}

// A picker changes its one field; every other stored field stays.
TEST(MouseCard, PickerKeepsOtherFields)
{
    CardsRig r;
    const InputDevice d = mouse(1133);
    // The values differ from those of a freshly enabled mouse, so a picker that rebuilt the
    // profile from defaults would be noticed. The last three are the middle, rear and front
    // buttons, whereas the pickers are ordered rear, front, middle.
    const MouseProfile stored{
        true, 2.35, false, true, true, 1.7, ButtonAction::none, ButtonAction::back, ButtonAction::forward};
    r.dm.setMouseProfile(d.id, stored);
    MouseCard card(d, r.dm);
    const auto pickers = card.findChildren<QComboBox*>();
    ASSERT_EQ(pickers.size(), 3);
    QStringList titles;
    for (int i = 0; i < pickers[0]->count(); ++i)
        titles.append(pickers[0]->itemText(i));
    EXPECT_EQ(titles,
              (QStringList{"保持原样", "后退", "前进", "调度中心", "应用程序窗口", "显示桌面", "切换到左边的桌面",
                           "切换到右边的桌面"}));
    EXPECT_EQ(pickers[0]->currentText(), "后退");
    EXPECT_EQ(pickers[2]->currentText(), "保持原样");
    // The index follows the list of titles checked above, where the sixth entry shows the desktop;
    // a new entry before it would shift this number.
    pickers[0]->setCurrentIndex(5); // the rear side button shows the desktop
    MouseProfile expected = stored;
    expected.back = ButtonAction::showDesktop;
    EXPECT_EQ(r.dm.mouseProfiles().value(d.id), expected);
}

// A keyboard stores nothing until a control changes; each card keeps its own.
TEST(KeyboardCard, StoresOnlyWhenChanged)
{
    CardsRig r;
    // Without this desktop the card would disable the two controls used below, and clicking them
    // would change nothing.
    FakeDesktop gnome(r.fx, QStringLiteral("GNOME"), FakeDesktop::gnome());
    const InputDevice a = keyboard("Keyboard A"), b = keyboard("Keyboard B");
    KeyboardCard cardA(a, r.dm), cardB(b, r.dm);
    EXPECT_EQ(visibleTexts(cardA), (QStringList{"Keyboard A", "自定义", "键盘"}));
    EXPECT_TRUE(r.dm.keyboardProfiles().isEmpty());

    child<Switch>(cardA, "enabled")->click();
    // Comparing the whole map shows that switching one card on adds a single entry with neutral
    // choices and nothing for the other keyboard.
    EXPECT_EQ(r.dm.keyboardProfiles(), (KeyboardProfiles{{a.id, {true, false, CapsLockAction::none}}}));
    EXPECT_TRUE(child<QCheckBox>(cardA, "swapCommandOption")->isVisibleTo(&cardA));
    auto* caps = child<QComboBox>(cardA, "capsLock");
    EXPECT_TRUE(caps->isVisibleTo(&cardA));
    EXPECT_TRUE(visibleTexts(cardA).contains("Caps Lock 键"));
    QStringList titles;
    for (int i = 0; i < caps->count(); ++i)
        titles.append(caps->itemText(i));
    EXPECT_EQ(titles, (QStringList{"保持原样", "改为 Esc", "改为 Control", "禁用"}));

    EXPECT_TRUE(visibleTexts(cardA).contains("GNOME 把这些设置用在所有键盘上。"));

    child<QCheckBox>(cardA, "swapCommandOption")->click();
    caps->setCurrentIndex(1);
    EXPECT_EQ(r.dm.keyboardProfiles().value(a.id), (KeyboardProfile{true, true, CapsLockAction::escape}));
    // Both keyboards have the same vendor and product, so this also shows that settings are kept
    // by the full id.
    EXPECT_FALSE(r.dm.keyboardProfiles().contains(b.id));
    EXPECT_FALSE(child<QCheckBox>(cardB, "swapCommandOption")->isVisibleTo(&cardB));

    child<Switch>(cardA, "enabled")->click(); // off: the choices stay stored
    EXPECT_EQ(r.dm.keyboardProfiles().value(a.id), (KeyboardProfile{false, true, CapsLockAction::escape}));
    EXPECT_FALSE(caps->isVisibleTo(&cardA));
}

TEST(KeyboardCard, WhereNothingTakesKeyMappingsTheControlsSaySo)
{
    CardsRig r;
    const InputDevice a = keyboard("Keyboard A");
    // Stored directly through the manager, so that the card opens with its settings visible. No
    // GNOME desktop is set up and the rig lists no X keyboards, which leaves nothing to take a
    // mapping.
    r.dm.setKeyboardProfile(a.id, {true, false, CapsLockAction::none});
    KeyboardCard card(a, r.dm);
    for (const char* name : {"swapCommandOption", "capsLock"}) {
        EXPECT_FALSE(child<QWidget>(card, name)->isEnabled()) << name;
        EXPECT_EQ(child<QWidget>(card, name)->toolTip(),
                  QStringLiteral("这个桌面上没有办法改键：本应用通过 GNOME 的输入源设置或 X11 的 setxkbmap 改键。"));
    }
    // The reason must also stand on the card itself, since a tooltip is seen only by someone who
    // hovers over the control.
    EXPECT_TRUE(visibleTexts(card).contains(
        QStringLiteral("这个桌面上没有办法改键：本应用通过 GNOME 的输入源设置或 X11 的 setxkbmap 改键。")));
}
