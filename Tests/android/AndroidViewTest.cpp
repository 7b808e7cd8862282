/*
 * Checks the Android page and its cards by putting a manager into a chosen state and reading back
 * texts, symbols, colours, visibility and enabled state. Tests of a single card change the manager
 * and then call refresh() before looking; tests of the whole page change it and look at once, so
 * there the page must follow the manager by itself. Widgets are found by type or object name,
 * which makes those names part of what is tested. Visibility is judged relative to the page or
 * card, so a window is put on screen only where dialogs or discovery depend on it.
 */
#include "AndroidView.h"
#include "AdbMissingCard.h"
#include "AndroidAppList.h"
#include "AndroidFileBrowser.h"
#include "AndroidFileModel.h"
#include "AndroidGuideCard.h"
#include "AndroidNotReadyCard.h"
#include "AndroidOverviewCard.h"
#include "AndroidStatusLine.h"
#include "AndroidTestSupport.h"
#include "ByteCount.h"
#include "Card.h"
#include "Style.h"
#include "SymbolLabel.h"
#include "TranslationTable.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using Presentation = AndroidView::Presentation;

// Searches the whole subtree; without a name, a child of the right type is enough. A missing child
// is recorded as a failure but null is still returned, because a fatal assertion cannot stand in a
// function that returns a value. Callers that must not go on with null add their own ASSERT_NE.
template <typename T>
T* childOf(QWidget* parent, const char* name = nullptr)
{
    T* found = name ? parent->findChild<T*>(QString::fromLatin1(name)) : parent->findChild<T*>();
    EXPECT_NE(found, nullptr) << (name ? name : "");
    return found;
}

// isVisibleTo() tells whether the widget would be seen if the page were, so this works on a page
// that was never shown. Null counts as not shown, which lets a tab that is not built yet be asked
// about.
bool shown(QWidget* w, QWidget* page)
{
    return w && w->isVisibleTo(page);
}

// Hidden labels are left out and the rest keep the order of findChildren(), so comparing with a
// list checks which rows are shown and their order together.
QStringList visibleTexts(QWidget* parent, const char* name)
{
    QStringList texts;
    for (QLabel* l : parent->findChildren<QLabel*>(QString::fromLatin1(name))) {
        if (l->isVisibleTo(parent))
            texts.append(l->text());
    }
    return texts;
}

