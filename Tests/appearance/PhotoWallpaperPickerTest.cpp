/*
 * Drives the photo picker and the WallpaperManager behind it against a fake photo library and a
 * fake desktop. The fixture writes a library with known dates, albums and favourites; the tests
 * then show a picker, wait for its loaded signal and compare what it lists. A click on a cell goes
 * on to the manager, which exports the photo into its folder and sets it as the desktop picture.
 * Loading and exporting may finish later, so results are waited for.
 */
#include "PhotoWallpaperPicker.h"

#include "CleanPreferences.h"
#include "FakeDesktopPicture.h"
#include "FakePhotoLibrary.h"
#include "Fixture.h"
#include "PreferenceDomain.h"
#include "SettingsPanes.h"
#include "WallpaperManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QImage picture(int i)
{
    QImage image(12, 8, QImage::Format_RGB32);
    // 7 and 360 share no factor, so the hues differ for every i from 0 to 359 and no two pictures
    // of the fixture look alike.
    image.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
    return image;
}

// Members are built in this order and destroyed in reverse, so the clean preferences and the fakes
// are in place before manager exists and outlive it.
struct PickerTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
    FakePhotoLibrary library;
    WallpaperManager manager{[] {
        WallpaperManager::Environment env;
        env.screenCount = [] { return 1; };
        env.versionDelayMs = 10;
        return env;
    }()};
    QString newest, favourite, cloud;
    const QDateTime start{QDate(2026, 1, 1), QTime(8, 0), Qt::UTC};

    PickerTest()
    {
        library.addAlbum(QStringLiteral("TRIP/L0/040"), QStringLiteral("旅行"));
        library.addAlbum(QStringLiteral("EMPTY/L0/040"), QStringLiteral("空相册"));
        // These 125 images and the three below make 128, more than the picker lists. Favourites
        // are i = 0, 10, up to 120, which is 13, and one more below gives 14; TRIP gets the first
        // three.
        for (int i = 0; i < 125; ++i) {
            FakePhotoLibrary::Options o;
            if (i % 10 == 0)
                o.favourite();
            if (i < 3)
                o.inAlbums({QStringLiteral("TRIP/L0/040")});
            library.add(picture(i), start.addDays(i), o);
        }
        favourite = library.add(picture(200), start.addDays(300), FakePhotoLibrary::Options().favourite());
        cloud = library.add(picture(201), start.addDays(301), FakePhotoLibrary::Options().onlyInCloud());
        newest = library.add(picture(202), start.addDays(302));
        // The video is newer than every image, so listing it would show up as a wrong first asset.
        library.add(picture(203), start.addDays(400), FakePhotoLibrary::Options().type(PhotoLibrary::MediaType::video));
        library.write();
    }
    // Runs `act` and waits for the load it starts to finish.
    static bool loads(PhotoWallpaperPicker& picker, const std::function<void()>& act)
    {
        // The spy exists before act runs, so a load that ends inside act is counted too.
        QSignalSpy loaded(&picker, &PhotoWallpaperPicker::loaded);
        act();
        return waitFor([&] { return !loaded.isEmpty(); });
    }
    std::unique_ptr<PhotoWallpaperPicker> show()
    {
        auto picker = std::make_unique<PhotoWallpaperPicker>(manager);
        EXPECT_TRUE(loads(*picker, [&] {
            picker->resize(800, 600);
            picker->show();
        }));
        return picker;
    }
    void choose(PhotoWallpaperPicker& picker, const QString& source)
    {
        auto* box = picker.findChild<QComboBox*>(QStringLiteral("photoSource"));
        const int index = box->findData(source);
        ASSERT_GE(index, 0) << source.toStdString();
        EXPECT_TRUE(loads(picker, [&] {
            box->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so it is sent by hand.
            emit box->activated(index);
        }));
    }
};

} // namespace

TEST_F(PickerTest, SourcesShowTheNewestHundredAndTwentyImages)
{
    auto picker = show();
    ASSERT_EQ(picker->assets().size(), PhotoWallpaperPicker::limit);
    EXPECT_EQ(picker->assets().first().localIdentifier, newest);
    auto* box = picker->findChild<QComboBox*>(QStringLiteral("photoSource"));
    EXPECT_GE(box->findData(QStringLiteral("TRIP/L0/040")), 0);
    EXPECT_EQ(box->findData(QStringLiteral("EMPTY/L0/040")), -1) << "an empty album is no source";
    // The cells may appear later than the loaded signal, so they get a wait of their own.
    ASSERT_TRUE(waitFor([&] {
        const auto cells = picker->findChild<QWidget*>(QStringLiteral("photoGrid"))->findChildren<QAbstractButton*>();
        return cells.size() == PhotoWallpaperPicker::limit && cells.first()->isVisible();
    }));

    choose(*picker, QStringLiteral("favorites"));
    ASSERT_EQ(picker->assets().size(), 14);
    EXPECT_EQ(picker->assets().first().localIdentifier, favourite);
    choose(*picker, QStringLiteral("TRIP/L0/040"));
    EXPECT_EQ(picker->assets().size(), 3);

    // The album goes away in the library: the pictures shown stay.
    QFile::remove(PhotoLibrary::indexPath());
    FakePhotoLibrary other;
    other.add(picture(1), start);
    other.write();
    ASSERT_TRUE(loads(*picker, [&] { picker->load(); }));
    EXPECT_EQ(picker->assets().size(), 3);
}

