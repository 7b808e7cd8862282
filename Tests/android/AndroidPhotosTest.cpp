/*
 * Checks screenshots of a phone and the import of its camera pictures against a fake adb and a
 * home folder of the test's own. A screenshot goes from screencap's output into a dated file on
 * the desktop. An import lists the camera folder, drops the names the phone's picture folder
 * already has and pulls the rest one after another. Tests that run a job start it on the manager,
 * settle the event loop and then compare the message, the files on disk and the logged adb calls.
 */
#include "AndroidTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using Message = AndroidManager::Message;
// exec-out hands over the raw bytes of the PNG, with no terminal in between that could change line
// ends.
const QStringList screencap{"-s", "R58M", "exec-out", "screencap", "-p"};
const QStringList cameraListing{"-s", "R58M", "shell", "ls -1b '/sdcard/DCIM/Camera'"};

// The colours vary from pixel to pixel so that the compressed file stays above 1,000 bytes; a
// plain area could shrink below that and be taken for an error text. x * 4 ends at 252, but x * y
// reaches 3969 and needs the remainder to fit a colour byte.
QByteArray png()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hidden files are listed too, so a leftover .quelda-import- file would show up. A folder that
// doesn't exist gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// A capture of 1,000 bytes is an error text; one byte more is a picture.
TEST(AndroidPhotos, ScreenshotSize)
{
    AndroidWorld w;
    w.readyPhone();
    const QString desktop = w.fixture.inHome("Desktop");

    w.adb.answer(screencap, {QByteArray(1000, 'x')});
    w.manager->screenshot();
    EXPECT_EQ(w.manager->busy(), "正在截图…");
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    EXPECT_FALSE(w.manager->message()->ok);
    EXPECT_TRUE(entries(desktop).isEmpty());

    w.adb.answer(screencap, {{}, "error: device offline\n", 1});
    w.manager->screenshot();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "截图失败：error: device offline"}));

    // The size alone decides: these bytes are no PNG at all, yet they are saved unchanged.
    w.adb.answer(screencap, {QByteArray(1001, 'x')});
    w.manager->screenshot();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({true, "截图已保存到桌面"}));
    EXPECT_EQ(Fixture::read(desktop + "/安卓截图 2024-01-05 10.20.30.png"), QByteArray(1001, 'x'));
}

// Two shots within one second both stay; the file manager shows each.
TEST(AndroidPhotos, TwoScreenshotsInOneSecond)
{
    AndroidWorld w;
    w.readyPhone();
    const QString desktop = w.fixture.inHome("Desktop");
    const QByteArray first = png();
    // Guards the test's own picture: at 1,000 bytes or fewer both shots would be refused.
    ASSERT_GT(first.size(), 1000);
    // The added bytes make the two shots differ, so a swapped or overwritten file is noticed.
    w.adb.sequence(screencap, {{first}, {first + "second"}});
    w.manager->screenshot();
    AndroidWorld::settle();
    w.manager->screenshot();
    AndroidWorld::settle();
    // The listing is sorted by name, and a space sorts before a dot, so the second shot comes
    // first.
    EXPECT_EQ(entries(desktop),
              QStringList({"安卓截图 2024-01-05 10.20.30 2.png", "安卓截图 2024-01-05 10.20.30.png"}));
    EXPECT_EQ(Fixture::read(desktop + "/安卓截图 2024-01-05 10.20.30.png"), first);
    EXPECT_EQ(Fixture::read(desktop + "/安卓截图 2024-01-05 10.20.30 2.png"), first + "second");
    EXPECT_EQ(w.revealed,
              QList<QStringList>({{desktop + "/安卓截图 2024-01-05 10.20.30.png"},
                                  {desktop + "/安卓截图 2024-01-05 10.20.30 2.png"}}));
}

