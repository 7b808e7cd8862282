/*
 * Checks thumbnails made from pictures and videos and the freedesktop cache they share with other
 * programs. A request first looks for a cached thumbnail that matches the source's URI and
 * modification time; failing that, the source is read or handed to the video tool, and the result
 * is stored at the cache's size class and returned at the asked size. Solid colours show which way
 * was taken: a cached picture has another colour than its source. The tests also check file names,
 * permissions, text keys and pixel format.
 */
#include "Thumbnails.h"
#include "Fixture.h"
#include "ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Writes a picture of one colour, creating its folder first because saving does not. A note
// becomes a Thumb::URI text, as if the file had been a thumbnail of something else.
QString writeImage(const QString& path, QSize size, QColor color, const QString& note = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (!note.isEmpty())
        image.setText("Thumb::URI", note);
    Fixture::mkdir(path.left(path.lastIndexOf('/')));
    image.save(path);
    return path;
}

// A thumbnail as another program of the desktop would have left it.
void writeCached(const QString& source, int classSize, QColor color, qint64 mtime)
{
    // A 2:1 picture whose longer side fills the size class.
    QImage thumb(classSize, classSize / 2, QImage::Format_RGB32);
    thumb.fill(color);
    thumb.setText("Thumb::URI", ThumbnailCache::uri(source));
    // The time is a parameter, so a test can pass one that differs from the source's and make the
    // thumbnail stale.
    thumb.setText("Thumb::MTime", QString::number(mtime));
    const QString file = ThumbnailCache::thumbnailPath(source, classSize);
    Fixture::mkdir(file.left(file.lastIndexOf('/')));
    thumb.save(file);
}

// Whole seconds, the precision in which the cache records the source's time.
qint64 mtimeOf(const QString& path)
{
    struct stat st {};
    stat(path.toLocal8Bit().constData(), &st);
    return st.st_mtim.tv_sec;
}

// The permission bits alone, without the file type.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    stat(path.toLocal8Bit().constData(), &st);
    return st.st_mode & 0777;
}

