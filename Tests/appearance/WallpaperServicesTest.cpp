#include "WallpaperServices.h"

#include "DesktopEntries.h"

#include "CleanPreferences.h"
#include "EnvScope.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "Process.h"
#include "WallpaperManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

namespace {

// The file managers' folders inside the fixture's home, whatever the session says.
struct FileManagerHome {
    explicit FileManagerHome(const Fixture& fx)
        : data("XDG_DATA_HOME", fx.inHome(".local/share").toUtf8())
        , config("XDG_CONFIG_HOME", fx.inHome(".config").toUtf8())
        , dirs("XDG_CONFIG_DIRS", "/etc/xdg")
    {
    }
    EnvScope data, config, dirs;
};

const WallpaperServices::FileManagers allThree{true, true, true};

QStringList folderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// The actions go into the file managers' own menus of actions, never where the
// desktop picks the program that opens pictures: double-clicking a picture opens it
// in the image viewer. The handlers earlier versions wrote there go.
TEST_F(ServicesTest, ActionsGoToTheFileManagersMenusNotTheMimeDefaults)
{
    const FileManagerHome home(fixture);
    // The program as a file manager starts it: it records what it was given.
    const QString program = fixture.inHome("My Apps/Quelda$1");
    Fixture::write(program, "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$HOME/ran\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const QString applications = fixture.inHome(".local/share/applications");
    Fixture::write(applications + "/com.quelda.toolkit.wallpaper-both.desktop",
                   "[Desktop Entry]\nType=Application\nName=x\nExec=x %F\nMimeType=image/png;\nNoDisplay=true\n");
    Fixture::write(applications + "/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\n");
    const QString mine = Fixture::write(WallpaperServices::nautilusFolder() + "/My script", "#!/bin/sh\n");

    ASSERT_TRUE(WallpaperServices::install(program, allThree, WallpaperTargets::all));
    EXPECT_EQ(QDir(applications).entryList({"*.desktop"}, QDir::Files), QStringList{"viewer.desktop"});

    // Nautilus: a script a title, run in the folder with the chosen names.
    EXPECT_EQ(folderNames(WallpaperServices::nautilusFolder()),
              (QStringList{"My script", "设为屏保图片", "设为桌面和屏保图片", "设为桌面图片"}));
    const QString script = WallpaperServices::nautilusFolder() + "/设为桌面和屏保图片";
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    const Process::Result ran = Process::run(script, {"a b.jpg"});
    EXPECT_EQ(ran.exitStatus, 0);
    EXPECT_EQ(Fixture::read(fixture.inHome("ran")), "[--wallpaper-service=both][a b.jpg]");

    // Dolphin: a service menu that names the program in TryExec.
    const QString menu = Fixture::read(WallpaperServices::dolphinFile());
    EXPECT_TRUE(QFileInfo(WallpaperServices::dolphinFile()).isExecutable());
    for (const QString& line :
         {QStringLiteral("Type=Service"),
          QStringLiteral("MimeType=image/jpeg;image/png;image/heic;image/tiff;image/webp;image/bmp;"),
          QStringLiteral("Actions=desktop;screensaver;both;"), "TryExec=" + program,
          QStringLiteral("Exec=\"") + fixture.inHome("My Apps/Quelda\\\\$1") + "\" --wallpaper-service=screensaver %F"})
        EXPECT_TRUE(menu.contains(line + "\n")) << line.toStdString() << "\n" << menu.toStdString();

    // Thunar: three actions of ours, each a shell word for the program.
    const QString actions = Fixture::read(WallpaperServices::thunarFile());
    EXPECT_EQ(actions.count("<unique-id>com.quelda.toolkit.wallpaper-"), 3);
    EXPECT_TRUE(actions.contains("<command>'" + program.toHtmlEscaped() + "' --wallpaper-service=desktop %F</command>"))
        << actions.toStdString();

    // Written again (the next start), nothing doubles; switched off, all of it goes.
    ASSERT_TRUE(WallpaperServices::install(program, allThree, WallpaperTargets::all));
    EXPECT_EQ(Fixture::read(WallpaperServices::thunarFile()).count("<unique-id>com.quelda.toolkit.wallpaper-"), 3);
    ASSERT_TRUE(WallpaperServices::uninstall());
    EXPECT_EQ(folderNames(WallpaperServices::nautilusFolder()), QStringList{"My script"});
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_FALSE(QFile::exists(WallpaperServices::dolphinFile()));
    EXPECT_FALSE(QFile::exists(WallpaperServices::thunarFile())) << "made for our actions alone";
}

// The user's own Thunar actions stay byte for byte; Thunar's defaults stay in view
// when ours are the first in the user's file; a file that is no actions file is
// left alone.
TEST_F(ServicesTest, ThunarActionsOfOthersAreKept)
{
    const FileManagerHome home(fixture);
    const WallpaperServices::FileManagers thunar{false, false, true};
    const QByteArray system = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Open Terminal "
                              "Here</name>\n\t<unique-id>1-1</unique-id>\n\t<command>exo-open %f</command>\n"
                              "</action>\n</actions>\n";
    Fixture::write(fixture.inRoot("/etc/xdg/Thunar/uca.xml"), system);
    ASSERT_TRUE(WallpaperServices::install("/usr/bin/q", thunar, {WallpaperTarget::desktop}));
    QString text = Fixture::read(WallpaperServices::thunarFile());
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(system).chopped(11))) << "Thunar's defaults first, as they were";
    EXPECT_EQ(text.count("<action>"), 2);
    ASSERT_TRUE(WallpaperServices::uninstall());
    EXPECT_FALSE(QFile::exists(WallpaperServices::thunarFile()));

