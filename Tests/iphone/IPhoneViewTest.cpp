/*
 * Tests the iPhone page the way a user meets it: a test fills a simulated device store, opens the
 * page over that world's manager, presses widgets found by object name, and reads back texts and
 * visibility. Changes to the store reach the page after sync(), and work started by a press is
 * finished with settle(), so one of these usually stands between an action and its expectation.
 * Several pages can share one manager, which also holds the status message they display. The
 * registered sharing service and the folder listing test live outside the world, so tests that set
 * them put them back to null.
 */
#include "IPhoneView.h"
#include "Card.h"
#include "FS.h"
#include "IPhoneBackupsCard.h"
#include "IPhoneDeviceCard.h"
#include "IPhonePhotoGrid.h"
#include "IPhonePhotoModel.h"
#include "IPhoneWallpaperCard.h"
#include "IPhoneWorld.h"
#include "SharingServices.h"
#include "SymbolLabel.h"
#include "TranslationTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Looks through all descendants for one of type T with this object name. A missing widget is
// reported under its name, but the test goes on and null is returned: the ASSERT macros need a
// void function, so they cannot be used here. Callers that dereference the result rely on the
// widget being there.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Asks whether the widget would be visible if the page were, so hidden parents between the two
// count but the page's own state does not. Null also gives false, which is why the callers fetch
// the widget through child(), where absence is a failure of its own.
bool shown(QWidget* w, QWidget* page)
{
    return w && w->isVisibleTo(page);
}

