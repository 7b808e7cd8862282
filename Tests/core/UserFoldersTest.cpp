/*
 * Checks how Roots finds the user's folders from the desktop's user-dirs.dirs file, and that the
 * default scan roots of Prefs follow it. When the file is absent or its entry cannot be used, the
 * answer is the English folder name under the home folder. The tests rewrite the file between
 * lookups and expect the new value at once, so a lookup must not rely on an earlier reading.
 */
#include "ChineseUserDirs.h"
#include "Fixture.h"
#include "Prefs.h"
#include "Roots.h"

#include <QFile>

#include <gtest/gtest.h>

using Roots::UserFolder;

TEST(UserFolders, ReadAsTheDesktopWritesThem)
{
    Fixture fx;
    const QString h = fx.home();
    const QString file = fx.inHome(".config/user-dirs.dirs");
    EXPECT_EQ(Roots::userFolder(UserFolder::downloads), h + "/Downloads"); // no file

    writeChineseUserDirs(fx);
    const std::pair<UserFolder, QString> chinese[] = {
        {UserFolder::desktop, "/桌面"},  {UserFolder::documents, "/文档"}, {UserFolder::downloads, "/下载"},
        {UserFolder::pictures, "/图片"}, {UserFolder::movies, "/视频"},    {UserFolder::music, "/音乐"},
    };
    for (const auto& [folder, path] : chinese)
        EXPECT_EQ(Roots::userFolder(folder), h + path);
    // The name is joined to the configured folder and not to the English default.
    EXPECT_EQ(Roots::inUserFolder(UserFolder::pictures, "截图"), h + "/图片/截图");

    // A usable value is quoted and starts with a slash or with $HOME and a slash. Spaces around
    // the key and the equals sign are allowed, escaped quotes are undone and a trailing slash is
    // cut. The key has to match in full, and a value that comes down to the root or the home
    // folder itself gives the default.
    const struct {
        QByteArray line;
        QString pictures; // relative to the home folder when it starts with no '/'
    } cases[] = {
        {"XDG_PICTURES_DIR=\"/srv/photos/\"", "/srv/photos"},
        {"  XDG_PICTURES_DIR = \"$HOME/My \\\"Pics\\\"\"", h + "/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", h + "/b"}, // the last one wins
        {"XDG_PICTURES_DIR=\"$HOME/\"", h + "/Pictures"},                         // switched off
        {"XDG_PICTURES_DIR=\"$HOME\"", h + "/Pictures"},
        {"XDG_PICTURES_DIR=\"/\"", h + "/Pictures"},
        {"XDG_PICTURES_DIR=\"Bilder\"", h + "/Pictures"}, // not absolute
        {"XDG_PICTURES_DIR=\"$HOMEx/Bilder\"", h + "/Pictures"},
        {"XDG_PICTURES_DIR=$HOME/Bilder", h + "/Pictures"}, // unquoted
        {"# XDG_PICTURES_DIR=\"$HOME/Bilder\"", h + "/Pictures"},
        {"XDG_PICTURES_DIRS=\"$HOME/Bilder\"", h + "/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/\xff\xfe\"", h + "/Pictures"}, // bytes that name no file here
    };
    for (const auto& c : cases) {
        Fixture::write(file, c.line + "\n");
        EXPECT_EQ(Roots::userFolder(UserFolder::pictures), c.pictures) << c.line.toStdString();
    }
    // The first line alone would give Bilder. The padding makes the file too large, and then the
    // whole file is ignored, not just its end.
    Fixture::write(file, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n" + QByteArray(70 * 1024, '#'));
    EXPECT_EQ(Roots::userFolder(UserFolder::pictures), h + "/Pictures"); // no such file is this large

    // $XDG_CONFIG_HOME moves the file, unless it is no absolute path.
    Fixture::write(fx.base() + "/conf/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    // The file under .config has no music entry, so the answer Musik can come only from the new
    // place.
    qputenv("XDG_CONFIG_HOME", (fx.base() + "/conf").toUtf8());
    EXPECT_EQ(Roots::userFolder(UserFolder::music), h + "/Musik");
    // A relative value is ignored, and with no usable music entry the default name returns.
    qputenv("XDG_CONFIG_HOME", "conf");
    EXPECT_EQ(Roots::userFolder(UserFolder::music), h + "/Music");
}

TEST(UserFolders, DefaultScanRootsAreTheUsersFolders)
{
    Fixture fx;
    writeChineseUserDirs(fx);
    // Made before Prefs is built, because devRoots depends on which folders are on the disk.
    Fixture::mkdir(fx.inHome("文档"));
    Fixture::mkdir(fx.inHome("Documents")); // an English leftover is no root
    Prefs prefs;
    const QString h = fx.home();
    EXPECT_EQ(prefs.invalidRoots(), (QStringList{h + "/桌面", h + "/文档", h + "/下载"}));
    EXPECT_EQ(prefs.dupRoots(), (QStringList{h + "/图片", h + "/桌面", h + "/文档", h + "/下载"}));
    EXPECT_EQ(prefs.photoRoots(), (QStringList{h + "/图片", h + "/桌面", h + "/下载", h + "/文档"}));
    EXPECT_EQ(prefs.devRoots(), (QStringList{h + "/文档"}));
}
