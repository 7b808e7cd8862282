/*
 * Drives the appearance page through its widgets, looked up by object name, and checks both what
 * the page shows and what arrives in the desktop's settings, the stored defaults and the wallpaper
 * manager. The shared fixture empties the preference domains, points the picture list at a
 * loopback server and only then builds the manager that show() hands to a new page. Tests about a
 * particular desktop put up its fake before calling show(). Results that arrive through the event
 * loop are awaited with waitFor, the rest are checked right after the click.
 */
#include "AppearanceView.h"

#include "CleanPreferences.h"
#include "FakeDesktop.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "GioSettings.h"
#include "LoopbackHttp.h"
#include "PreferenceDomain.h"
#include "SegmentedPicker.h"
#include "Switch.h"
#include "Tools.h"
#include "WallpaperManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// Answers are registered and requests awaited under this exact path and query, so it has to change
// together with the request the manager sends.
const QString listPath = QStringLiteral("/HPImageArchive.aspx?format=js&idx=0&n=8&mkt=zh-CN");

// Members are built in this order and destroyed in reverse: the fixture is in place before
// anything else and goes last, while the manager goes before the server it asks.
struct PageTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
    LoopbackHttp server;
    PreferenceDomain& dock = PreferenceDomain::named(QStringLiteral("com.apple.dock"));
    PreferenceDomain& global = PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain));
    std::unique_ptr<WallpaperManager> manager;

    PageTest()
    {
        // The domains are looked up by name and held by reference, so they are not this object's
        // own. Emptying them here and again in the destructor keeps one test's values out of the
        // next.
        dock.setPersistentDomain({});
        global.setPersistentDomain({});
        Tools::clearRecordedRequests();
        // Set before the manager exists, so that no list request can go to the real host.
        Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingBase), server.base());
        WallpaperManager::Environment env;
        // One screen whatever the machine has, so the results do not depend on its displays.
        env.screenCount = [] { return 1; };
        env.versionDelayMs = 10;
        manager = std::make_unique<WallpaperManager>(env);
    }
    ~PageTest() override
    {
        dock.setPersistentDomain({});
        global.setPersistentDomain({});
    }
    // The page keeps to the fixture's manager, so the caller's pointer has to be gone before the
    // fixture is. It is shown for real because isVisible() is true only when the ancestors are
    // visible too.
    std::unique_ptr<AppearanceView> show()
    {
        auto view = std::make_unique<AppearanceView>(*manager);
        view->resize(900, 1400);
        view->show();
        return view;
    }
    // Matches both type and name at any depth. A miss is reported by name but does not end the
    // test: the caller still gets the null pointer.
    template <typename T>
    static T* find(QWidget* view, const char* name)
    {
        T* w = view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // The texts of the page's visible labels: what a person reads without hovering.
    static QStringList shownTexts(QWidget* view)
    {
        QStringList out;
        for (const QLabel* l : view->findChildren<QLabel*>()) {
            // Asked relative to the page, so a label inside a hidden section is left out even if
            // the label itself was never hidden.
            if (l->isVisibleTo(view) && !l->text().isEmpty())
                out.append(l->text());
        }
        return out;
    }
};

} // namespace

