#include "ChineseUserDirs.h"
#include "ExternalAppData.h"
#include "Fixture.h"
#include "JunkScanner.h"
#include "ScreenshotScanner.h"

#include <gtest/gtest.h>

// A home whose folders have the names a Chinese session gives them, with English
// leftovers beside them that are not the user's folders.
TEST(ChineseHome, ScannersLookInTheUsersFolders)
{
    Fixture fx;
    writeChineseUserDirs(fx);
    const QString h = fx.home();
    Fixture::write(fx.inHome("下载/Setup.dmg"), "installer");
    // The packages this kind of system installs from are its installers.
    Fixture::write(fx.inHome("下载/wps-office_11.1_amd64.deb"), "installer");
    Fixture::write(fx.inHome("下载/zoom_x86_64.RPM"), "installer");
    Fixture::write(fx.inHome("Downloads/Stale.pkg"), "not the user's downloads");
    Fixture::write(fx.inHome("图片/截图/截图 2024-03-01 10-00-00.png"), "p");
    Fixture::write(fx.inHome("Pictures/Screenshots/Screenshot old.png"), "p");

    QStringList junk;
    for (const CleanItem& i : JunkScanner::scan({}))
        junk << i.url;
    junk.sort();
    EXPECT_EQ(junk,
              (QStringList{h + "/下载/Setup.dmg", h + "/下载/wps-office_11.1_amd64.deb", h + "/下载/zoom_x86_64.RPM"}));

    ScreenshotScanner::Environment env;
    env.fileDate = [](const QString&) { return QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC); };
    QStringList shots;
    for (const CleanItem& i : ScreenshotScanner::scan(0, {}, env))
        shots << i.url;
    EXPECT_EQ(shots, QStringList{h + "/图片/截图/截图 2024-03-01 10-00-00.png"});

    EXPECT_EQ(ExternalAppData::knownDirs(), (QStringList{h + "/视频/JianyingPro", h + "/视频/CapCut"}));
    EXPECT_TRUE(ExternalAppData::isInUserFolder(h + "/音乐/Band/song.flac"));
    EXPECT_FALSE(ExternalAppData::isInUserFolder(h + "/Music/Band/song.flac"));
    Fixture::mkdir(fx.inHome("文档/Sketcher"));
    EXPECT_EQ(ExternalAppData::forApp("com.example.sketcher", {"Sketcher"}), QStringList{h + "/文档/Sketcher"});
}
