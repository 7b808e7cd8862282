#include "SimilarPhotosView.h"
#include "AssetThumb.h"
#include "ByteCount.h"
#include "CleanListView.h"
#include "CleanPreferences.h"
#include "FakePhotoLibrary.h"
#include "Fixture.h"
#include "Localization.h"
#include "PageTestSupport.h"
#include "PhotoGroupList.h"
#include "PhotoLibrarySimilar.h"
#include "PhotoScenes.h"
#include "Prefs.h"
#include "ScanModel.h"
#include "SegmentedPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

using PageTestSupport::child;

namespace {

QDateTime day(int d)
{
    return QDateTime(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC).addDays(d);
}

// The page with its own model, settings and library search, as the router makes it.
struct SimilarPage {
    ScanModel model{true};
    Prefs prefs;
    PhotoLibrarySimilar lib;
    std::unique_ptr<SimilarPhotosView> view;

    SimilarPage() { open(); }
    void open()
    {
        view = std::make_unique<SimilarPhotosView>(model, prefs, lib);
        view->resize(1000, 700);
        view->show();
    }
    QWidget* library() const { return child<QWidget>(view.get(), "libraryPage"); }
    bool inLibraryMode() const
    {
        const QWidget* shown = child<QStackedWidget>(view.get(), "modes")->currentWidget();
        return shown && shown->objectName() == "libraryPage";
    }
    QComboBox* levelPicker() const { return library()->findChild<QComboBox*>("levelPicker"); }
    QPushButton* scanButton() const { return library()->findChild<QPushButton*>("scanButton"); }
    QPushButton* deleteButton() const { return child<QPushButton>(view.get(), "deleteButton"); }
    QString selectedText() const { return child<QLabel>(view.get(), "selectedCount")->text(); }
    bool overlayShown() const { return child<QLabel>(view.get(), "emptyOverlay")->isVisibleTo(view.get()); }
    void searchLibrary()
    {
        scanButton()->click();
        ASSERT_TRUE(waitFor([&] { return !lib.scanning(); }));
    }
};

void writeLibrary(FakePhotoLibrary& fake, int pairs)
{
    for (int i = 0; i < pairs; ++i) {
        const QImage img = PhotoScenes::scene(std::uint64_t(300 + i), QSize(240, 160));
        fake.add(img, day(2 * i));
        fake.add(img.scaled(360, 240), day(2 * i + 1));
    }
    fake.write();
}

} // namespace

TEST(SimilarPhotosView, FirstLaunchIsFolderModeAtVerySimilar)
{
    Fixture fx;
    CleanPreferences clean;
    SimilarPage page;
    EXPECT_FALSE(page.inLibraryMode());
    EXPECT_EQ(page.view->level(), 0.45);
    for (QComboBox* picker : page.view->findChildren<QComboBox*>("levelPicker"))
        EXPECT_EQ(picker->currentText(), L("非常相似"));
    EXPECT_EQ(page.view->folderList().findChild<QPushButton*>("actionButton")->text(), L("移到废纸篓"));
}

// The mode and the level outlive the page and the process.
TEST(SimilarPhotosView, ModeAndLevelAreKept)
{
    Fixture fx;
    CleanPreferences clean;
    {
        SimilarPage page;
        page.view->findChild<SegmentedPicker*>("modePicker")->choose(1);
        EXPECT_TRUE(page.inLibraryMode());
        QComboBox* level = page.levelPicker();
        level->setCurrentIndex(0);
        emit level->activated(0);
        EXPECT_EQ(page.view->level(), 0.3);
    }
    SimilarPage again;
    EXPECT_TRUE(again.inLibraryMode());
    EXPECT_EQ(again.view->level(), 0.3);
    EXPECT_EQ(again.levelPicker()->currentText(), L("几乎一样"));
}

// A stored threshold that is none of the three levels selects no choice but is
// still the one the search uses: at 0 even identical copies are not joined.
TEST(SimilarPhotosView, AStoredLevelOutsideTheChoicesIsStillUsed)
{
    Fixture fx;
    CleanPreferences clean;
    Defaults::standard().set("similarLevel", 0.5);
    {
        SimilarPage page;
        EXPECT_EQ(page.view->level(), 0.5);
        for (QComboBox* picker : page.view->findChildren<QComboBox*>("levelPicker"))
            EXPECT_EQ(picker->currentIndex(), -1);
    }
    Defaults::standard().set("similarLevel", "loose");
    EXPECT_EQ(SimilarPhotosView::storedLevel(), 0.45);

    FakePhotoLibrary fake;
    writeLibrary(fake, 1);
    Defaults::standard().set("similarMode", 1);
    Defaults::standard().set("similarLevel", 0.0);
    SimilarPage strict;
    strict.searchLibrary();
    EXPECT_TRUE(strict.lib.groups().isEmpty());
    Defaults::standard().set("similarLevel", 0.45);
    SimilarPage usual;
    usual.searchLibrary();
    EXPECT_EQ(usual.lib.groups().size(), 1);
}