TEST_F(PageTest, FolderRotationAndTheDailySwitch)
{
    const QString folder = Fixture::mkdir(fixture.inHome(QStringLiteral("Pictures/Rotation")));
    Fixture::write(folder + QStringLiteral("/a.jpg"), tinyJpeg());
    auto view = show();
    auto* rotate = find<Switch>(view.get(), "rotate");
    auto* folderButton = find<QPushButton>(view.get(), "folder");
    auto* daily = find<Switch>(view.get(), "bingDaily");
    // Without a folder there is nothing to rotate: the switch stays disabled and the button asks
    // for a folder.
    EXPECT_FALSE(rotate->isEnabled());
    EXPECT_EQ(folderButton->text(), QStringLiteral("选择文件夹…"));
    EXPECT_TRUE(daily->isEnabled());

    // Stands in for the file dialog. It yields a path only when a folder is wanted, so a page that
    // asked for a file here would get nothing.
    view->setChooser([&](QWidget*, bool wantsFolder) { return wantsFolder ? std::optional(folder) : std::nullopt; });
    folderButton->click();
    EXPECT_TRUE(rotate->isEnabled());
    EXPECT_TRUE(rotate->isChecked());
    // The button shows only the last part of the path: “Rotation” for …/Pictures/Rotation.
    // Choosing the folder has also switched rotation on, which locks the daily picture out, since
    // both would set the wallpaper.
    EXPECT_EQ(folderButton->text(), QStringLiteral("Rotation"));
    EXPECT_FALSE(daily->isEnabled());
    EXPECT_EQ(manager->intervalSeconds(), 3600);
    ASSERT_TRUE(waitFor([&] { return desktop.picture() == folder + QStringLiteral("/a.jpg"); }));

    auto* minutes = find<QComboBox>(view.get(), "minutes");
    const int sixHours = minutes->findText(QStringLiteral("6 小时"));
    minutes->setCurrentIndex(sixHours);
    // QComboBox emits activated only for a person's choice, not for setCurrentIndex, so the test
    // emits it. Six hours are stored as 360 minutes, and the manager's interval is 360 * 60 =
    // 21600 seconds.
    emit minutes->activated(sixHours);
    EXPECT_EQ(Defaults::standard().integer(QString::fromLatin1(WallpaperKeys::rotateMinutes)), 360);
    EXPECT_EQ(manager->intervalSeconds(), 360 * 60);
    const int hour = minutes->findText(QStringLiteral("1 小时"));
    // The box still stands at six hours here, so the value has to come from the signal's index: 60
    // minutes, 3600 seconds.
    emit minutes->activated(hour);
    EXPECT_EQ(Defaults::standard().integer(QString::fromLatin1(WallpaperKeys::rotateMinutes)), 60);
    EXPECT_EQ(manager->intervalSeconds(), 3600);
}

TEST_F(PageTest, DailyListSpinnerRetryAndBusyCells)
{
    server.answer(
        listPath, 200,
        R"({"images":[{"urlbase":"/th?id=A","title":"Fjord","copyright":"© someone"},{"urlbase":"/th?id=B"}]})");
    auto view = show();
    // Checked before waitFor runs the event loop, while the list is still on its way.
    EXPECT_TRUE(find<QWidget>(view.get(), "bingLoading")->isVisible());
    EXPECT_FALSE(find<QWidget>(view.get(), "bingRetry")->isVisible());
    ASSERT_TRUE(waitFor([&] { return view->findChild<QWidget*>(QStringLiteral("bingGrid")); }));
    QWidget* grid = view->findChild<QWidget*>(QStringLiteral("bingGrid"));
    // The grid can exist before it is laid out, so its height is awaited as well as its
    // visibility.
    ASSERT_TRUE(waitFor([&] { return grid->isVisible() && grid->height() >= 112; }));
    const auto cells = grid->findChildren<QAbstractButton*>();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0]->text(), QStringLiteral("Fjord"));
    EXPECT_EQ(cells[0]->toolTip(), QStringLiteral("© someone"));
    EXPECT_FALSE(find<QWidget>(view.get(), "bingLoading")->isVisible());
    // Cells that already exist have to follow the manager's busy state, in both directions.
    manager->setBusy(true);
    EXPECT_FALSE(cells[0]->isEnabled());
    manager->setBusy(false);
    EXPECT_TRUE(cells[1]->isEnabled());

    // A list that cannot be had leaves the button that asks again.
    server.close();
    // A second manager, made after the server closed, so that its own request fails. It is
    // declared before the page that refers to it and therefore outlives it.
    auto offline = std::make_unique<WallpaperManager>();
    AppearanceView other(*offline);
    other.show();
    ASSERT_TRUE(waitFor([&] { return !offline->loadingBing(); }));
    EXPECT_TRUE(find<QWidget>(&other, "bingRetry")->isVisible());
    EXPECT_EQ(find<QLabel>(&other, "messageText")->text(), QStringLiteral("获取必应壁纸失败，请检查网络"));
}