// Uses isVisible(), not isVisibleTo(): a message box is a window of its own, and one that was
// closed but is still a child of the page must not be taken for the open one.
QMessageBox* openDialog(QWidget* page, const char* name)
{
    for (QMessageBox* box : page->findChildren<QMessageBox*>(QString::fromLatin1(name))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Matches the whole text, so a changed wording gives null here. Clicking the button found goes the
// same way as a user's click.
QPushButton* button(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
}

// A reading with every value present, so that all four rows of the overview card appear. The
// temperature has a fraction on purpose: 31.6 has to come out as 32°C.
AndroidInfo pixel()
{
    AndroidInfo info;
    info.name = "Pixel 7";
    info.android = "14";
    info.battery = 87;
    info.charging = true;
    info.temperature = 31.6;
    info.storageTotal = 128'000'000'000;
    info.storageFree = 64'500'000'000;
    info.resolution = "1080x2400";
    return info;
}

} // namespace

// Which presentation the manager's state gives, and what stands around it.
TEST(AndroidView, Presentations)
{
    // adb says whether the manager is given a tool, and with it whether the wireless card is
    // expected; serial is the selection, which may be absent or match no device; picker is whether
    // the device list should be offered.
    struct Case {
        const char* name;
        bool adb;
        QList<AndroidDevice> devices;
        std::optional<QString> serial;
        Presentation presentation;
        bool picker;
    };
    // The order of precedence shows in the rows: a missing tool wins even over two ready phones
    // and also hides the picker, then comes an empty list, then the state of the selected phone.
    // In the last row the only phone is unauthorized, but the selection "Z" does not name it, so
    // the page counts as ready.
    const QList<Case> cases = {
        {"no tool, whatever is listed",
         false,
         {{"A", "device", "a"}, {"B", "device", "b"}},
         "A",
         Presentation::toolMissing,
         false},
        {"nothing listed", true, {}, std::nullopt, Presentation::noPhone, false},
        {"one phone awaiting permission", true, {{"A", "unauthorized", "A"}}, "A", Presentation::notReady, false},
        {"one ready phone", true, {{"A", "device", "a"}}, "A", Presentation::ready, false},
        {"two phones, the selected one offline",
         true,
         {{"A", "device", "a"}, {"B", "offline", "B"}},
         "B",
         Presentation::notReady,
         true},
        {"a selection matching none", true, {{"A", "unauthorized", "A"}}, "Z", Presentation::ready, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidWorld w;
        // Without this the manager stays without a tool, since the page is never shown here and
        // showing is what starts the search for one.
        if (c.adb)
            w.manager->setAdb(w.adbPath());
        w.manager->setDevices(c.devices);
        w.manager->setSerial(c.serial);
        // Built after the state is set, so the constructor itself has to arrive at the right
        // presentation without any later change to prompt it.
        AndroidView page(*w.manager);
        EXPECT_EQ(page.presentation(), c.presentation);
        // These four lines together demand that exactly one card is visible. childOf() also fails
        // on a missing card, so all four must exist whatever the presentation is.
        EXPECT_EQ(shown(childOf<AdbMissingCard>(&page), &page), c.presentation == Presentation::toolMissing);
        EXPECT_EQ(shown(childOf<AndroidGuideCard>(&page), &page), c.presentation == Presentation::noPhone);
        EXPECT_EQ(shown(childOf<AndroidNotReadyCard>(&page), &page), c.presentation == Presentation::notReady);
        EXPECT_EQ(shown(childOf<AndroidOverviewCard>(&page), &page), c.presentation == Presentation::ready);
        EXPECT_EQ(shown(childOf<QComboBox>(&page, "devicePicker"), &page), c.picker);
        // The wireless card depends on the tool alone: it is there with no phone listed as well as
        // with a ready one.
        EXPECT_EQ(shown(childOf<Card>(&page, "wirelessCard"), &page), c.adb);
    }
}

// Phones reached over the network say so; choosing one writes the selection.
TEST(AndroidView, DevicePicker)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    // One serial of each kind: a plain one for a cable, an address with a port, and a name with
    // the _adb-tls-connect service. The last two must both be recognised as wireless from the
    // serial.
    w.manager->setDevices({{"R58M", "device", "Galaxy S23"},
                           {"192.168.1.5:5555", "device", "Pixel 7"},
                           {"adb-X1-ab._adb-tls-connect._tcp", "device", "Pixel 8"}});
    w.manager->setSerial(QStringLiteral("R58M"));
    AndroidView page(*w.manager);
    auto* picker = childOf<QComboBox>(&page, "devicePicker");
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), "Galaxy S23");
    EXPECT_EQ(picker->itemText(1), "Pixel 7（无线）");
    EXPECT_EQ(picker->itemText(2), "Pixel 8（无线）");
    EXPECT_EQ(picker->currentIndex(), 0);
    // Emits the signal that Qt sends for a user's choice. Setting the index from code would not
    // send it, so it would not exercise this path.
    picker->activated(1);
    EXPECT_EQ(w.manager->serial(), "192.168.1.5:5555");
    // The other direction: a selection changed in the manager moves the picker, with no refresh
    // from the test.
    w.manager->setSerial(QStringLiteral("adb-X1-ab._adb-tls-connect._tcp"));
    EXPECT_EQ(picker->currentIndex(), 2);
}