// A closed box can stay a child of the page for a while, so hidden ones are passed over. This
// matters where a test opens the same named dialog twice. Null means that none is open.
QMessageBox* openDialog(QWidget* page, const char* name)
{
    for (QMessageBox* box : page->findChildren<QMessageBox*>(QString::fromLatin1(name))) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// The text must match the button's label exactly, and the box must not be null. It returns
// straight after the click, since that click may close the box and run the page's handlers.
void press(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// A page over the world's manager, on screen.
struct IPhonePageFixture {
    // Held by reference, so the world has to be declared before the fixture and outlive it.
    IPhoneWorld& world;
    IPhoneView view;

    explicit IPhonePageFixture(IPhoneWorld& w, DesktopWallpapers source = {})
        : world(w)
        , view(*w.manager, std::move(source))
    {
        view.resize(900, 700);
        // Showing the page sets the manager running and hiding it stops it, as the first test
        // checks. The sync comes after, so that devices put in the store beforehand are on the
        // page when the constructor returns.
        view.show();
        w.sync();
    }

    // The status line on screen: the device card's, or the page's without a device.
    QString status() const
    {
        QStringList shown;
        for (auto* message : view.findChildren<SymbolLabel*>("statusMessage")) {
            if (message->isVisibleTo(&view))
                shown.append(message->text());
        }
        // Two visible status lines would say the same thing twice, so more than one is a failure.
        // With none, value(0) yields an empty string instead of reading past the end.
        EXPECT_LE(shown.size(), 1);
        return shown.value(0);
    }
    // An absent label, a hidden one and one without text all read as an empty string, so expecting
    // "" means that the user sees nothing there.
    QString label(const char* name) const
    {
        auto* l = view.findChild<QLabel*>(QString::fromLatin1(name));
        return l && l->isVisibleTo(&view) ? l->text() : QString();
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(const_cast<IPhoneView*>(&view), name); }
    IPhonePhotoModel* tiles() const { return view.findChild<IPhonePhotoGrid*>()->model(); }
};

// Records what AirDrop was asked to send.
class RecordingAirDrop : public SharingService {
public:
    // One entry per request, holding the paths sent together: three files in one request give one
    // entry of three, not three entries.
    QList<QStringList> sent;
    bool canPerform(const QStringList&) const override { return true; }
    void perform(const QStringList& paths) override { sent.append(paths); }
};

} // namespace

TEST(IPhoneView, NoDeviceShowsTheConnectCardAndTheTwoOtherCards)
{
    IPhoneWorld w;
    IPhonePageFixture p(w);
    EXPECT_TRUE(w.manager->running());
    EXPECT_TRUE(shown(child<Card>(&p.view, "connectCard"), &p.view));
    EXPECT_FALSE(shown(child<Card>(&p.view, "deviceCard"), &p.view));
    EXPECT_FALSE(shown(child<Card>(&p.view, "photosCard"), &p.view));
    EXPECT_FALSE(shown(child<QWidget>(&p.view, "unlockHint"), &p.view));
    EXPECT_TRUE(shown(child<Card>(&p.view, "wallpaperCard"), &p.view));
    EXPECT_TRUE(shown(child<Card>(&p.view, "backupsCard"), &p.view));

    // A device folder added to the store shows up.
    w.store.add("a", phone("iPhone 15"));
    w.sync();
    EXPECT_FALSE(shown(child<Card>(&p.view, "connectCard"), &p.view));
    EXPECT_EQ(child<Card>(&p.view, "deviceCard")->title(), "iPhone 15");
    EXPECT_EQ(child<Card>(&p.view, "photosCard")->title(), "照片和视频（0）");

    // The manager works only while the page is on screen.
    p.view.hide();
    EXPECT_FALSE(w.manager->running());
}

TEST(IPhoneView, DeviceCardHintOrFigures)
{
    // The first three fields after the name are what the device tool answers; the last four are
    // the texts expected on the card, where an empty one means that nothing is shown.
    struct Row {
        const char* what;
        bool tool;
        QByteArray battery, disk;
        QString hint, system, batteryText, storage;
    };
    // Sizes use decimal units: 128000000000 bytes divided by 1000000000 reads as 128 GB. Values
    // must match strictly, so "true " with a trailing space does not count as charging and leaves
    // plain "80%", and "64000000000 " is no integer and drops the storage text. A bad disk figure
    // does not take the system version with it.
    const QList<Row> rows = {
        {"no tool", false, "", "",
         "想看电量、存储和系统版本：在终端运行 sudo apt install libimobiledevice-utils 安装开源工具后重新打开本页。",
         "", "", ""},
        {"tool without figures", true, "", "", "正在读取设备信息…（需要 iPhone 已解锁并信任这台电脑）", "", "", ""},
        {"charging", true, "BatteryCurrentCapacity: 80\nBatteryIsCharging: true\n",
         "TotalDiskCapacity: 128000000000\nAmountDataAvailable: 64000000000\n", "", "iOS 17.4", "80% · 充电中",
         "可用 64 GB / 共 128 GB"},
        {"not charging", true, "BatteryCurrentCapacity: 80\nBatteryIsCharging: false\n", "", "", "iOS 17.4", "80%", ""},
        {"flag with a space", true, "BatteryCurrentCapacity: 80\nBatteryIsCharging: true \n", "", "", "iOS 17.4", "80%",
         ""},
        {"free space missing", true, "", "TotalDiskCapacity: 128000000000\n", "", "iOS 17.4", "", ""},
        {"free space not an integer", true, "", "TotalDiskCapacity: 128000000000\nAmountDataAvailable: 64000000000 \n",
         "", "iOS 17.4", "", ""},
        // Counts no device has: the card leaves storage out rather than compute with them.
        {"out of range", true, "", "TotalDiskCapacity: 9223372036854775807\nAmountDataAvailable: -1\n", "", "iOS 17.4",
         "", ""},
        {"free beyond the total", true, "", "TotalDiskCapacity: 100\nAmountDataAvailable: 200\n", "", "iOS 17.4", "",
         ""},
        {"no capacity", true, "", "TotalDiskCapacity: 0\nAmountDataAvailable: 0\n", "", "iOS 17.4", "", ""},
    };
    // A fresh world for each row keeps one row's tool and answers from reaching the next. The
    // answers are set before the page is built, because building it already syncs.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IPhoneWorld w;
        w.store.add("a", phone("iPhone 15"));
        if (row.tool) {
            w.store.installInfoTool();
            // The version is left out when battery and disk are both empty, so that row has a tool
            // that answers nothing at all and gets the reading hint.
            w.store.info("a", "", row.battery.isEmpty() && row.disk.isEmpty() ? "" : "ProductVersion: 17.4\n");
            w.store.info("a", "com.apple.mobile.battery", row.battery);
            w.store.info("a", "com.apple.disk_usage", row.disk);
        }
        IPhonePageFixture p(w);
        EXPECT_EQ(p.label("infoHint"), row.hint);
        EXPECT_EQ(p.label("systemValue"), row.system);
        EXPECT_EQ(p.label("batteryValue"), row.batteryText);
        EXPECT_EQ(p.label("storageText"), row.storage);
    }
}

