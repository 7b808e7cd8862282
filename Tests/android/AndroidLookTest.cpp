/*
 * Checks how a phone's night mode, accent colour, font scale, display density and animation speed
 * are read and changed, and how the tab shows them. The first half works on the manager with a
 * fake adb and compares parsed looks and exact shell commands; the second half puts the tab on top
 * through LookWorld. A setter or a click sends a command, the manager then reads the look again,
 * and the pickers follow that reading rather than the click. The adb calls finish later, so a test
 * drains the event loop before it checks what was sent.
 */
#include "AndroidLookView.h"
#include "AndroidTestSupport.h"
#include "SegmentedPicker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using Message = AndroidManager::Message;

// Builds the phone's reply from its sections, whose order is fixed: night mode, theme overlay,
// font scale, density, animation scale, SDK level. A shorter list leaves the later sections out.
QString answer(const QStringList& sections)
{
    return sections.join("\n===\n") + "\n";
}

// The arguments go into AndroidLook in this order. Physical and current density are both int, so
// swapping them would compile unnoticed.
AndroidLook look(QString night, std::optional<QString> accent, double fontScale, int physical, int density,
                 double animation, int sdk)
{
    return AndroidLook{std::move(night), std::move(accent), fontScale, physical, density, animation, sdk};
}

// A setter's command is followed by a second call that reads the look, so one settle may end
// between the two; four rounds leave room for the chain.
void drainLook()
{
    for (int i = 0; i < 4; ++i)
        AndroidWorld::settle();
}

// The shell commands sent to the phone, in order; only those beginning with
// `start` when one is given.
QStringList shellCommands(const FakeAdb& adb, const QString& start = {})
{
    QStringList commands;
    for (const QStringList& call : adb.calls()) {
        // A shell call has exactly four arguments: -s, the serial, shell and the command text. A
        // push has five and is left out. An empty start matches any text.
        if (call.size() == 4 && call[2] == u"shell" && call[3].startsWith(start))
            commands.append(call[3]);
    }
    return commands;
}

} // namespace