// The running operation wins over the last outcome; with neither the line is gone.
TEST(AndroidView, StatusLine)
{
    AndroidWorld w;
    AndroidStatusLine line(*w.manager);
    QWidget* busyRow = childOf<QWidget>(&line, "busyRow");
    auto* message = childOf<SymbolLabel>(&line, "statusMessage");
    EXPECT_TRUE(line.isHidden());

    // The flag is the outcome: false gives the orange triangle, true the green check mark further
    // down.
    w.manager->setMessage(AndroidManager::Message{false, "删除失败：x"});
    line.refresh();
    EXPECT_FALSE(line.isHidden());
    EXPECT_FALSE(busyRow->isVisibleTo(&line));
    EXPECT_EQ(message->text(), "删除失败：x");
    EXPECT_EQ(message->symbol(), "exclamationmark.triangle");
    EXPECT_EQ(message->color(), Style::tint(Style::Tint::orange));

    // The failure message is still set at this point, so its label has to be hidden because of the
    // running operation and not for want of a text.
    w.manager->setBusy(QStringLiteral("正在截图…"));
    line.refresh();
    EXPECT_TRUE(busyRow->isVisibleTo(&line));
    EXPECT_FALSE(message->isVisibleTo(&line));
    EXPECT_EQ(childOf<QLabel>(&line, "busyText")->text(), "正在截图…");

    w.manager->setBusy(std::nullopt);
    w.manager->setMessage(AndroidManager::Message{true, "已保存"});
    line.refresh();
    EXPECT_EQ(message->symbol(), "checkmark.circle.fill");
    EXPECT_EQ(message->color(), Style::tint(Style::Tint::green));
}

// Follows one download that fails: idle, running, then idle again with the reason shown.
TEST(AndroidView, ToolMissingCard)
{
    AndroidWorld w;
    AdbMissingCard card(*w.manager);
    // Looked up once and used after each refresh(), so the card has to update this button in
    // place; replacing it would leave the pointer dangling.
    auto* button = childOf<QPushButton>(&card, "downloadButton");
    QWidget* progress = childOf<QWidget>(&card, "busyIndicator");
    EXPECT_EQ(card.title(), "需要 ADB 工具");
    EXPECT_EQ(button->text(), "下载 ADB 工具");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(progress->isVisibleTo(&card));
    EXPECT_FALSE(childOf<QLabel>(&card, "downloadMessage")->isVisibleTo(&card));

    w.manager->setDownloading(true);
    card.refresh();
    EXPECT_EQ(button->text(), "正在下载…");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(progress->isVisibleTo(&card));

    w.manager->setDownloading(false);
    // After a failure the button must be usable again for another try, while the reason stands in
    // its own label.
    w.manager->setMessage(AndroidManager::Message{false, "下载失败：解压失败"});
    card.refresh();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(visibleTexts(&card, "downloadMessage"), QStringList({"下载失败：解压失败"}));
}