TEST(IPhoneView, PickerOnlyWithTwoDevicesAndNamelessShownAsIPhone)
{
    IPhoneWorld w;
    // There is no "name" key, so the title has to come from a fallback.
    w.store.add("a", QJsonObject{{"kind", "iPhone"}});
    IPhonePageFixture p(w);
    auto* picker = child<QComboBox>(&p.view, "devicePicker");
    EXPECT_FALSE(shown(picker, &p.view));
    EXPECT_EQ(child<Card>(&p.view, "deviceCard")->title(), "iPhone");

    w.store.add("b", phone("iPad", "iPad"));
    w.store.stub("b", "IMG_0001.JPG");
    w.sync();
    ASSERT_TRUE(shown(picker, &p.view));
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "iPhone");
    EXPECT_EQ(picker->currentIndex(), 0);
    // Emitting the signal does not move the combo box by itself. The index expected below is
    // therefore 1 only if the page sets it after the manager has switched devices.
    picker->activated(1);
    w.settle();
    EXPECT_EQ(w.currentName(), "iPad");
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(child<Card>(&p.view, "photosCard")->title(), "照片和视频（1）");
}

TEST(IPhoneView, AtMost600TilesButSelectAllTakesEveryPhoto)
{
    IPhoneWorld w;
    w.store.add("a", phone("Work/Phone"));
    // Numbers are padded to four digits, so 7 gives IMG_0007.JPG, and the contents differ from
    // photo to photo.
    for (int i = 0; i < 650; ++i)
        w.store.stub("a", QString("IMG_%1.JPG").arg(i, 4, 10, QChar('0')), QByteArray::number(i));
    IPhonePageFixture p(w);
    ASSERT_EQ(w.manager->photos().size(), 650);
    EXPECT_EQ(p.tiles()->rowCount(), 600);
    EXPECT_EQ(p.label("moreNote"), "只显示最新的 600 个；“导入全部新照片”会导入全部 650 个。");
    EXPECT_EQ(p.label("footnote"), "导入到“图片 › iPhone 照片 › Work/Phone”，保留原始格式。");

    QPushButton* all = p.button("selectAll");
    EXPECT_EQ(all->text(), "全选");
    // The selection covers the manager's 650 photos, including the 50 that have no tile. The same
    // button then clears it.
    all->click();
    EXPECT_EQ(p.view.selection().size(), 650);
    EXPECT_EQ(all->text(), "全不选");
    EXPECT_EQ(p.button("importSelected")->text(), "导入选中（650）");
    all->click();
    EXPECT_TRUE(p.view.selection().isEmpty());
}

TEST(IPhoneView, BodyStates)
{
    {
        SCOPED_TRACE("catalogue still loading");
        IPhoneWorld w;
        w.store.add("a", QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"catalog", QJsonArray{37}}});
        IPhonePageFixture p(w);
        EXPECT_TRUE(shown(child<QWidget>(&p.view, "loadingRow"), &p.view));
        EXPECT_FALSE(p.button("selectAll")->isEnabled());
        EXPECT_FALSE(p.button("importAll")->isEnabled());
    }
    {
        SCOPED_TRACE("no photos");
        IPhoneWorld w;
        w.store.add("a", phone("iPhone 15"));
        IPhonePageFixture p(w);
        EXPECT_FALSE(shown(child<QWidget>(&p.view, "loadingRow"), &p.view));
        EXPECT_EQ(p.label("emptyText"), "iPhone 里没有照片");
    }
    {
        SCOPED_TRACE("everything imported");
        IPhoneWorld w;
        w.store.add("a", phone("iPhone 15"));
        w.store.stub("a", "IMG_0001.JPG", "one");
        // Same name and same contents as the photo on the device, in the folder named after it, so
        // the photo counts as imported already.
        Fixture::write(w.fixture.inHome("Pictures/iPhone 照片/iPhone 15/IMG_0001.JPG"), "one");
        IPhonePageFixture p(w);
        EXPECT_EQ(p.label("emptyText"), "全部都导入过了");
        EXPECT_FALSE(p.button("selectAll")->isEnabled());
        // Importing stays possible with nothing new left; the press then answers with a message
        // instead of doing nothing.
        ASSERT_TRUE(p.button("importAll")->isEnabled());
        p.button("importAll")->click();
        w.settle();
        EXPECT_EQ(p.status(), "选中的都已经导入过了");

        // All photos shown again, the imported one with them.
        child<QCheckBox>(&p.view, "onlyNew")->setChecked(false);
        EXPECT_EQ(p.tiles()->rowCount(), 1);
    }
}