TEST(SimilarPhotosView, LibraryModeButtonsAndTexts)
{
    Fixture fx;
    CleanPreferences clean;
    Defaults::standard().set("similarMode", 1);
    FakePhotoLibrary fake;
    fake.add(PhotoScenes::scene(1, QSize(200, 150)), day(1));
    fake.write();
    SimilarPage page;
    EXPECT_EQ(page.scanButton()->text(), L("开始扫描"));
    EXPECT_TRUE(page.overlayShown());
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    EXPECT_EQ(page.selectedText(), L("已选 {0} 张", 0));

    // During a search the button is off and the progress replaces the list.
    page.scanButton()->click();
    EXPECT_FALSE(page.scanButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !page.lib.scanning(); }));
    // A search that found nothing still offers to start one.
    EXPECT_TRUE(page.scanButton()->isEnabled());
    EXPECT_EQ(page.scanButton()->text(), L("开始扫描"));
    EXPECT_TRUE(page.overlayShown());

    // Access refused: the message under the controls.
    fake.setAuthorization(PhotoLibrary::AuthorizationStatus::denied);
    fake.write();
    page.searchLibrary();
    const QLabel* message = child<QLabel>(page.view.get(), "libraryMessage");
    EXPECT_TRUE(message->isVisibleTo(page.view.get()));
    EXPECT_EQ(message->text(), L("需要允许访问照片：系统设置 → 隐私与安全性 → 照片"));
}

// Tiles: the keeper's badge, the checkbox, the red border; the alert counts every
// ticked photo, the keeper included.
TEST(SimilarPhotosView, TilesAndTheDeletionAlert)
{
    Fixture fx;
    CleanPreferences clean;
    Defaults::standard().set("similarMode", 1);
    FakePhotoLibrary fake;
    writeLibrary(fake, 2);
    SimilarPage page;
    page.searchLibrary();
    EXPECT_EQ(page.scanButton()->text(), L("重新扫描"));
    EXPECT_FALSE(page.overlayShown());
    EXPECT_EQ(page.selectedText(), L("已选 {0} 张", 2));
    EXPECT_TRUE(page.deleteButton()->isEnabled());

    const QList<QLabel*> titles = page.view->findChildren<QLabel*>("groupTitle");
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), L("{0} 张相似", 2));
    const QList<QLabel*> badges = page.view->findChildren<QLabel*>("keepBadge");
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(badges[0]->text(), L("保留"));

    // Ticking a keeper: its border turns red and the alert counts it.
    QWidget* keeperTile = badges[0]->parentWidget();
    auto* check = keeperTile->findChild<QCheckBox*>("tileCheck");
    auto* thumb = keeperTile->findChild<AssetThumb*>();
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(thumb->marked());
    check->click();
    EXPECT_TRUE(thumb->marked());
    EXPECT_EQ(page.selectedText(), L("已选 {0} 张", 3));
    // Thumbnails arrive from the originals.
    EXPECT_TRUE(waitFor([&] { return thumb->hasImage(); }));

    page.deleteButton()->click();
    QMessageBox* alert = page.view->deletionAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), L("删除所选照片？"));
    EXPECT_EQ(
        page.view->deletionMessage(),
        L("{0} 张照片会移到“最近删除”，30 天内可以在照片 App 里恢复。开启了 iCloud 照片时，其他设备上也会一起删除。",
          3));
    alert->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(page.lib.selected().size(), 3);

    page.deleteButton()->click();
    page.view->deletionAlert()->findChild<QPushButton*>("confirmButton")->click();
    ASSERT_TRUE(waitFor([&] { return page.lib.message().has_value(); }));
    EXPECT_EQ(*page.lib.message(), L("已移到“最近删除”，30 天内可在照片 App 里恢复"));
    EXPECT_TRUE(page.lib.groups().isEmpty());
    EXPECT_EQ(page.selectedText(), L("已选 {0} 张", 0));
    EXPECT_FALSE(page.deleteButton()->isEnabled());
}

// Sections are built as they come into view, not all at once.
TEST(SimilarPhotosView, GroupsAreBuiltAsTheyScrollIntoView)
{
    Fixture fx;
    CleanPreferences clean;
    Defaults::standard().set("similarMode", 1);
    FakePhotoLibrary fake;
    writeLibrary(fake, 12);
    SimilarPage page;
    page.searchLibrary();
    auto* list = page.view->findChild<PhotoGroupList*>("groupList");
    ASSERT_EQ(page.lib.groups().size(), 12);
    const int first = list->builtSections();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 12);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_GT(list->builtSections(), first);
}

TEST(SimilarPhotosView, AFolderGroupIsTitledAfterThePicturesLeftInIt)
{
    Fixture fx;
    CleanPreferences clean;
    SimilarPage page;
    QByteArray bytes = PhotoScenes::jpeg(PhotoScenes::scene(9, QSize(640, 427)), 90);
    bytes.append(QByteArray(60000, '\0'));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Fixture::write(fx.inHome("Pictures/") + name, bytes);
    page.prefs.setPhotoRoots({fx.inHome("Pictures")});
    page.view->folderList().findChild<QPushButton*>("scanButton")->click();
    ASSERT_TRUE(waitFor([&] { return page.model.scanned() && !page.model.scanning(); }));
    ASSERT_EQ(page.model.groups().size(), 1);
    ASSERT_TRUE(page.model.groups()[0].name.startsWith(L("#{0} · {1} 张", 1, Count(3))));

    QString copy;
    for (const CleanItem& item : page.model.items())
        if (item.preselected)
            copy = item.url;
    page.model.setSelected({copy});
    page.model.trashSelected();
    ASSERT_TRUE(waitFor([&] { return !page.model.working(); }));
    ASSERT_EQ(page.model.groups().size(), 1);
    EXPECT_EQ(page.model.groups()[0].name, L("#{0} · {1} 张 · 可释放 {2}", 1, Count(2), ByteCount::file(bytes.size())));
}