// The waiting row and the USB notice exclude each other: with no phone on the cable the card
// waits, with at least one it names them.
TEST(AndroidView, Guide)
{
    AndroidWorld w;
    AndroidGuideCard card(*w.manager);
    EXPECT_EQ(card.title(), "连接手机");
    EXPECT_TRUE(childOf<QWidget>(&card, "waitingRow")->isVisibleTo(&card));
    EXPECT_FALSE(childOf<SymbolLabel>(&card, "usbDetected")->isVisibleTo(&card));
    // The notice below refers to steps 2 to 4 by number, so adding or moving a step means changing
    // that text too.
    EXPECT_EQ(visibleTexts(&card, "stepBadge"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(visibleTexts(&card, "stepText").first(), "用数据线连接手机和电脑，手机上选择“传输文件”。");

    // Two names, to check that they are joined with "、" in the order given.
    w.manager->setUsbPhones({"Pixel 7", "安卓手机"});
    card.refresh();
    EXPECT_FALSE(childOf<QWidget>(&card, "waitingRow")->isVisibleTo(&card));
    auto* detected = childOf<SymbolLabel>(&card, "usbDetected");
    EXPECT_TRUE(detected->isVisibleTo(&card));
    EXPECT_EQ(detected->text(),
              "检测到 Pixel 7、安卓手机 已连接，但还没打开“USB 调试”。按下面第 2～4 步操作，打开后这里会自动识别。");
    EXPECT_EQ(detected->symbol(), "exclamationmark.triangle.fill");
}

// Only "unauthorized" gets the advice to look at the phone.
TEST(AndroidView, NotReady)
{
    // This card gets its device through present() and not from a manager, so one card can be taken
    // through several states in turn.
    AndroidNotReadyCard card;
    card.present({"R58M", "unauthorized", "Galaxy S23"});
    EXPECT_EQ(card.title(), "Galaxy S23");
    auto* advice = childOf<SymbolLabel>(&card, "notReadyAdvice");
    EXPECT_EQ(advice->symbol(), "hand.tap");
    EXPECT_EQ(advice->text(), "请看手机：在“允许 USB 调试吗？”弹窗里勾选“始终允许”，然后点“允许”。");
    EXPECT_TRUE(childOf<QLabel>(&card, "notReadyHint")->isVisibleTo(&card));

    // "authorizing" looks close to "unauthorized" but must get the general advice, with the state
    // word put into it unchanged. The hint shown for the device before has to disappear.
    for (const QString state : {"authorizing", "offline"}) {
        // An empty name stays an empty title; the serial does not step in for it.
        card.present({"R58M", state, ""});
        EXPECT_EQ(card.title(), "");
        EXPECT_EQ(advice->symbol(), "exclamationmark.triangle");
        EXPECT_EQ(advice->text(), "手机连接状态异常（" + state + "），请重新插拔数据线。");
        EXPECT_FALSE(childOf<QLabel>(&card, "notReadyHint")->isVisibleTo(&card));
    }
}

// The temperature is rounded to the nearest degree, 31.6 to 32 and 29.4 to 29. A missing part
// takes its separator with it, so "100%" stands alone.
TEST(AndroidView, BatteryText)
{
    EXPECT_EQ(AndroidOverviewCard::batteryText(87, true, 31.6), "87% · 充电中 · 32°C");
    EXPECT_EQ(AndroidOverviewCard::batteryText(87, true, std::nullopt), "87% · 充电中");
    EXPECT_EQ(AndroidOverviewCard::batteryText(5, false, 29.4), "5% · 29°C");
    EXPECT_EQ(AndroidOverviewCard::batteryText(100, false, std::nullopt), "100%");
}

TEST(AndroidView, Overview)
{
    AndroidWorld w;
    w.manager->setDevices({{"R58M", "device", "Pixel 7 (model)"}});
    w.manager->setSerial(QStringLiteral("R58M"));
    AndroidOverviewCard card(*w.manager, {});

    // Still loading: the model names it and the actions can be used.
    EXPECT_EQ(card.title(), "Pixel 7 (model)");
    EXPECT_TRUE(childOf<QWidget>(&card, "busyIndicator")->isVisibleTo(&card));
    EXPECT_TRUE(childOf<QWidget>(&card, "actions")->isEnabled());

    // Once a reading is there, its name replaces the model from the device list and the busy
    // indicator goes.
    w.manager->setInfo(pixel());
    card.refresh();
    EXPECT_EQ(card.title(), "Pixel 7");
    EXPECT_FALSE(childOf<QWidget>(&card, "busyIndicator")->isVisibleTo(&card));
    EXPECT_EQ(visibleTexts(&card, "statTitle"), QStringList({"系统", "电量", "存储", "分辨率"}));
    EXPECT_EQ(visibleTexts(&card, "statValue"),
              QStringList({"Android 14", "87% · 充电中 · 32°C",
                           "可用 " + ByteCount::file(64'500'000'000) + " / 共 " + ByteCount::file(128'000'000'000),
                           "1080x2400"}));

    // Charging and temperature are set but the battery level is not, so the battery row must be
    // left out as a whole. A storage total of 0 drops the storage row and the unset resolution
    // drops its own, which leaves the system row alone.
    AndroidInfo bare;
    bare.android = "9";
    bare.charging = true;
    bare.temperature = 30;
    bare.storageTotal = 0;
    w.manager->setInfo(bare);
    card.refresh();
    EXPECT_EQ(card.title(), "Pixel 7 (model)"); // an empty name gives way to the model
    EXPECT_EQ(visibleTexts(&card, "statTitle"), QStringList({"系统"}));

    // A running operation blocks both the actions and the reload button, unlike the first loading
    // above, during which the actions stay enabled.
    w.manager->setBusy(QStringLiteral("正在截图…"));
    card.refresh();
    EXPECT_FALSE(childOf<QWidget>(&card, "actions")->isEnabled());
    EXPECT_FALSE(childOf<QPushButton>(&card, "reloadButton")->isEnabled());
}

// The mirror button and the installation hint change over with the program.
TEST(AndroidView, MirrorButtonOrHint)
{
    AndroidWorld w;
    // PATH is pointed at a folder without the program, so a copy installed on the machine running
    // the tests cannot be found.
    const EnvScope path("PATH", QFile::encodeName(w.fixture.inRoot("/nowhere")));
    AndroidOverviewCard card(*w.manager, {});
    EXPECT_FALSE(childOf<QPushButton>(&card, "mirrorButton")->isVisibleTo(&card));
    EXPECT_TRUE(childOf<QLabel>(&card, "mirrorHint")->isVisibleTo(&card));

    const QString scrcpy = w.fixture.inRoot("/usr/local/bin/scrcpy");
    Fixture::write(scrcpy, "#!/bin/sh\n");
    QFile::setPermissions(scrcpy, QFile::ReadOwner | QFile::ExeOwner);
    // The program is looked for again on each refresh, so installing it needs no new card.
    card.refresh();
    EXPECT_TRUE(childOf<QPushButton>(&card, "mirrorButton")->isVisibleTo(&card));
    EXPECT_FALSE(childOf<QLabel>(&card, "mirrorHint")->isVisibleTo(&card));
}

TEST(AndroidView, Tabs)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    w.manager->setDevices({{"R58M", "device", "Pixel 7"}});
    w.manager->setSerial(QStringLiteral("R58M"));
    AndroidView page(*w.manager);
    auto* tabs = childOf<QTabBar>(&page, "tabPicker");
    // The one tab shown.
    const auto shownTab = [&page] {
        QStringList names;
        // A tab not shown yet may not be built yet.
        for (const char* name : {"fileBrowser", "appList", "lookView"}) {
            // Uses findChild() directly, because childOf() would record a failure for a tab that
            // is not built yet.
            if (shown(page.findChild<QWidget*>(QString::fromLatin1(name)), &page))
                names.append(QString::fromLatin1(name));
        }
        // Joining the names makes two tabs shown at once come out as "fileBrowser appList", which
        // equals none of the expected values.
        return names.join(u' ');
    };
    EXPECT_EQ(tabs->tabText(0), "文件");
    EXPECT_EQ(tabs->tabText(1), "应用（0）");
    EXPECT_EQ(tabs->tabText(2), "主题与壁纸");
    w.manager->setPackages({"a", "b", "c"});
    EXPECT_EQ(tabs->tabText(1), "应用（3）");
    EXPECT_EQ(shownTab(), "fileBrowser");
    // An index past the end is taken as the last tab: with tabs 0 to 2, 7 shows lookView.
    page.setTab(7);
    EXPECT_EQ(shownTab(), "lookView");
    // This time the change comes from the tab bar, and page.tab() has to follow it.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(page.tab(), 1);
    EXPECT_EQ(shownTab(), "appList");
}

// A tab is built when a ready phone first shows it, from the manager's state of
// then: a page opened before the phone was listed shows its folder and its
// applications all the same.
TEST(AndroidView, TabsOfAPhoneListedAfterThePageOpened)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    w.manager->setSerial(QStringLiteral("R58M"));
    // Files and packages are set before the page exists and do not change afterwards, so no later
    // change can fill the tabs; they have to read the manager when they are built.
    w.manager->setFiles({{"a.jpg", false, 1, ""}, {"b.jpg", false, 1, ""}});
    w.manager->setPackages({"com.example.app"});
    AndroidView page(*w.manager);
    ASSERT_EQ(page.presentation(), Presentation::noPhone);

    w.manager->setDevices({{"R58M", "device", "Pixel 7"}});
    ASSERT_EQ(page.presentation(), Presentation::ready);
    auto* files = childOf<AndroidFileBrowser>(&page, "fileBrowser");
    // childOf() does not end the test on null, so this stops it before the pointer is used.
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(shown(files, &page));
    EXPECT_EQ(files->model()->rowCount(), 2);
    page.setTab(1);
    auto* apps = childOf<AndroidAppList>(&page, "appList");
    ASSERT_NE(apps, nullptr);
    EXPECT_TRUE(shown(apps, &page));
    EXPECT_FALSE(shown(files, &page));
    EXPECT_EQ(apps->list()->model()->rowCount(), 1);
}