TEST(IPhoneView, RestrictedShowsTheUnlockHintInsteadOfPhotos)
{
    IPhoneWorld w;
    w.store.add("a", QJsonObject{{"name", "iPhone 15"}, {"kind", "iPhone"}, {"restricted", true}});
    IPhonePageFixture p(w);
    EXPECT_TRUE(shown(child<QWidget>(&p.view, "unlockHint"), &p.view));
    EXPECT_FALSE(shown(child<Card>(&p.view, "photosCard"), &p.view));
    // Replaces the device's state with one that lacks the restricted flag, as when the phone is
    // unlocked.
    w.store.setState("a", phone("iPhone 15"));
    w.sync();
    EXPECT_FALSE(shown(child<QWidget>(&p.view, "unlockHint"), &p.view));
    EXPECT_TRUE(shown(child<Card>(&p.view, "photosCard"), &p.view));
}

TEST(IPhoneView, TicksImportAndDeleteWhatIsReallyThere)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.stub("a", "IMG_0001.JPG", "one");
    w.store.stub("a", "IMG_0002.JPG", "two");
    w.store.stub("a", "IMG_0003.JPG", "three");
    IPhonePageFixture p(w);
    auto* grid = p.view.findChild<PhotoTileView*>("photoTiles");
    ASSERT_EQ(p.tiles()->rowCount(), 3);
    // A click toggles a tile: the second one is clicked twice and ends unticked, so four clicks
    // leave two ticks, on the first and third.
    grid->clicked(p.tiles()->index(0));
    grid->clicked(p.tiles()->index(1));
    grid->clicked(p.tiles()->index(1));
    grid->clicked(p.tiles()->index(2));
    EXPECT_EQ(p.view.selection().size(), 2);
    EXPECT_TRUE(p.tiles()->index(0).data(IPhonePhotoModel::PickedRole).toBool());
    EXPECT_FALSE(p.tiles()->index(1).data(IPhonePhotoModel::PickedRole).toBool());

    // One of the two ticked photos leaves the device before the deletion is confirmed.
    QFile::remove(w.store.device("a") + "/" + p.tiles()->photo(0).name());
    // The name was taken from the model, so the test does not depend on the order of the tiles. Of
    // the two ticked photos one is now gone, which is why the dialog speaks of 1 and not 2.
    w.sync();
    ASSERT_EQ(w.manager->photos().size(), 2);
    p.button("deletePhotos")->click();
    QMessageBox* box = openDialog(&p.view, "deleteDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "从 iPhone 删除 1 项？");
    // Its explanation reads in lines, not in a column a few characters wide.
    EXPECT_GE(box->width(), 380);
    press(box, "删除");
    // The ticks go as soon as the deletion is confirmed, before it has finished. Afterwards one
    // photo is left, the one that was never ticked at the end.
    EXPECT_TRUE(p.view.selection().isEmpty());
    w.settle();
    EXPECT_EQ(w.manager->photos().size(), 1);
    EXPECT_EQ(p.status(), "已从 iPhone 删除，可在 iPhone 的“最近删除”里找回");
}

// Both devices hold a photo of the same name, so a tick remembered by name alone would carry over
// to the second device.
TEST(IPhoneView, TicksBelongToTheDeviceTheyWereMadeOn)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    w.store.stub("a", "IMG_0001.JPG");
    w.store.add("b", phone("iPad", "iPad"));
    w.store.stub("b", "IMG_0001.JPG");
    IPhonePageFixture p(w);
    p.button("selectAll")->click();
    ASSERT_EQ(p.view.selection().size(), 1);
    child<QComboBox>(&p.view, "devicePicker")->activated(1);
    w.settle();
    EXPECT_TRUE(p.view.selection().isEmpty());
    EXPECT_FALSE(p.button("deletePhotos")->isEnabled());
}