// The message is the newest action's: the daily list, asked for when the page
// opened and answered only after a picture was set, does not replace the picture's
// message with its failure.
TEST_F(PageTest, PictureMessagesRevealAndRestore)
{
    // Holds back the answer to the list until release(), so that the picture can be set while the
    // request is still open.
    server.hold();
    // Plasma's lock screen has a picture of its own for the screen-saver target.
    FakeDesktop plasma(fixture, QStringLiteral("KDE"));
    auto view = show();
    // Makes sure the request has really gone out first; otherwise the order this test is about
    // would not be tested.
    ASSERT_TRUE(waitFor([&] { return server.requests().contains(listPath); }));
    auto* reveal = find<QPushButton>(view.get(), "reveal");
    auto* restore = find<QPushButton>(view.get(), "restore");
    EXPECT_FALSE(reveal->isEnabled());
    EXPECT_FALSE(restore->isVisible());
    EXPECT_FALSE(find<QWidget>(view.get(), "message")->isVisible());

    const QString picture = Fixture::write(fixture.inHome(QStringLiteral("p.jpg")), tinyJpeg());
    view->setChooser([&](QWidget*, bool wantsFolder) { return wantsFolder ? std::nullopt : std::optional(picture); });
    find<QPushButton>(view.get(), "chooseImage")->click();
    ASSERT_TRUE(waitFor([&] { return reveal->isEnabled(); }));
    EXPECT_EQ(find<QLabel>(view.get(), "messageText")->text(), QStringLiteral("壁纸已更换"));
    // No answer was registered for the list, so it fails once released. The failure shows in the
    // retry button alone, and the message stays.
    server.release();
    ASSERT_TRUE(waitFor([&] { return !manager->loadingBing(); }));
    EXPECT_TRUE(find<QWidget>(view.get(), "bingRetry")->isVisible());
    EXPECT_EQ(find<QLabel>(view.get(), "messageText")->text(), QStringLiteral("壁纸已更换"));

    // The screen saver target sets the lock screen and leaves its backup, which brings the restore button.
    find<SegmentedPicker>(view.get(), "target")->choose(1);
    EXPECT_EQ(WallpaperTargets::current(), WallpaperTarget::screensaver);
    find<QPushButton>(view.get(), "chooseImage")->click();
    EXPECT_EQ(find<QLabel>(view.get(), "messageText")->text(), QStringLiteral("屏保已更换"));
    EXPECT_TRUE(restore->isVisible());
    restore->click();
    EXPECT_EQ(find<QLabel>(view.get(), "messageText")->text(), QStringLiteral("已恢复原来的屏保"));
    // With the backup gone, the next click can only report that, and the button hides because
    // there is nothing left to restore.
    QFile::remove(WallpaperManager::backupFile());
    restore->click();
    EXPECT_EQ(find<QLabel>(view.get(), "messageText")->text(), QStringLiteral("没有找到原来的屏保备份"));
    EXPECT_FALSE(restore->isVisible());
}

// A target saved on KDE that this desktop cannot take: the picker shows where
// pictures go now, the page says why, and no restore of a lock screen is offered.
TEST_F(PageTest, ASavedTargetThisDesktopLacksFallsBackAndSaysSo)
{
    // 2 is the stored form of WallpaperTarget::both, as the last check of this test confirms.
    Defaults::standard().set(QString::fromLatin1(WallpaperKeys::target), 2);
    Fixture::mkdir(WallpaperManager::backupDir());
    // A backup file is there on purpose: the restore button has to stay hidden because of the
    // desktop, not for want of a backup.
    Fixture::writePlist(WallpaperManager::backupFile(), QVariantMap{});
    FakeDesktop gnome(fixture, QStringLiteral("GNOME"), FakeDesktop::gnome());
    auto view = show();
    EXPECT_EQ(find<SegmentedPicker>(view.get(), "target")->value(), 0);
    auto* note = find<QLabel>(view.get(), "targetFallback");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              "保存的选择是“桌面和屏保”，但这个桌面用不了：" + WallpaperManager::screensaverUnavailable()
                  + "。现在只设为桌面。");
    EXPECT_FALSE(find<QPushButton>(view.get(), "restore")->isVisible());

    const QString picture = Fixture::write(fixture.inHome(QStringLiteral("p.jpg")), tinyJpeg());
    view->setChooser([&](QWidget*, bool wantsFolder) { return wantsFolder ? std::nullopt : std::optional(picture); });
    find<QPushButton>(view.get(), "chooseImage")->click();
    // The picture and the message are awaited separately, as the message may come later than the
    // change on the desktop.
    ASSERT_TRUE(waitFor([&] { return desktop.picture() == picture; }));
    ASSERT_TRUE(waitFor([&] { return find<QWidget>(view.get(), "message")->isVisible(); }));
    EXPECT_EQ(find<QLabel>(view.get(), "messageText")->text(), QStringLiteral("壁纸已更换"));
    EXPECT_EQ(WallpaperTargets::stored(), WallpaperTarget::both) << "kept for the session that has one";
}

