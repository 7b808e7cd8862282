#include "WallpaperServices.h"

#include "DesktopEntries.h"

#include "CleanPreferences.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "WallpaperManager.h"

#include <QFile>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

struct ServicesTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
    WallpaperManager manager{[] {
        WallpaperManager::Environment env;
        env.screenCount = [] { return 1; };
        env.versionDelayMs = 10;
        return env;
    }()};
    WallpaperServices services{manager};

    QString file(const char* name) const { return fixture.inHome(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ServicesTest, OnlyTheFirstImageFileIsSet)
{
    const QList<QPair<QStringList, QString>> cases = {
        {{QStringLiteral("one.jpg"), QStringLiteral("two.png"), QStringLiteral("three.heic")},
         QStringLiteral("one.jpg")},
        {{QStringLiteral("notes.txt"), QStringLiteral("shot.PNG")}, QStringLiteral("shot.PNG")},
    };
    for (const auto& [names, expected] : cases) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& n : names)
            urls.append(QUrl::fromLocalFile(fixture.inHome(n)));
        data.setUrls(urls);
        const int before = int(desktop.writes().size());
        services.setDesktopWallpaper(&data);
        ASSERT_TRUE(waitFor([&] { return desktop.writes().size() == before + 1; }));
        EXPECT_EQ(desktop.writes().last(), fixture.inHome(expected));
    }

    QMimeData none;
    none.setUrls({QUrl::fromLocalFile(file("notes.txt")), QUrl(QStringLiteral("https://example.com/a.jpg"))});
    services.setBothWallpaper(&none);
    settle();
    EXPECT_EQ(desktop.writes().size(), 2);
    EXPECT_FALSE(manager.message()->text.contains(QStringLiteral("屏保")));
}

TEST_F(ServicesTest, BothWithoutALockScreenPictureSetsTheDesktopAndSaysWhy)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("a.jpg"))});
    services.setBothWallpaper(&data);
    ASSERT_TRUE(waitFor([&] { return manager.message() && !manager.message()->ok; }));
    EXPECT_EQ(desktop.picture(), file("a.jpg"));
    EXPECT_EQ(manager.message()->text, QStringLiteral("设置屏保失败：没有识别出正在运行的桌面，无法设置屏保图片"));
}

TEST_F(ServicesTest, RequestsFromTheCommandLine)
{
    EXPECT_FALSE(services.handle({file("a.jpg")}));
    EXPECT_FALSE(WallpaperServices::isRequest({}));
    EXPECT_TRUE(services.handle({WallpaperServices::option(WallpaperTarget::desktop), file("b.jpg"), file("c.jpg")}));
    ASSERT_TRUE(waitFor([&] { return desktop.picture() == file("b.jpg"); }));
    EXPECT_TRUE(services.handle({WallpaperServices::option(WallpaperTarget::screensaver)}));
}

TEST_F(ServicesTest, DesktopEntriesNameTheActionAndQuoteTheProgram)
{
    ASSERT_TRUE(WallpaperServices::install(QStringLiteral("/opt/My Apps/Quelda$1")));
    QFile entry(WallpaperServices::entriesFolder() + QStringLiteral("/com.quelda.toolkit.wallpaper-both.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/My Apps/Quelda\\\\$1\" --wallpaper-service=both %F\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("NoDisplay=true")));
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=image/jpeg;")));
    for (const char* name : {"desktop", "screensaver"})
        EXPECT_TRUE(
            QFile::exists(WallpaperServices::entriesFolder()
                          + QStringLiteral("/com.quelda.toolkit.wallpaper-%1.desktop").arg(QString::fromLatin1(name))));

    const QList<QPair<QString, QString>> quotes = {
        {QStringLiteral("/usr/bin/quelda"), QStringLiteral("/usr/bin/quelda")},
        {QStringLiteral("/a b/q"), QStringLiteral("\"/a b/q\"")},
        {QStringLiteral("/a\"b"), QStringLiteral("\"/a\\\\\"b\"")},
        {QStringLiteral("/50%"), QStringLiteral("\"/50%%\"")},
        {QStringLiteral("/a\\b"), QStringLiteral("\"/a\\\\\\\\b\"")},
    };
    for (const auto& [argument, quoted] : quotes)
        EXPECT_EQ(DesktopEntries::execQuote(argument), quoted) << argument.toStdString();
}