TEST(AndroidPhotos, CameraEntries)
{
    // Names are trimmed at the ends but keep inner spaces. Those that start with a dot or hold a
    // slash are dropped, since each name becomes part of a path on both sides.
    EXPECT_EQ(AndroidManager::cameraEntries(
                  ".thumbnails\nIMG_0001.jpg\n\n  IMG_0002.jpg \r\n.\n..\na/b.jpg\n.pending-1.jpg\nVID 3.mp4\n"),
              QStringList({"IMG_0001.jpg", "IMG_0002.jpg", "VID 3.mp4"}));
}

// The phone's folder is named after the phone, never outside the photos folder.
TEST(AndroidPhotos, PhoneFolderName)
{
    struct Case {
        QString name, model, serial, folder;
    };
    // Name, model and serial are tried in turn, each trimmed first; one that is then empty, "." or
    // ".." is passed over. Slashes and line breaks become "-", so "/" alone is still a usable
    // name. A fixed name is left when all three fail.
    const QList<Case> cases = {
        {"Pixel 7/Pro", "Pixel 7", "R58M", "Pixel 7-Pro"},
        {"", "Galaxy S23", "R58M", "Galaxy S23"},
        {"", "", "192.168.1.5:5555", "192.168.1.5:5555"},
        {"..", "Pixel 7", "R58M", "Pixel 7"},
        {" . ", "", "R58M", "R58M"},
        {"  Mi 13\t", "", "", "Mi 13"},
        {"Mi\n13", "", "", "Mi-13"},
        {"/", "", "", "-"},
        {"", "..", ".", "安卓手机"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AndroidManager::phoneFolderName(c.name, c.model, c.serial), c.folder) << c.name.toStdString();
}

// Only the pictures not imported before are copied, one at a time, with progress
// for each; the folder is opened once something arrived.
TEST(AndroidPhotos, ImportCopiesWhatIsNew)
{
    AndroidWorld w;
    w.readyPhone();
    // A folder on the test's disk plays the phone's storage, so listings and pulls work on real
    // files.
    const QString camera = w.adb.phone() + "/sdcard/DCIM/Camera";
    Fixture::mkdir(camera + "/.thumbnails");
    Fixture::write(camera + "/IMG_0001.jpg", "one");
    Fixture::write(camera + "/IMG_0002.jpg", "two");
    const QString folder = w.fixture.inHome("Pictures/安卓照片/Pixel 7");
    // The content differs from the phone's "one" to show that the name alone marks a picture as
    // imported and that the old file isn't overwritten.
    Fixture::write(folder + "/IMG_0001.jpg", "imported before");

    QStringList busy;
    QObject listening; // ends the connection before `busy` goes
    QObject::connect(w.manager.get(), &AndroidManager::busyChanged, &listening,
                     [&] { busy.append(w.manager->busy().value_or("-")); });
    w.manager->importPhotos();
    AndroidWorld::settle();
    // The dash marks the end of the job. The progress counts just the new pictures, so it says 1/1
    // although the camera holds two.
    EXPECT_EQ(busy, QStringList({"正在查找照片…", "正在导入照片 1/1…", "-"}));
    EXPECT_EQ(w.manager->message(), Message({true, "导入 1 张，跳过已导入的 1 张"}));
    // Each picture comes under a hidden name of its own and takes its name once whole.
    const QList<QStringList> calls = w.adb.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], cameraListing);
    // -a makes the copy keep the time of the picture on the phone.
    EXPECT_EQ(calls[1].mid(0, 5), QStringList({"-s", "R58M", "pull", "-a", "/sdcard/DCIM/Camera/IMG_0002.jpg"}));
    EXPECT_TRUE(calls[1].value(5).startsWith(folder + "/.quelda-import-")) << calls[1].value(5).toStdString();
    EXPECT_EQ(Fixture::read(folder + "/IMG_0001.jpg"), "imported before");
    EXPECT_EQ(Fixture::read(folder + "/IMG_0002.jpg"), "two");
    EXPECT_EQ(w.opened, QStringList({folder}));

    // Everything is there now: nothing is copied and nothing opened.
    w.manager->importPhotos();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({true, "导入 0 张，跳过已导入的 2 张"}));
    // The second import adds one call, the listing, to the two made before.
    EXPECT_EQ(w.adb.calls().size(), 3);
    EXPECT_EQ(w.opened.size(), 1);
}