// The two confirmations: their words, and what closing them does to the view state.
TEST(AndroidView, Confirmations)
{
    AndroidWorld w;
    w.manager->setFiles({{"a.jpg", false, 1, ""}, {"b.jpg", false, 1, ""}});
    AndroidView page(*w.manager);
    // The page is put on screen here because this test works with real dialogs, which openDialog()
    // accepts only while visible.
    page.show();
    AndroidWorld::settle();

    // The title counts the files that will really go, not a name the folder no longer has.
    page.setSelection({"a.jpg", "gone.jpg"});
    // Returns while the box is still open, which is what allows the test to find it and click. A
    // call that waited for the answer would never come back here.
    page.confirmDelete();
    QMessageBox* box = openDialog(&page, "deleteDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "从手机上删除 1 项？");
    EXPECT_EQ(box->informativeText(), "手机上删除的文件不会进电脑的废纸篓，无法恢复。");
    ASSERT_NE(button(box, "取消"), nullptr);
    button(box, "取消")->click();
    AndroidWorld::settle();
    EXPECT_FALSE(page.confirmingDelete());
    // Cancelling leaves the selection as it was, the vanished name included, although the title
    // counted only one file.
    EXPECT_EQ(page.selection().size(), 2);

    page.confirmDelete();
    box = openDialog(&page, "deleteDialog");
    ASSERT_NE(box, nullptr);
    button(box, "删除")->click();
    AndroidWorld::settle();
    EXPECT_TRUE(page.selection().isEmpty());

    page.confirmUninstall("com.example.app");
    // The package name is held while the question is open and, as checked below, cleared after the
    // answer.
    EXPECT_EQ(page.uninstalling(), "com.example.app");
    box = openDialog(&page, "uninstallDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "卸载 com.example.app？");
    EXPECT_EQ(box->informativeText(), "会连同这个应用在手机上的数据一起删除。");
    ASSERT_NE(button(box, "卸载"), nullptr);
    button(box, "卸载")->click();
    AndroidWorld::settle();
    EXPECT_EQ(page.uninstalling(), std::nullopt);
    page.hide();
}

// Coming on screen starts discovery (tool found, USB watched); leaving stops it.
TEST(AndroidView, ShowingStartsAndHidingStopsDiscovery)
{
    AndroidWorld w;
    w.listing("");
    AndroidView page(*w.manager);
    // Building the page must not start discovery; only showing it does.
    EXPECT_FALSE(w.manager->watching());
    page.show();
    EXPECT_TRUE(w.manager->watching());
    // The test never sets the tool, so this path can only come from the search that show()
    // started.
    EXPECT_EQ(w.manager->adb(), w.adbPath());
    page.hide();
    EXPECT_FALSE(w.manager->watching());
    // A second round, to check that discovery can start again after it was stopped.
    page.show();
    EXPECT_TRUE(w.manager->watching());
    page.hide();
}

// The lower bound keeps a nearly empty table from passing unnoticed.
TEST(AndroidView, EnglishTable)
{
    EXPECT_GT(checkTranslationTable("android_en"), 40);
}