    const QByteArray users = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<!-- mine -->\n<action>\n"
                             "\t<name>Resize &amp; keep</name>\n\t<unique-id>77-2</unique-id>\n</action>\n</actions>\n";
    Fixture::write(WallpaperServices::thunarFile(), users);
    ASSERT_TRUE(WallpaperServices::install("/usr/bin/q", thunar, WallpaperTargets::all));
    EXPECT_EQ(Fixture::read(WallpaperServices::thunarFile()).count("<action>"), 4);
    // Only the desktop's action where the desktop has no screen-saver picture.
    ASSERT_TRUE(WallpaperServices::install("/usr/bin/q", thunar, {WallpaperTarget::desktop}));
    EXPECT_EQ(Fixture::read(WallpaperServices::thunarFile()).count("<action>"), 2);
    ASSERT_TRUE(WallpaperServices::uninstall());
    EXPECT_EQ(Fixture::read(WallpaperServices::thunarFile()), users);

    const QByteArray broken = "<actions><action>unclosed";
    Fixture::write(WallpaperServices::thunarFile(), broken);
    EXPECT_FALSE(WallpaperServices::install("/usr/bin/q", thunar, WallpaperTargets::all));
    EXPECT_FALSE(WallpaperServices::uninstall());
    EXPECT_EQ(Fixture::read(WallpaperServices::thunarFile()), broken);
}

// A file manager no longer installed, or a target the desktop lacks, keeps nothing of ours.
TEST_F(ServicesTest, WhatIsNoLongerOfferedIsTakenAway)
{
    const FileManagerHome home(fixture);
    ASSERT_TRUE(WallpaperServices::install("/usr/bin/q", allThree, WallpaperTargets::all));
    ASSERT_TRUE(WallpaperServices::install("/usr/bin/q", {true, false, false}, {WallpaperTarget::desktop}));
    EXPECT_EQ(folderNames(WallpaperServices::nautilusFolder()), QStringList{"设为桌面图片"});
    EXPECT_FALSE(QFile::exists(WallpaperServices::dolphinFile()));
    EXPECT_FALSE(QFile::exists(WallpaperServices::thunarFile()));
}

TEST(DesktopEntryValues, QuotedAndEscapedAsTheRulesSay)
{
    const QList<QPair<QString, QString>> quotes = {
        {QStringLiteral("/usr/bin/quelda"), QStringLiteral("/usr/bin/quelda")},
        {QStringLiteral("/a b/q"), QStringLiteral("\"/a b/q\"")},
        {QStringLiteral("/a\"b"), QStringLiteral("\"/a\\\\\"b\"")},
        {QStringLiteral("/50%"), QStringLiteral("\"/50%%\"")},
        {QStringLiteral("/a\\b"), QStringLiteral("\"/a\\\\\\\\b\"")},
    };
    for (const auto& [argument, quoted] : quotes)
        EXPECT_EQ(DesktopEntries::execQuote(argument), quoted) << argument.toStdString();
    for (const QString& value : {QStringLiteral("/a\\b"), QStringLiteral(" lead\nline\tx\r")})
        EXPECT_EQ(DesktopEntries::unescapeValue(DesktopEntries::escapeValue(value)), value);
}