TEST_F(PageTest, AccentSwatchesCarryTheDot)
{
    // GNOME has the accent key from version 47 on, so this test names that schema instead of using
    // the plain gnome() set, which lacks it.
    FakeDesktop gnome(fixture, QStringLiteral("GNOME"), {QStringLiteral("gnome47:org.gnome.desktop.interface")});
    GioSettings::set("org.gnome.desktop.interface", "accent-color", QStringLiteral("teal"));
    auto view = show();
    auto* multicolour = find<QAbstractButton>(view.get(), "accent99");
    auto* graphite = find<QAbstractButton>(view.get(), "accent-1");
    EXPECT_TRUE(multicolour->isChecked()) << "an accent of the desktop's without a counterpart";
    EXPECT_FALSE(graphite->isChecked());
    // The swatches exclude one another: checking graphite unchecks the multicolour one. Its code
    // -1 has to reach GNOME under the name “slate”.
    graphite->click();
    EXPECT_TRUE(graphite->isChecked());
    EXPECT_FALSE(multicolour->isChecked());
    EXPECT_EQ(GioSettings::get("org.gnome.desktop.interface", "accent-color"), QVariant(QStringLiteral("slate")));
}

// GNOME 43 has no accent colour, sidebar size or automatic appearance: those
// controls say so; without any desktop every control of the card does. The reasons
// are written on the page too, one line for the controls that share one.
TEST_F(PageTest, LookControlsTheDesktopLacksSaySo)
{
    {
        // The block limits the fake's life: after it no desktop is recognised, which the second
        // half needs. The page is declared later and so goes first.
        FakeDesktop gnome(fixture, QStringLiteral("GNOME"), FakeDesktop::gnome());
        auto view = show();
        auto* mode = find<SegmentedPicker>(view.get(), "mode");
        EXPECT_TRUE(mode->isEnabled());
        // Only one segment is unavailable, so the picker itself stays enabled. Segment names
        // repeat from picker to picker, so the lookup starts at this picker and not at the page.
        auto* automatic = mode->findChild<QPushButton*>(QStringLiteral("segment2"));
        EXPECT_FALSE(automatic->isEnabled());
        EXPECT_EQ(automatic->toolTip(), QStringLiteral("GNOME 没有这项设置，在这里不起作用。"));
        EXPECT_FALSE(find<QAbstractButton>(view.get(), "accent4")->isEnabled());
        // A swatch's tooltip keeps the colour's name in front of the reason.
        EXPECT_EQ(find<QAbstractButton>(view.get(), "accent4")->toolTip(),
                  QStringLiteral("蓝色：GNOME 没有这项设置，在这里不起作用。"));
        EXPECT_FALSE(find<SegmentedPicker>(view.get(), "sidebar")->isEnabled());
        EXPECT_TRUE(find<SegmentedPicker>(view.get(), "scrollBars")->isEnabled());
        // A row's label is greyed with its control.
        for (const auto& [text, enabled] : {std::pair{"侧边栏图标", false}, {"强调色", false}, {"滚动条", true}}) {
            const auto labels = view->findChildren<QLabel*>();
            const auto label = std::find_if(labels.begin(), labels.end(),
                                            [&](const QLabel* l) { return l->text() == QString::fromUtf8(text); });
            // Has to stop the test here: the end iterator must not be dereferenced below.
            ASSERT_NE(label, labels.end()) << text;
            EXPECT_EQ((*label)->isEnabled(), enabled) << text;
        }
        EXPECT_EQ(find<QSlider>(view.get(), "dockSize")->toolTip(),
                  QStringLiteral("需要 Dash to Dock，这台电脑上没有找到它的设置。"));
        // GNOME's lock screen has no picture of its own: no target that includes it.
        auto* target = find<SegmentedPicker>(view.get(), "target");
        for (const char* segment : {"segment1", "segment2"}) {
            auto* button = target->findChild<QPushButton*>(QString::fromLatin1(segment));
            EXPECT_FALSE(button->isEnabled()) << segment;
            EXPECT_EQ(button->toolTip(), QStringLiteral("GNOME 的锁屏显示的是模糊后的桌面壁纸，不能单独设置图片"));
        }
        EXPECT_TRUE(target->findChild<QPushButton*>(QStringLiteral("segment0"))->isEnabled());
        const QStringList shown = shownTexts(view.get());
        // Names that share a reason are joined in one line, and a single segment (自动模式) can stand
        // beside whole controls.
        for (const QString& line :
             {QStringLiteral("自动模式、强调色、侧边栏图标：GNOME 没有这项设置，在这里不起作用。"),
              QStringLiteral("屏幕保护、桌面和屏保：GNOME 的锁屏显示的是模糊后的桌面壁纸，不能单独设置图片")})
            EXPECT_TRUE(shown.contains(line)) << line.toStdString() << "\n" << shown.join('|').toStdString();

        // The controls that do work still write: segment 1 of the mode is dark, and segment 2 of
        // the scroll bars turns overlay scrolling off.
        find<SegmentedPicker>(view.get(), "mode")->choose(1);
        EXPECT_EQ(GioSettings::get("org.gnome.desktop.interface", "color-scheme"),
                  QVariant(QStringLiteral("prefer-dark")));
        find<SegmentedPicker>(view.get(), "scrollBars")->choose(2);
        EXPECT_EQ(GioSettings::get("org.gnome.desktop.interface", "overlay-scrolling"), QVariant(false));
    }
    auto view = show();
    for (const char* name : {"mode", "sidebar", "scrollBars", "position", "effect"}) {
        auto* control = find<SegmentedPicker>(view.get(), name);
        EXPECT_FALSE(control->isEnabled()) << name;
        EXPECT_EQ(control->toolTip(), QStringLiteral("没有识别出正在运行的桌面，这项设置在这里不起作用。")) << name;
    }
    EXPECT_FALSE(find<QPushButton>(view.get(), "resetDock")->isEnabled());
    const QStringList shown = shownTexts(view.get());
    // Here the whole mode picker is unavailable, so the line names 模式 and not just its automatic
    // segment as on GNOME.
    for (const QString& line :
         {QStringLiteral("模式、强调色、侧边栏图标、滚动条：没有识别出正在运行的桌面，这项设置在这里不起作用。"),
          QStringLiteral("大小、放大、位置、最小化效果、自动隐藏程序坞、鼠标移过去立即弹出（去掉隐藏后的延迟和动画）、"
                         "显示最近使用的应用、恢复默认：没有识别出正在运行的桌面，这项设置在这里不起作用。")})
        EXPECT_TRUE(shown.contains(line)) << line.toStdString() << "\n" << shown.join('|').toStdString();
}