TEST(AndroidLook, Parse)
{
    // The colour is in lower case here and expected as 4285F4, so parsing has to raise it to upper
    // case.
    const QString preset =
        R"({"android.theme.customization.color_source":"preset","android.theme.customization.system_palette":"4285f4","android.theme.customization.accent_color":"4285f4"})";
    struct Case {
        const char* name;
        QString text;
        AndroidLook expected;
    };
    // What can't be read falls back by itself: scales to 1.0, densities and SDK level to 0, the
    // accent to none. Without a usable override the density equals the physical one, 440. One
    // value that is no string, "x":1, voids the whole overlay although its palette is valid.
    // QString accepts "nan" as a double, yet the animation scale must stay 1.0, and 99999999999
    // doesn't fit an int, so the SDK level stays 0.
    const QList<Case> cases = {
        {"a full answer",
         answer({"Night mode: yes", preset, "1.15", "Physical density: 440\nOverride density: 396", "0.5", "34"}),
         look("yes", "4285F4", 1.15, 440, 396, 0.5, 34)},
        {"never set", answer({"Night mode: no", "null", "null", "Physical density: 440", "null", "30"}),
         look("no", std::nullopt, 1.0, 440, 440, 1.0, 30)},
        {"an override of 0 is none",
         answer({"Night mode: auto", "null", "1.0", "Physical density: 440\r\nOverride density: 0\r", "1.0", "33"}),
         look("auto", std::nullopt, 1.0, 440, 440, 1.0, 33)},
        {"colours from the wallpaper",
         answer(
             {"custom_word",
              R"({"android.theme.customization.color_source":"home_wallpaper","android.theme.customization.system_palette":"4285F4"})"}),
         look("custom_word", std::nullopt, 1.0, 0, 0, 1.0, 0)},
        {"a number in the overlay",
         answer(
             {"Night mode: no",
              R"({"android.theme.customization.color_source":"preset","android.theme.customization.system_palette":"4285F4","x":1})"}),
         look("no", std::nullopt, 1.0, 0, 0, 1.0, 0)},
        {"an overlay that is no object",
         answer({"Night mode: no", R"(["preset"])", "abc", "Physical density: many", "nan", "99999999999"}),
         look("no", std::nullopt, 1.0, 0, 0, 1.0, 0)},
        {"fewer than six sections", answer({"Night mode: yes", "null", "1.3"}),
         look("yes", std::nullopt, 1.3, 0, 0, 1.0, 0)},
        {"empty", "", look("", std::nullopt, 1.0, 0, 0, 1.0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AndroidManager::parseLook(c.text), c.expected) << c.name;
}

// Each setter sends one exact command, then reads the look again.
TEST(AndroidLook, Setters)
{
    struct Case {
        const char* name;
        std::function<void(AndroidManager&)> set;
        QString command;
        QString done;
    };
    // Commands are compared as exact text, so the order of the JSON keys counts too. The single
    // quotes keep the phone's shell from eating the double quotes inside. The three animation
    // settings travel in one shell call, joined by semicolons.
    const QList<Case> cases = {
        {"night", [](AndroidManager& m) { m.setNight("yes"); }, "cmd uimode night yes", "已切换深色模式设置"},
        {"accent", [](AndroidManager& m) { m.setAccent(QStringLiteral("4285F4")); },
         "settings put secure theme_customization_overlay_packages "
         R"('{"android.theme.customization.accent_color":"4285F4","android.theme.customization.color_source":"preset",)"
         R"("android.theme.customization.system_palette":"4285F4","android.theme.customization.theme_style":"TONAL_SPOT"}')",
         "主题色已更换，手机上会刷新一下"},
        {"accent from the wallpaper", [](AndroidManager& m) { m.setAccent(std::nullopt); },
         R"(settings put secure theme_customization_overlay_packages '{"android.theme.customization.color_source":"home_wallpaper"}')",
         "主题色已更换，手机上会刷新一下"},
        {"font", [](AndroidManager& m) { m.setFontScale(1.15); }, "settings put system font_scale 1.15",
         "字体大小已更改"},
        {"density", [](AndroidManager& m) { m.setDensity(396); }, "wm density 396", "显示大小已更改"},
        {"density reset", [](AndroidManager& m) { m.setDensity(std::nullopt); }, "wm density reset", "显示大小已更改"},
        {"animation", [](AndroidManager& m) { m.setAnimation(0.5); },
         "settings put global window_animation_scale 0.5; settings put global transition_animation_scale 0.5; "
         "settings put global animator_duration_scale 0.5",
         "动画速度已更改"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidWorld w;
        w.readyPhone();
        // The setter's own command has no answer set, so it takes this fallback; the script gets
        // its own answer below.
        w.adb.fallback({});
        w.adb.answer(AndroidWorld::onPhone({"shell", AndroidManager::lookScript()}),
                     {answer({"Night mode: yes", "null", "1.15", "Physical density: 440", "0.5", "34"}).toUtf8()});
        c.set(*w.manager);
        drainLook();
        // The command must come first: a look read before it would still show the old values.
        EXPECT_EQ(shellCommands(w.adb), QStringList({c.command, AndroidManager::lookScript()}));
        EXPECT_EQ(w.manager->message(), (Message{true, c.done}));
        // The look is what the phone reports, not what was asked for: after setDensity(396) it
        // still says 440 here, because the scripted answer does.
        EXPECT_EQ(w.manager->look(), look("yes", std::nullopt, 1.15, 440, 440, 0.5, 34));
    }

    // A refusal by the phone is told, and the look read all the same.
    AndroidWorld w;
    w.readyPhone();
    w.adb.answer(AndroidWorld::onPhone({"shell", "wm density 396"}), {{}, "Error: density out of range\n", 255});
    w.manager->setDensity(396);
    drainLook();
    EXPECT_EQ(w.manager->message(), (Message{false, "设置失败：Error: density out of range"}));
    EXPECT_EQ(w.adb.count(AndroidWorld::onPhone({"shell", AndroidManager::lookScript()})), 1);
}

TEST(AndroidLook, RefusedValuesSendNothing)
{
    AndroidWorld w;
    w.readyPhone();
    // The word becomes part of a shell line, where the semicolon would start a second command.
    // Upper case and the empty string are refused as well, so the match is exact.
    w.manager->setNight("no; reboot");
    w.manager->setNight("YES");
    w.manager->setNight("");
    // An accent is exactly six hex digits: a leading #, a quote, a G or a fifth digit with no
    // sixth after it all stop it before adb is called.
    w.manager->setAccent(QStringLiteral("#4285F4"));
    w.manager->setAccent(QStringLiteral("4285F4'; reboot; '"));
    w.manager->setAccent(QStringLiteral("GGGGGG"));
    w.manager->setAccent(QStringLiteral("4285F"));
    drainLook();
    EXPECT_TRUE(w.adb.calls().isEmpty());
    // A refusal is silent: no message tells the user about it.
    EXPECT_EQ(w.manager->message(), std::nullopt);
}

// A phone that could not be asked leaves the look as it was; one that answered
// something, even failing, is read.
TEST(AndroidLook, Load)
{
    AndroidWorld w;
    w.readyPhone();
    const QStringList script = AndroidWorld::onPhone({"shell", AndroidManager::lookScript()});
    w.adb.answer(script, {answer({"Night mode: yes", "null", "1.15", "Physical density: 440", "0.5", "34"}).toUtf8()});
    w.manager->loadLook();
    drainLook();
    const AndroidLook read = look("yes", std::nullopt, 1.15, 440, 440, 0.5, 34);
    EXPECT_EQ(w.manager->look(), read);

    // Standard output is empty here and the error text alone doesn't count as an answer.
    w.adb.answer(script, {{}, "error: device 'R58M' not found\n", 1});
    w.manager->loadLook();
    drainLook();
    EXPECT_EQ(w.manager->look(), read);

    w.adb.answer(script, {"Night mode: no\n===\n", "/system/bin/sh: settings: not found\n", 127});
    w.manager->loadLook();
    drainLook();
    // The new answer replaces the look as a whole. Only the night mode was printed, so the font
    // scale drops from 1.15 to 1.0 and the density from 440 to 0.
    EXPECT_EQ(w.manager->look(), look("no", std::nullopt, 1.0, 0, 0, 1.0, 0));
}

TEST(AndroidLook, DensityChoices)
{
    // 462 of 440 lies exactly between 1.0 and 1.1: the smaller wins.
    const QList<QPair<int, int>> selected = {{396, 0}, {420, 1}, {440, 1}, {462, 1},
                                             {484, 2}, {528, 3}, {600, 3}, {100, 0}};
    // Indexes 0 to 3 stand for 0.9, 1.0, 1.1 and 1.2 times the physical density, and the nearest
    // is taken. 420 / 440 is about 0.955, closer to 1.0 than to 0.9; 100 and 600 lie outside the
    // range and land on its ends.
    for (const auto& [density, index] : selected)
        EXPECT_EQ(AndroidLookView::densityIndex(density, 440), index) << density;
    EXPECT_EQ(AndroidLookView::densityIndex(2, 0), 3); // no physical density: compared with 1

    // The product is cut, not rounded: 411 * 0.9 is 369.9 and gives 369. Index 1 gives no number
    // because the default size is set by a reset.
    EXPECT_EQ(AndroidLookView::densityFor(0, 411), 369);
    EXPECT_EQ(AndroidLookView::densityFor(1, 411), std::nullopt);
    EXPECT_EQ(AndroidLookView::densityFor(2, 411), 452);
    EXPECT_EQ(AndroidLookView::densityFor(3, 411), 493);
}

// ---- The theme and wallpaper tab ----

namespace {

// A tab on top of a ready phone, with the desktop's wallpaper sources under the test's control.
// The view refers to the manager in w, so it is declared last and destroyed first. The two
// callbacks hold this, so the object must stay where it was built.
struct LookWorld {
    AndroidWorld w;
    QStringList desktopAsked;
    std::optional<QString> desktop;
    std::optional<QString> daily;
    // The callback of the latest request for the daily picture, kept here so that a test decides
    // when, and with what, it is answered.
    DesktopWallpapers::Done pendingDaily;
    std::unique_ptr<AndroidLookView> view;

    LookWorld()
    {
        w.readyPhone();
        w.adb.fallback({});
        DesktopWallpapers wallpapers;
        wallpapers.current = [this] { return desktop; };
        wallpapers.todayBing = [this](DesktopWallpapers::Done done) { pendingDaily = std::move(done); };
        view = std::make_unique<AndroidLookView>(*w.manager, wallpapers);
    }

    // A name that isn't found fails the test but doesn't stop it: the null pointer is returned,
    // and visible() takes it as not visible.
    template <typename T>
    T* find(const char* name) const
    {
        T* found = view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // isVisibleTo asks whether the widget would show if the tab did. Plain isVisible would be
    // false for a tab that was never shown.
    bool visible(QWidget* widget) const { return widget && widget->isVisibleTo(view.get()); }

    // The segments of a picker that show as chosen.
    QStringList checked(const char* picker) const
    {
        // A list rather than one text, so that no chosen segment and two at once can both be told
        // from the normal case.
        QStringList texts;
        for (QPushButton* b : find<SegmentedPicker>(picker)->findChildren<QPushButton*>()) {
            if (b->isChecked())
                texts.append(b->text());
        }
        return texts;
    }

    // All swatches share one object name, so the tooltip tells them apart.
    QStringList marked() const
    {
        QStringList labels;
        for (QAbstractButton* s : view->findChildren<QAbstractButton*>("accentSwatch")) {
            if (s->isChecked())
                labels.append(s->toolTip());
        }
        return labels;
    }

    void choose(const char* picker, int index) { find<SegmentedPicker>(picker)->choose(index); }
};

} // namespace

TEST(AndroidLookView, WaitsForTheLook)
{
    LookWorld l;
    EXPECT_TRUE(l.visible(l.find<QWidget>("busyIndicator")));
    EXPECT_FALSE(l.visible(l.find<QWidget>("themeControls")));
    // The view follows setLook at once, so no settling is needed before the checks.
    l.w.manager->setLook(look("no", std::nullopt, 1.0, 440, 440, 1.0, 33));
    EXPECT_FALSE(l.visible(l.find<QWidget>("busyIndicator")));
    EXPECT_TRUE(l.visible(l.find<QWidget>("themeControls")));
}

TEST(AndroidLookView, AccentsFromAndroid12)
{
    LookWorld l;
    l.w.manager->setLook(look("no", std::nullopt, 1.0, 440, 440, 1.0, 30));
    EXPECT_FALSE(l.visible(l.find<QWidget>("accentRow")));
    EXPECT_FALSE(l.visible(l.find<QLabel>("accentNote")));
    // SDK level 31 is Android 12, and 30 the last one without the accent row. No accent in the
    // look marks the swatch that follows the wallpaper.
    l.w.manager->setLook(look("no", std::nullopt, 1.0, 440, 440, 1.0, 31));
    EXPECT_TRUE(l.visible(l.find<QWidget>("accentRow")));
    EXPECT_TRUE(l.visible(l.find<QLabel>("accentNote")));
    EXPECT_EQ(l.marked(), QStringList({"跟随壁纸"}));

    l.w.manager->setLook(look("no", "4285F4", 1.0, 440, 440, 1.0, 31));
    EXPECT_EQ(l.marked(), QStringList({"蓝色"}));
    // A colour that is none of the swatches marks nothing; no nearest match is made.
    l.w.manager->setLook(look("no", "123456", 1.0, 440, 440, 1.0, 31));
    EXPECT_TRUE(l.marked().isEmpty());

    // A choice is sent, but the mark stays where the phone last said it was.
    l.view->findChildren<QAbstractButton*>("accentSwatch").value(3)->click();
    EXPECT_TRUE(l.marked().isEmpty());
    drainLook();
    const QStringList sent = shellCommands(l.w.adb);
    // first() needs a list that isn't empty, so the test has to stop here when nothing was sent.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.first().contains(R"("android.theme.customization.system_palette":"34A853")"));
}

TEST(AndroidLookView, NightAndAnimation)
{
    LookWorld l;
    // The two pickers treat unknown values differently: a night word without a segment leaves all
    // unchosen, while an animation scale of 1.5 shows as normal, like 1.0.
    const QList<std::tuple<QString, double, QStringList, QStringList>> cases = {
        {"no", 0.0, {"浅色"}, {"关闭"}},
        {"yes", 0.5, {"深色"}, {"快"}},
        {"auto", 1.0, {"自动"}, {"正常"}},
        {"custom", 1.5, {}, {"正常"}},
    };
    for (const auto& [night, animation, nightShown, animationShown] : cases) {
        l.w.manager->setLook(look(night, std::nullopt, 1.0, 440, 440, animation, 33));
        EXPECT_EQ(l.checked("nightPicker"), nightShown) << night.toStdString();
        EXPECT_EQ(l.checked("animationPicker"), animationShown) << animation;
    }

    l.w.manager->setLook(look("no", std::nullopt, 1.0, 440, 440, 1.0, 33));
    l.choose("nightPicker", 2);
    EXPECT_EQ(l.checked("nightPicker"), QStringList({"浅色"})); // until the phone says otherwise
    l.choose("animationPicker", 1);
    drainLook();
    const QStringList sent = shellCommands(l.w.adb);
    // Two setters ran, and each also reads the look, so the test looks for its commands anywhere
    // in the log instead of comparing the whole of it.
    EXPECT_TRUE(sent.contains("cmd uimode night auto"));
    EXPECT_TRUE(sent.contains("settings put global window_animation_scale 0.5; settings put global "
                              "transition_animation_scale 0.5; settings put global animator_duration_scale 0.5"));
}

TEST(AndroidLookView, DisplaySize)
{
    LookWorld l;
    // Without a physical density there is nothing to scale from, so the row is hidden.
    l.w.manager->setLook(look("no", std::nullopt, 1.0, 0, 0, 1.0, 33));
    EXPECT_FALSE(l.visible(l.find<QWidget>("densityRow")));

    l.w.manager->setLook(look("no", std::nullopt, 1.0, 440, 462, 1.0, 33));
    EXPECT_TRUE(l.visible(l.find<QWidget>("densityRow")));
    EXPECT_EQ(l.checked("densityPicker"), QStringList({"默认"}));
    l.w.manager->setLook(look("no", std::nullopt, 1.0, 440, 528, 1.0, 33));
    EXPECT_EQ(l.checked("densityPicker"), QStringList({"更大"}));

    // 369 is what densityFor(0, 411) sends. Although cut from 369.9 it is about 0.898 of 411, so
    // it must still be shown as the small size.
    l.w.manager->setLook(look("no", std::nullopt, 1.0, 411, 369, 1.0, 33));
    EXPECT_EQ(l.checked("densityPicker"), QStringList({"小"}));
    l.choose("densityPicker", 2);
    l.choose("densityPicker", 1);
    drainLook();
    // Both run at once, so the phone may hear them in either order.
    QStringList densities = shellCommands(l.w.adb, "wm density ");
    densities.sort();
    EXPECT_EQ(densities, QStringList({"wm density 452", "wm density reset"}));
}

// The slider shows the phone's font scale and tells the phone once a drag ends.
TEST(AndroidLookView, FontSize)
{
    LookWorld l;
    // The phone keeps answering 1.15 whatever is sent, so the value shown again further down can
    // be told from the dragged 1.25.
    l.w.adb.answer(AndroidWorld::onPhone({"shell", AndroidManager::lookScript()}),
                   {answer({"Night mode: no", "null", "1.15", "Physical density: 440", "1.0", "34"}).toUtf8()});
    auto* slider = l.find<QSlider>("fontSlider");
    auto* value = l.find<QLabel>("fontValue");
    EXPECT_EQ(value->text(), "100%");
    l.w.manager->setLook(look("no", std::nullopt, 1.15, 440, 440, 1.0, 33));
    EXPECT_EQ(l.view->font(), 1.15);
    EXPECT_EQ(value->text(), "115%");
    // Setting the slider from a reading must not send anything, or each look read would be written
    // straight back to the phone.
    EXPECT_TRUE(shellCommands(l.w.adb).isEmpty());

    // Holding the slider down imitates a drag: until it is let go, a new value changes the label
    // and sends no command.
    slider->setSliderDown(true);
    slider->setValue(25);
    EXPECT_EQ(value->text(), "125%");
    EXPECT_TRUE(shellCommands(l.w.adb).isEmpty());
    slider->setSliderDown(false);
    drainLook();
    // Filtered by its start because the look is read after the command; one drag makes one
    // command, 1.25 for the slider value 25.
    EXPECT_EQ(shellCommands(l.w.adb, "settings put system"), QStringList({"settings put system font_scale 1.25"}));

    // Shown again, the tab starts from the phone's value and reads the look anew.
    l.view->hide();
    l.view->show();
    // Checked before the loop runs, so 115% comes from the look already held and not from the new
    // reading.
    EXPECT_EQ(value->text(), "115%");
    drainLook();
    EXPECT_TRUE(shellCommands(l.w.adb).contains(AndroidManager::lookScript()));
    l.view->hide();
}

TEST(AndroidLookView, WallpaperButtons)
{
    LookWorld l;
    const QString image = Fixture::write(l.w.fixture.inHome("Pictures/beach.PNG"), "png");
    auto* buttons = l.find<QWidget>("wallpaperButtons");
    auto* desktop = l.find<QPushButton>("desktopPicture");
    auto* daily = l.find<QPushButton>("dailyPicture");
    EXPECT_EQ(desktop->text(), "用电脑当前的壁纸");
    EXPECT_EQ(daily->text(), "今日必应壁纸");

    // Without a picture nothing happens.
    desktop->click();
    daily->click();
    ASSERT_TRUE(l.pendingDaily);
    // exchange empties the member before the callback runs, so the later ASSERT_TRUE on it can
    // succeed only through a new request.
    std::exchange(l.pendingDaily, {})(std::nullopt);
    EXPECT_EQ(l.w.manager->busy(), std::nullopt);

    l.desktop = image;
    desktop->click();
    // The busy text is set within the click itself, and the buttons stay disabled until the push
    // is done, so a second one can't be started meanwhile.
    EXPECT_EQ(l.w.manager->busy(), "正在发送壁纸到手机…");
    EXPECT_FALSE(buttons->isEnabled());
    drainLook();
    EXPECT_TRUE(buttons->isEnabled());
    // The name on the phone comes from the test's clock and a lower-case suffix, even for
    // beach.PNG. The clock stands still, so the second push below has the same name and the count
    // rises to 2.
    const QString remote = QStringLiteral("/sdcard/Pictures/Quelda/quelda-%1.png").arg(l.w.now.toSecsSinceEpoch());
    EXPECT_EQ(l.w.adb.count(AndroidWorld::onPhone({"push", image, remote})), 1);

    // The daily image arrives later; it is sent even when the tab is gone by then.
    daily->click();
    ASSERT_TRUE(l.pendingDaily);
    // From here the callback has no view to work with; what it needs to send the picture must not
    // belong to the tab.
    l.view.reset();
    std::exchange(l.pendingDaily, {})(image);
    EXPECT_EQ(l.w.manager->busy(), "正在发送壁纸到手机…");
    drainLook();
    EXPECT_EQ(l.w.adb.count(AndroidWorld::onPhone({"push", image, remote})), 2);
}