TEST(IPhoneView, BackupsCardStatesAndConfirmation)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    IPhonePageFixture p(w);
    EXPECT_TRUE(shown(child<QLabel>(&p.view, "noBackups"), &p.view));
    EXPECT_FALSE(shown(child<QWidget>(&p.view, "backupsLocked"), &p.view));
    // "None" speaks of the one folder read, which the card names.
    EXPECT_TRUE(shown(child<QLabel>(&p.view, "backupsFolder"), &p.view));
    EXPECT_EQ(child<QLabel>(&p.view, "backupsFolder")->text(),
              "只列出这个文件夹里的备份：~/Library/Application Support/MobileSync/Backup");

    const QString dir = IPhoneManager::backupDir();
    Fixture::writePlist(dir + "/one/Info.plist",
                        QVariantMap{{"Device Name", "Alice's iPhone"}, {"Product Type", "iPhone16,1"}});
    // The backup was written behind the page's back, and refreshing makes the card read the folder
    // again.
    child<QPushButton>(&p.view, "refreshBackups")->click();
    w.settle();
    EXPECT_FALSE(shown(child<QLabel>(&p.view, "noBackups"), &p.view));
    EXPECT_EQ(p.label("backupDevice"), "Alice's iPhone");
    EXPECT_TRUE(p.label("backupDetail").startsWith("iPhone16,1 · 备份于 "));
    EXPECT_TRUE(shown(child<QLabel>(&p.view, "backupsCaption"), &p.view));

    // Cancelled: nothing moves.
    p.button("deleteBackup")->click();
    QMessageBox* box = openDialog(&p.view, "backupDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "删除这个备份？");
    EXPECT_GE(box->width(), 380);
    press(box, "取消");
    EXPECT_FALSE(p.view.backupToConfirm());
    // Settling first gives a move started by mistake the time to happen, so that the folder's
    // existence means something.
    w.settle();
    EXPECT_TRUE(QFileInfo::exists(dir + "/one"));

    p.button("deleteBackup")->click();
    press(openDialog(&p.view, "backupDialog"), "移到废纸篓");
    w.settle();
    EXPECT_FALSE(QFileInfo::exists(dir + "/one"));
    EXPECT_TRUE(p.status().startsWith("已把 Alice's iPhone 的备份移到废纸篓"));
    EXPECT_TRUE(shown(child<QLabel>(&p.view, "noBackups"), &p.view));

    // Makes just the backup folder unlistable. The card must then say it is locked, not that there
    // are no backups. The test is removed once the refresh has settled.
    FS::setListableTest([dir](const QString& path) { return path != dir; });
    child<QPushButton>(&p.view, "refreshBackups")->click();
    w.settle();
    FS::setListableTest(nullptr);
    EXPECT_TRUE(shown(child<QWidget>(&p.view, "backupsLocked"), &p.view));
    EXPECT_FALSE(shown(child<QLabel>(&p.view, "noBackups"), &p.view));
}