// With Dash to Dock the Dock's size, position and hiding are its settings; the
// magnification and the minimise effect have none on GNOME.
TEST_F(PageTest, DockControlsWriteOnReleaseAndReset)
{
    FakeDesktop gnome(fixture, QStringLiteral("GNOME"), FakeDesktop::gnomeWithExtensions());
    const QString dash = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");
    GioSettings::set(dash, "dash-max-icon-size", 30);
    GioSettings::set(dash, "show-delay", 0.0);
    GioSettings::set(dash, "dock-position", QStringLiteral("LEFT"));
    // An effect kept in the emulated Dock domain. The picker must not show it on GNOME, and the
    // reset has to delete it.
    dock.setPersistentDomain({{"mineffect", 3}});
    auto view = show();
    auto* size = find<QSlider>(view.get(), "dockSize");
    auto* instant = find<Switch>(view.get(), "instant");
    auto* autohide = find<Switch>(view.get(), "autohide");
    // The slider counts in tenths of the icon size: 30 becomes 300.
    EXPECT_EQ(size->value(), 300);
    EXPECT_TRUE(autohide->isChecked()) << "Dash to Dock hides itself unless it is fixed";
    // On because the show-delay set above is 0.
    EXPECT_TRUE(instant->isChecked());
    EXPECT_TRUE(instant->isEnabled());
    EXPECT_EQ(find<SegmentedPicker>(view.get(), "position")->value(), 0);
    // What GNOME has no setting for shows no value at all.
    EXPECT_FALSE(find<SegmentedPicker>(view.get(), "effect")->isEnabled());
    EXPECT_EQ(find<SegmentedPicker>(view.get(), "effect")->value(), -1);
    for (const char* name : {"magnify", "recents"}) {
        auto* lacking = find<Switch>(view.get(), name);
        EXPECT_FALSE(lacking->isEnabled()) << name;
        EXPECT_TRUE(lacking->noValue()) << name;
        EXPECT_FALSE(lacking->isChecked()) << name;
    }
    EXPECT_FALSE(find<QSlider>(view.get(), "largeSize")->isVisible());
    EXPECT_FALSE(autohide->noValue());

    // Moving the value does not emit sliderReleased, so the test emits it afterwards, as the end
    // of a drag would. 647 is 64.7 and is written as 64: the fraction is dropped, not rounded.
    size->setValue(647);
    EXPECT_EQ(GioSettings::get(dash, "dash-max-icon-size"), QVariant(qint64(30)))
        << "nothing is written while dragging";
    emit size->sliderReleased();
    EXPECT_EQ(GioSettings::get(dash, "dash-max-icon-size"), QVariant(qint64(64)));

    // Hiding was on, so the click turns it off, which Dash to Dock stores as a fixed dock. Instant
    // showing then has no effect and is disabled, but it keeps its state.
    autohide->click();
    EXPECT_EQ(GioSettings::get(dash, "dock-fixed"), QVariant(true));
    EXPECT_FALSE(instant->isEnabled());
    EXPECT_TRUE(instant->isChecked());

    // Drops earlier requests, so that the list compared below holds only what the reset ran.
    Tools::clearRecordedRequests();
    find<QPushButton>(view.get(), "resetDock")->click();
    // The reset works on both stores: it empties the emulated domain and returns Dash to Dock's
    // keys to their defaults.
    EXPECT_TRUE(dock.persistentDomain().isEmpty());
    EXPECT_EQ(Tools::recordedRequests(), QStringList{QStringLiteral("killall Dock")});
    EXPECT_EQ(GioSettings::get(dash, "dash-max-icon-size"), QVariant(qint64(48)));
    EXPECT_EQ(GioSettings::get(dash, "dock-position"), QVariant(QStringLiteral("BOTTOM")));
    // The controls show what the Dock now is: Dash to Dock's own defaults.
    EXPECT_EQ(size->value(), 480);
    EXPECT_EQ(find<SegmentedPicker>(view.get(), "position")->value(), 1);
    EXPECT_TRUE(autohide->isChecked());
    EXPECT_FALSE(instant->isChecked());
    EXPECT_TRUE(find<Switch>(view.get(), "recents")->noValue()) << "no emulated “on” after a reset either";
}