TEST_F(PickerTest, ClickingAPhotoExportsAndSetsIt)
{
    auto picker = show();
    const auto cells = picker->findChild<QWidget*>(QStringLiteral("photoGrid"))->findChildren<QAbstractButton*>();
    cells.first()->click();
    // Nothing has waited since the click, so click() itself must have marked the manager busy and
    // disabled the cell.
    EXPECT_TRUE(manager.busy());
    EXPECT_FALSE(cells.first()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return manager.message().has_value(); }));
    // Only the part of the identifier before the first slash enters the file name: ABC/L0/001
    // gives Photos-ABC.
    const QString file =
        WallpaperManager::dir() + QStringLiteral("/Photos-") + newest.section(u'/', 0, 0) + QStringLiteral(".jpg");
    EXPECT_EQ(manager.message()->text, QStringLiteral("壁纸已更换"));
    EXPECT_EQ(desktop.picture(), file);
    EXPECT_TRUE(cells.first()->isEnabled());

    // The same photo again replaces the same file.
    QFile::resize(file, 1);
    cells.first()->click();
    ASSERT_TRUE(waitFor([&] { return desktop.writes().size() == 2 && QFileInfo(file).size() > 1; }));
    settle();
    EXPECT_EQ(QDir(WallpaperManager::dir()).entryList(QDir::Files).size(), 1);

    const PhotoLibrary::Asset* onlyInCloud = nullptr;
    for (const auto& a : picker->assets())
        if (a.localIdentifier == cloud)
            onlyInCloud = &a;
    ASSERT_TRUE(onlyInCloud);
    manager.setPhoto(*onlyInCloud, WallpaperTarget::desktop);
    // The message of the earlier success may still be set, so the end is read from busy() instead.
    ASSERT_TRUE(waitFor([&] { return !manager.busy(); }));
    EXPECT_EQ(manager.message(),
              (WallpaperManager::Message{false, QStringLiteral("读取照片失败（iCloud 照片可能还没下载）")}));
}

TEST(PhotoFileName, TypeAndIdentifier)
{
    const QList<std::tuple<QString, QString, QString>> cases = {
        {QStringLiteral("ABC/L0/001"), QStringLiteral("image/png"), QStringLiteral("Photos-ABC.png")},
        {QStringLiteral("ABC/L0/001"), QStringLiteral("image/jpeg"), QStringLiteral("Photos-ABC.jpg")},
        {QStringLiteral("ABC/L0/001"), QString(), QStringLiteral("Photos-ABC.jpg")},
        {QStringLiteral("ABC"), QStringLiteral("application/x-nonsense"), QStringLiteral("Photos-ABC.jpg")},
    };
    for (const auto& [id, type, name] : cases)
        EXPECT_EQ(WallpaperManager::photoFileName(id, type), name) << type.toStdString();
    // An empty or .. first part cannot name a file, so 36 hex digits and hyphens, the length of a
    // UUID, take its place.
    for (const QString& id : {QStringLiteral("/L0/001"), QStringLiteral("../L0"), QStringLiteral("..")})
        EXPECT_TRUE(WallpaperManager::photoFileName(id, {}).contains(
            QRegularExpression(QStringLiteral("^Photos-[0-9a-f-]{36}\\.jpg$"))))
            << id.toStdString();
}

TEST_F(PickerTest, AccessFaces)
{
    library.setAuthorization(PhotoLibrary::AuthorizationStatus::denied);
    library.write();
    SettingsPanes::clear();
    // Shown directly, since the fixture's show() insists on a loaded signal and this case is about
    // the panel shown instead of photos.
    PhotoWallpaperPicker denied(manager);
    denied.show();
    EXPECT_TRUE(denied.findChild<QWidget*>(QStringLiteral("photosDenied"))->isVisible());
    denied.findChild<QWidget*>(QStringLiteral("photosDenied"))->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(SettingsPanes::opened(),
              QStringList{QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Photos")});

    // No stored status stands for a user who has not been asked yet; the click leads to a load,
    // after which the button is hidden.
    library.setAuthorization(std::nullopt);
    library.write();
    PhotoWallpaperPicker ask(manager);
    ask.show();
    auto* button = ask.findChild<QAbstractButton*>(QStringLiteral("photosAsk"));
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(loads(ask, [&] { button->click(); }));
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(ask.assets().size(), PhotoWallpaperPicker::limit);

    // Limited access lists photos just as full access does.
    library.setAuthorization(PhotoLibrary::AuthorizationStatus::limited);
    library.write();
    auto limited = show();
    EXPECT_EQ(limited->assets().size(), PhotoWallpaperPicker::limit);
}