TEST(IPhoneView, EveryWayToAirDropSaysWhyItCannotHere)
{
    IPhoneWorld w;
    w.store.add("a", phone("iPhone 15"));
    const QString picture = w.fixture.inHome("Pictures/desktop.jpg");
    DesktopWallpapers source;
    source.current = [picture] { return std::optional<QString>(picture); };
    // Answers at once, within the call; the later page uses a source that holds its answers back.
    source.todayBing = [picture](DesktopWallpapers::Done done) { done(picture); };
    const QString message = "这台电脑不能使用隔空投送。";
    {
        // No way to send is offered up front: each says why, and the card says it once.
        IPhonePageFixture p(w, source);
        for (const char* name : {"chooseImages", "desktopPicture", "dailyPicture"}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(p.button(name)->isEnabled());
            EXPECT_EQ(p.button(name)->toolTip(), message);
        }
        EXPECT_TRUE(shown(child<QLabel>(&p.view, "airdropUnavailable"), &p.view));
        EXPECT_EQ(child<QLabel>(&p.view, "airdropUnavailable")->text(), message);
        // A send that comes another way still says so.
        IPhoneView::airdrop(*w.manager, {picture});
        EXPECT_EQ(p.status(), message);
    }

    // Where a service is registered, all chosen files go to it in one request.
    auto airdrop = std::make_shared<RecordingAirDrop>();
    SharingServices::install(SharingServices::airDrop, airdrop);
    IPhonePageFixture p(w, source);
    // Uses findChild directly, because child() would report the expected absence as a failure.
    EXPECT_EQ(p.view.findChild<QLabel*>("airdropUnavailable"), nullptr);
    // The manager outlives the first page and still holds its message. Clearing it lets the empty
    // status further down show that these sends left none.
    w.manager->setMessage(std::nullopt);
    p.button("chooseImages")->click();
    QFileDialog* dialog = p.view.findChild<IPhoneWallpaperCard*>()->picker();
    ASSERT_NE(dialog, nullptr);
    emit dialog->filesSelected({"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
    // Closing the dialog after the choice must not send anything more.
    dialog->reject();
    p.button("desktopPicture")->click();
    // Two quick presses for the daily picture wait apart, and each sends once its
    // picture is there, even after the page has gone.
    QList<DesktopWallpapers::Done> waiting;
    auto later = std::make_unique<IPhonePageFixture>(
        w, DesktopWallpapers{nullptr, [&waiting](DesktopWallpapers::Done done) { waiting.append(done); }});
    later->button("dailyPicture")->click();
    later->button("dailyPicture")->click();
    // The page is destroyed while both requests wait, so their callbacks must not depend on it.
    later.reset();
    ASSERT_EQ(waiting.size(), 2);
    // Answered in reverse order: the second press is sent first, which shows that each callback
    // carries its own request.
    waiting[1]("/p/second.jpg");
    waiting[0]("/p/first.jpg");
    SharingServices::install(SharingServices::airDrop, nullptr);
    EXPECT_EQ(
        airdrop->sent,
        (QList<QStringList>{{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}, {picture}, {"/p/second.jpg"}, {"/p/first.jpg"}}));
    EXPECT_EQ(p.status(), QString());

    // Without a picture, the press still says how it went.
    SharingServices::install(SharingServices::airDrop, airdrop);
    w.manager->setMessage(std::nullopt);
    IPhonePageFixture bare(w, DesktopWallpapers::none());
    bare.button("desktopPicture")->click();
    EXPECT_EQ(bare.status(), "没有找到这台电脑的桌面壁纸。");
    bare.button("dailyPicture")->click();
    EXPECT_EQ(bare.status(), "没有取到今日必应壁纸，请检查网络后再试。");
    SharingServices::install(SharingServices::airDrop, nullptr);
}

// Without a device there is no device card, and so none of its status line: what
// the user started on the page still shows how it went.
TEST(IPhoneView, ResultsShowWithoutADevice)
{
    IPhoneWorld w;
    IPhonePageFixture p(w, DesktopWallpapers::none());
    ASSERT_TRUE(w.manager->cameras().isEmpty());
    QWidget* status = child<QWidget>(&p.view, "pageStatus");
    EXPECT_FALSE(shown(status, &p.view));
    // The message goes through the manager, not to a particular page, so it is still there to move
    // to the device card once a device appears.
    IPhoneView::airdrop(*w.manager, {"/p/1.jpg"});
    EXPECT_TRUE(shown(status, &p.view));
    EXPECT_EQ(p.status(), "这台电脑不能使用隔空投送。");

    // With a device the device card's line says it, once.
    w.store.add("a", phone("iPhone 15"));
    w.sync();
    EXPECT_FALSE(shown(status, &p.view));
    EXPECT_EQ(p.status(), "这台电脑不能使用隔空投送。");
}

// Names from a device are shown on one line with their controls visible.
TEST(IPhoneView, DeviceNamesShowTheirControls)
{
    IPhoneWorld w;
    // Holds a line break, an escape character and a right-to-left override. Each has to appear as
    // visible text, the line break for instance as a backslash followed by n, so that a name
    // cannot break or reorder the line.
    w.store.add("a", phone("iPhone\n\x1b[2J\u202Eevil"));
    // The picker appears with two devices, so a second one is needed to check its entries too.
    w.store.add("b", phone("iPhone 15"));
    IPhonePageFixture p(w);
    EXPECT_EQ(child<Card>(&p.view, "deviceCard")->title(), "iPhone\\n\\x1B[2J\\u202Eevil");
    auto* picker = child<QComboBox>(&p.view, "devicePicker");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), "iPhone\\n\\x1B[2J\\u202Eevil");
}

TEST(IPhoneView, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    // The lower bound keeps a table that yields nothing, or very little, from passing.
    EXPECT_GT(checkTranslationTable("iphone_en"), 40);
}