// Without Dash to Dock, GNOME's dock has none of these settings: no control shows a
// value, the size's slider included.
TEST_F(PageTest, DockControlsTheDesktopLacksShowNoValue)
{
    FakeDesktop gnome(fixture, QStringLiteral("GNOME"), FakeDesktop::gnome());
    // Values left in the emulated domain, which a control reading it would show: recents on,
    // position left, size 64. None of them may appear.
    dock.setPersistentDomain({{"show-recents", true}, {"orientation", QStringLiteral("left")}, {"tilesize", 64}});
    auto view = show();
    // A slider always stands at some value, so it gives way to a label with a dash.
    EXPECT_FALSE(find<QSlider>(view.get(), "dockSize")->isVisible());
    auto* dash = find<QLabel>(view.get(), "dockSizeNoValue");
    EXPECT_TRUE(dash->isVisible());
    EXPECT_EQ(dash->text(), QStringLiteral("—"));
    // -1 means that no segment is chosen, whereas 0 would be a real position or effect.
    for (const char* name : {"position", "effect"})
        EXPECT_EQ(find<SegmentedPicker>(view.get(), name)->value(), -1) << name;
    for (const char* name : {"magnify", "autohide", "instant", "recents"}) {
        // Being unchecked is not enough, since “off” would be a value too; the switch has to say
        // that it has none.
        EXPECT_TRUE(find<Switch>(view.get(), name)->noValue()) << name;
        EXPECT_FALSE(find<Switch>(view.get(), name)->isChecked()) << name;
    }
}