// The middle pixel, away from edges that scaling could blend.
QColor colorOf(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ThumbnailCache, UrisAndNamesAsTheDesktopWritesThem)
{
    Fixture fx;
    EXPECT_EQ(ThumbnailCache::uri("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    // The file name is the MD5 of the URI in hexadecimal, so any difference in escaping would miss
    // thumbnails written by other programs.
    EXPECT_TRUE(ThumbnailCache::thumbnailPath("/home/jens/photos/me.png", 128)
                    .endsWith("/.cache/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(ThumbnailCache::uri("/a b/#1?%.png"), "file:///a%20b/%231%3F%25.png");
    EXPECT_EQ(ThumbnailCache::uri("/x/(1)&=+$,:@!~*'_-.png"), "file:///x/(1)&=+$,:@!~*'_-.png");
    // Characters outside ASCII are escaped byte by byte in UTF-8: each of these becomes three
    // escapes.
    EXPECT_EQ(ThumbnailCache::uri("/照片/[猫];.jpg"), "file:///%E7%85%A7%E7%89%87/%5B%E7%8C%AB%5D%3B.jpg");
    // Doubled slashes and "." are removed, so one file has one URI and one cache entry.
    EXPECT_EQ(ThumbnailCache::uri("/x//y/./z"), "file:///x/y/z");

    EXPECT_EQ(ThumbnailCache::folder(), fx.home() + "/.cache/thumbnails");
    qputenv("XDG_CACHE_HOME", QByteArray("relative/cache")); // ignored, as the base directory rules say
    EXPECT_EQ(ThumbnailCache::folder(), fx.home() + "/.cache/thumbnails");
    // An absolute path is taken, and its trailing slash does not end up doubled.
    qputenv("XDG_CACHE_HOME", (fx.base() + "/cache/").toLocal8Bit());
    EXPECT_EQ(ThumbnailCache::folder(), fx.base() + "/cache/thumbnails");

    // The smallest class that holds the size is chosen: 88 fits 128, but 129 needs 256. Beyond the
    // largest class the answer stays at 1024.
    EXPECT_EQ(ThumbnailCache::classSize(88), 128);
    EXPECT_EQ(ThumbnailCache::classSize(129), 256);
    EXPECT_EQ(ThumbnailCache::classSize(5000), 1024);
}

TEST(Thumbnails, ACurrentThumbnailOfTheCacheComesFirst)
{
    Fixture fx;
    const QString photo = writeImage(fx.inHome("Pictures/photo.png"), {400, 200}, Qt::red);
    // The file is red and its cached thumbnail green, so the colour of the result tells which one
    // was used. A request for 88 belongs to class 128, which is empty here.
    writeCached(photo, 256, Qt::green, mtimeOf(photo));
    // Another program's large thumbnail serves a small picture.
    QImage picture = Thumbnails::make(photo, 88);
    EXPECT_EQ(colorOf(picture), QColor(Qt::green));
    EXPECT_EQ(picture.width(), 88);

    // Stale, for another file, or not a thumbnail at all: the file itself is read.
    for (const auto& spoil : QList<std::function<void()>>{
             [&] { writeCached(photo, 128, Qt::green, mtimeOf(photo) - 1); },
             [&] {
                 // The thumbnail carries the right time and ends up under the right name; only the
                 // URI inside it belongs to another file.
                 writeCached(fx.inHome("Pictures/other.png"), 128, Qt::green, mtimeOf(photo));
                 QFile::rename(ThumbnailCache::thumbnailPath(fx.inHome("Pictures/other.png"), 128),
                               ThumbnailCache::thumbnailPath(photo, 128));
             },
             [&] { Fixture::write(ThumbnailCache::thumbnailPath(photo, 128), "not a png"); }}) {
        // Both classes are emptied before each round, since the round before has stored a good
        // thumbnail that would otherwise be found first.
        QFile::remove(ThumbnailCache::thumbnailPath(photo, 256));
        QFile::remove(ThumbnailCache::thumbnailPath(photo, 128));
        spoil();
        picture = Thumbnails::make(photo, 88);
        EXPECT_EQ(colorOf(picture), QColor(Qt::red));
        // 400 by 200 scaled to a longest side of 88 gives 88 by 44.
        EXPECT_EQ(picture.size(), QSize(88, 44));
        // …and the new thumbnail replaces the spoilt one.
        ASSERT_TRUE(ThumbnailCache::lookup(photo, 88).has_value());
        EXPECT_EQ(colorOf(*ThumbnailCache::lookup(photo, 88)), QColor(Qt::red));
    }

    // The file changes: its thumbnail no longer counts.
    const utimbuf later{mtimeOf(photo) + 60, mtimeOf(photo) + 60};
    ASSERT_EQ(utime(photo.toLocal8Bit().constData(), &later), 0);
    // The stored thumbnail still records the old time, 60 seconds before the file's new one.
    EXPECT_FALSE(ThumbnailCache::lookup(photo, 88).has_value());
}

TEST(Thumbnails, NewThumbnailsAreStoredAsTheStandardSays)
{
    Fixture fx;
    const QString photo = writeImage(fx.inHome("Pictures/a long name, with spaces & more.png"), {600, 300}, Qt::blue);
    // The caller gets 200 by 100, while the cache keeps the full size of class 256, which later
    // requests up to 256 can use.
    const QImage picture = Thumbnails::make(photo, 200);
    EXPECT_EQ(picture.size(), QSize(200, 100));

    const QString cache = fx.home() + "/.cache/thumbnails";
    const QString stored = ThumbnailCache::thumbnailPath(photo, 256);
    ASSERT_TRUE(QFile::exists(stored));
    EXPECT_TRUE(stored.startsWith(cache + "/large/"));
    // The thumbnail and the cache's folders are open to their owner alone.
    EXPECT_EQ(modeOf(stored), 0600u);
    EXPECT_EQ(modeOf(cache), 0700u);
    EXPECT_EQ(modeOf(cache + "/large"), 0700u);
    // The finished thumbnail is the folder's only file, so no temporary file may stay behind after
    // storing.
    EXPECT_EQ(QDir(cache + "/large").entryList(QDir::Files), QStringList{stored.mid(stored.lastIndexOf('/') + 1)});

    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Uncompressed text chunks, which every reader of the cache understands.
    const auto chunk = [](const char* key, const QByteArray& value) { return "tEXt" + QByteArray(key) + '\0' + value; };
    // A chunk holds its type, the key, a zero byte and the plain value. Searching the raw bytes
    // matters, because QImage would read compressed text just as well.
    EXPECT_TRUE(bytes.contains(chunk("Thumb::URI", ThumbnailCache::uri(photo).toLatin1())));
    EXPECT_TRUE(bytes.contains(chunk("Thumb::MTime", QByteArray::number(mtimeOf(photo)))));
    EXPECT_TRUE(bytes.contains(chunk("Thumb::Mimetype", "image/png")));
    const QImage back = QImage::fromData(bytes, "PNG");
    // 600 by 300 scaled to the class gives 256 by 128, not the 200 by 100 returned to the caller.
    EXPECT_EQ(back.size(), QSize(256, 128));
    EXPECT_EQ(back.text("Thumb::Size"), QString::number(QFileInfo(photo).size()));

    // The cache's own files are pictured but never cached themselves.
    EXPECT_FALSE(Thumbnails::make(stored, 88).isNull());
    // Caching them would make thumbnails of thumbnails.
    EXPECT_FALSE(QFile::exists(ThumbnailCache::thumbnailPath(stored, 128)));
    // Neither is what cannot be pictured.
    EXPECT_TRUE(Thumbnails::make(Fixture::write(fx.inHome("notes.txt"), "text"), 88).isNull());
    EXPECT_FALSE(QFile::exists(ThumbnailCache::thumbnailPath(fx.inHome("notes.txt"), 128)));
}

TEST(Thumbnails, VideosGoThroughTheVideoThumbnailer)
{
    Fixture fx;
    // The real thumbnailer writes keys of its own into its picture.
    writeImage(fx.base() + "/frame.png", {320, 180}, Qt::yellow, "/not/a/uri.mp4");
    // The script saves its arguments, finds the path after -o and exits with 9 unless that file is
    // called frame.png. It then looks for "ftyp" in the input, the second word of the saved
    // arguments, and copies the prepared frame to the output. Splitting at spaces works because
    // the clip's path has none.
    fx.fakeTool("/usr/bin/ffmpegthumbnailer",
                "echo \"$@\" > \"" + fx.base().toLocal8Bit()
                    + "/args\"\n"
                      "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n"
                      "case \"$out\" in */frame.png) ;; *) exit 9;; esac\n"
                      "grep -q ftyp \"$(cat \""
                    + fx.base().toLocal8Bit()
                    + "/args\" | cut -d' ' -f2)\" || exit 1\n"
                      "cp \""
                    + fx.base().toLocal8Bit() + "/frame.png\" \"$out\"");
    // The length is explicit because the data holds zero bytes; 0x18 is 24, the size of the whole
    // box. The literal is split because the f of "ftyp" would otherwise be read as part of the hex
    // escape.
    const QString clip = Fixture::write(fx.inHome("Movies/clip.mp4"),
                                        QByteArray("\0\0\0\x18"
                                                   "ftypmp42\0\0\0\0mp42isom",
                                                   24));
    const QImage picture = Thumbnails::make(clip, 88);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(colorOf(picture), QColor(Qt::yellow));
    EXPECT_EQ(picture.width(), 88);
    QFile args(fx.base() + "/args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_TRUE(args.readAll().startsWith("-i " + clip.toLocal8Bit() + " -o "));
    const auto stored = ThumbnailCache::lookup(clip, 88);
    // lookup() compares the URI, so finding the thumbnail shows that the frame's foreign
    // Thumb::URI was replaced by the clip's own.
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text("Thumb::Mimetype"), "video/mp4");

    // A video the thumbnailer cannot read keeps its icon, and nothing is stored.
    const QString broken = Fixture::write(fx.inHome("Movies/broken.mp4"),
                                          QByteArray("\0\0\0\x18"
                                                     "ftypmp42",
                                                     12)
                                              .replace("ftyp", "xxxx"));
    // With "ftyp" overwritten the script exits with 1 and writes no picture.
    EXPECT_TRUE(Thumbnails::make(broken, 88).isNull());
    EXPECT_FALSE(QFile::exists(ThumbnailCache::thumbnailPath(broken, 128)));
}

// A picture of two palette colours in fine stripes shrinks to their blend, not to
// dithered black and white, and the cache gets the 8-bit RGBA PNG every reader of
// it expects, whatever the source's pixels were.
TEST(Thumbnails, PalettePicturesShrinkInTrueColourAndAreCachedAsRgba)
{
    Fixture fx;
    QImage stripes(512, 256, QImage::Format_Mono);
    // Index 0 is red and index 1 blue, and the columns alternate between them, so an even blend
    // has 220 / 2 = 110 of each.
    stripes.setColorTable({qRgb(220, 0, 0), qRgb(0, 0, 220)});
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, uint(x % 2));
    const QString photo = fx.inHome("Pictures/stripes.png");
    Fixture::mkdir(fx.inHome("Pictures"));
    ASSERT_TRUE(stripes.save(photo));
    // Had Qt saved or read another format, the test would pass without touching the palette case.
    ASSERT_EQ(QImageReader(photo).imageFormat(), QImage::Format_Mono) << "the fixture must be a palette PNG";

    // 512 to 128 is a factor of four, so each result pixel covers two red and two blue columns.
    const QImage picture = Thumbnails::make(photo, 128);
    ASSERT_EQ(picture.size(), QSize(128, 64));
    // One point near the start, one in the middle and the very last pixel, so the blend must hold
    // up to the edge.
    for (const QPoint at : {QPoint(10, 10), QPoint(64, 32), QPoint(127, 63)}) {
        const QColor c = picture.pixelColor(at);
        EXPECT_NEAR(c.red(), 110, 12) << at.x() << ',' << at.y();
        EXPECT_NEAR(c.blue(), 110, 12) << at.x() << ',' << at.y();
        EXPECT_EQ(c.green(), 0);
    }

    // The PNG header: bit depth 8, colour type 6 (RGB with alpha), not interlaced.
    QFile stored(ThumbnailCache::thumbnailPath(photo, 128));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // 8 bytes of signature, 4 of length, 4 of type and 13 of data make 29. The type therefore
    // starts at 12, the bit depth is byte 24, the colour type 25 and the interlace method 28.
    const QByteArray header = stored.read(29);
    ASSERT_EQ(header.mid(12, 4), "IHDR");
    EXPECT_EQ(int(header[24]), 8);
    EXPECT_EQ(int(header[25]), 6);
    EXPECT_EQ(int(header[28]), 0);

    // A picture larger than its size class is never stored as its thumbnail.
    const QString other = writeImage(fx.inHome("Pictures/other.png"), {300, 300}, Qt::red);
    // 200 exceeds the class of 128, so store() must refuse and leave no file, rather than scale
    // the picture itself.
    QImage large(200, 200, QImage::Format_RGB32);
    large.fill(Qt::red);
    EXPECT_FALSE(ThumbnailCache::store(other, large, 128, "image/png"));
    EXPECT_FALSE(QFile::exists(ThumbnailCache::thumbnailPath(other, 128)));
}