TEST(AndroidPhotos, ImportCountsFailures)
{
    AndroidWorld w;
    w.readyPhone();
    AndroidInfo info;
    // The name is passed over and the folder is called after the model, Pixel 7.
    info.name = ".."; // a name that would leave the photos folder
    w.manager->setInfo(info);
    const QString camera = w.adb.phone() + "/sdcard/DCIM/Camera";
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Fixture::write(camera + "/" + name, name);
    w.adb.failPulls({"b.jpg"});
    w.manager->importPhotos();
    AndroidWorld::settle();
    // One failure makes the whole result not ok, yet c.jpg, which comes after the failed b.jpg, is
    // still copied.
    EXPECT_EQ(w.manager->message(), Message({false, "导入 2 张，跳过已导入的 0 张，1 张失败"}));
    const QString folder = w.fixture.inHome("Pictures/安卓照片/Pixel 7");
    EXPECT_EQ(entries(folder), QStringList({"a.jpg", "c.jpg"}));
    EXPECT_EQ(entries(w.fixture.inHome("Pictures")), QStringList({"安卓照片"}));
    EXPECT_EQ(w.opened, QStringList({folder}));
}

TEST(AndroidPhotos, ImportWithoutPictures)
{
    AndroidWorld w;
    w.readyPhone();
    // A listing that fails is reported like a camera folder with no pictures in it.
    w.adb.answer(cameraListing, {{}, "ls: /sdcard/DCIM/Camera: No such file or directory\n", 1});
    w.manager->importPhotos();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    EXPECT_EQ(w.manager->message(), Message({false, "相机文件夹（DCIM/Camera）里没有照片"}));
    EXPECT_TRUE(w.opened.isEmpty());
}

// Without a tool or a selected phone, nothing happens at all.
TEST(AndroidPhotos, ImportNeedsToolAndPhone)
{
    AndroidWorld w;
    // First a phone without the tool, then the tool without a phone: each alone must be enough to
    // stop the import.
    w.manager->setSerial(QStringLiteral("R58M"));
    w.manager->importPhotos();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    w.manager->setAdb(w.adbPath());
    w.manager->setSerial(std::nullopt);
    w.manager->importPhotos();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    AndroidWorld::settle();
    EXPECT_TRUE(w.adb.calls().isEmpty());
    // The target folder must not be made before the import is known to run.
    EXPECT_FALSE(QDir(w.fixture.inHome("Pictures")).exists());
}

// A pull cut short leaves nothing under the picture's name: the next import takes
// the picture again, whole, instead of counting a half picture as imported.
TEST(AndroidPhotos, APictureCutShortIsImportedAgainWhole)
{
    AndroidWorld w;
    w.readyPhone();
    const QString camera = w.adb.phone() + "/sdcard/DCIM/Camera";
    // 4,000 bytes, long enough for a cut copy to differ from the whole.
    const QByteArray picture = QByteArray("jpeg").repeated(1000);
    Fixture::write(camera + "/IMG_0001.jpg", picture);
    const QString folder = w.fixture.inHome("Pictures/安卓照片/Pixel 7");

    w.adb.cutPulls({"IMG_0001.jpg"});
    w.manager->importPhotos();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "导入 0 张，跳过已导入的 0 张，1 张失败"}));
    EXPECT_EQ(entries(folder), QStringList()) << "nothing half-done is left";

    w.adb.cutPulls({});
    w.manager->importPhotos();
    AndroidWorld::settle();
    // Zero skipped shows that the cut copy wasn't taken for an imported picture.
    EXPECT_EQ(w.manager->message(), Message({true, "导入 1 张，跳过已导入的 0 张"}));
    EXPECT_EQ(Fixture::read(folder + "/IMG_0001.jpg"), picture);
    EXPECT_EQ(entries(folder), QStringList{"IMG_0001.jpg"});
}
