#include "WallpaperManager.h"

#include "CleanPreferences.h"
#include "FakeDesktop.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "Plist.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct StoreTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
};

} // namespace

// Plasma's screen locker has a picture of its own: it gets the chosen one, after a
// backup of what it had, which a restore puts back.
TEST_F(StoreTest, PlasmasLockScreenTakesThePictureAndGetsItsOwnBack)
{
    FakeDesktop plasma(fixture, QStringLiteral("KDE"));
    WallpaperManager m;
    const QString first = fixture.inHome(QStringLiteral("Pictures/it's a 锁屏.jpg"));
    Fixture::write(first, "x");

    // What the locker showed first: its own default, nothing stored.
    EXPECT_EQ(m.setScreensaver(first), std::nullopt);
    EXPECT_EQ(plasma.kconfig("kscreenlockerrc", "/Greeter", "WallpaperPlugin"), "org.kde.image");
    EXPECT_EQ(DesktopPicture::pathFromUri(
                  plasma.kconfig("kscreenlockerrc", "/Greeter/Wallpaper/org.kde.image/General", "Image")),
              first);
    EXPECT_EQ(Plist::readFile(WallpaperManager::backupFile()), QVariant(QVariantMap{}));

    // A second picture leaves the backup as it was.
    EXPECT_EQ(m.setScreensaver(fixture.inHome(QStringLiteral("b.jpg"))), std::nullopt);
    EXPECT_EQ(Plist::readFile(WallpaperManager::backupFile()), QVariant(QVariantMap{}));
    m.restoreScreensaver();
    EXPECT_EQ(m.message(), (WallpaperManager::Message{true, QStringLiteral("已恢复原来的屏保")}));
    EXPECT_EQ(plasma.kconfig("kscreenlockerrc", "/Greeter/Wallpaper/org.kde.image/General", "Image"), QString());

    // A locker that had a picture of its own when first changed gets that one back.
    m.setScreensaver(first);
    QFile::remove(WallpaperManager::backupFile());
    m.setScreensaver(fixture.inHome(QStringLiteral("c.jpg")));
    m.restoreScreensaver();
    EXPECT_EQ(DesktopPicture::pathFromUri(
                  plasma.kconfig("kscreenlockerrc", "/Greeter/Wallpaper/org.kde.image/General", "Image")),
              first);
}

// Elsewhere the screen saver has no picture of its own: the message names the
// desktop and nothing is written or backed up.
TEST_F(StoreTest, OtherDesktopsSayWhyThereIsNoScreenSaverPicture)
{
    struct Case {
        const char* desktop;
        const char* message;
    };
    const Case cases[] = {
        {"GNOME", "GNOME 的锁屏显示的是模糊后的桌面壁纸，不能单独设置图片"},
        {"XFCE", "这个桌面（Xfce）没有单独的屏保图片设置"},
        {"Budgie:GNOME", "这个桌面（Budgie）没有单独的屏保图片设置"},
        {"", "没有识别出正在运行的桌面，无法设置屏保图片"},
    };
    for (const Case& c : cases) {
        FakeDesktop d(fixture, QString::fromLatin1(c.desktop), FakeDesktop::gnome());
        WallpaperManager m;
        EXPECT_EQ(m.setScreensaver(fixture.inHome(QStringLiteral("a.jpg"))), QString::fromUtf8(c.message));
        m.set(fixture.inHome(QStringLiteral("a.jpg")), WallpaperTarget::screensaver);
        EXPECT_EQ(m.message(),
                  (WallpaperManager::Message{false, QStringLiteral("设置屏保失败：") + QString::fromUtf8(c.message)}));
        EXPECT_FALSE(QFile::exists(WallpaperManager::backupFile()));
        m.restoreScreensaver();
        EXPECT_EQ(m.message()->text, QStringLiteral("没有找到原来的屏保备份"));
    }
}
