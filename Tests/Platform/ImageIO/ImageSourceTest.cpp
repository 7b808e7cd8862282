#include "ImageSource.h"
#include "DecodeBudget.h"
#include "Fixture.h"
#include "PhotoScenes.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

QString save(const QString& path, const QImage& image, const char* format)
{
    QImageWriter writer(path, format);
    EXPECT_TRUE(writer.write(image)) << qPrintable(path) << ' ' << qPrintable(writer.errorString());
    return path;
}

// The picture as a progressive JPEG, whose decoder must hold every coefficient.
QByteArray progressive(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

} // namespace

// Every format the similar-image search reads: the header's size without decoding,
// and a picture that fits the box without being enlarged.
TEST(ImageSource, ReadsEveryImageFormatOfTheSearch)
{
    Fixture fx;
    const QImage picture = PhotoScenes::scene(1, QSize(600, 400));
    const QStringList files = {
        save(fx.inHome("a.jpg"), picture, "jpeg"),
        Fixture::write(fx.inHome("progressive.jpg"), progressive(picture)),
        save(fx.inHome("a.png"), picture, "png"),
        save(fx.inHome("a.tiff"), picture, "tiff"),
        save(fx.inHome("a.webp"), picture, "webp"),
        Fixture::write(fx.inHome("a.heic"), PhotoScenes::heic(picture, 80)),
        // HEIC is told by its content, not its name.
        Fixture::write(fx.inHome("heic-named.jpg"), PhotoScenes::heic(picture, 80)),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(ImageSource::pixelSize(file), QSize(600, 400));
        EXPECT_EQ(ImageSource::thumbnail(file, QSize(300, 300)).size(), QSize(300, 200));
        EXPECT_EQ(ImageSource::thumbnail(file, QSize(220, 220), ImageSource::Fit::fill).size(), QSize(330, 220));
        EXPECT_EQ(ImageSource::thumbnail(file, QSize(2000, 2000)).size(), QSize(600, 400));
    }
}

// The orientation tag turns the picture upright; the header states the stored size.
TEST(ImageSource, AppliesTheOrientationTag)
{
    Fixture fx;
    const QImage upright = PhotoScenes::scene(2, QSize(800, 400));
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const QByteArray bytes =
            PhotoScenes::jpeg(PhotoScenes::storedForOrientation(upright, orientation), 92, orientation);
        const QString file = Fixture::write(fx.inHome(QString("o%1.jpg").arg(orientation)), bytes);
        const QImage shown = ImageSource::thumbnail(file, QSize(400, 400));
        ASSERT_EQ(shown.size(), QSize(400, 200));
        // The same picture from memory: a quarter turn swaps the sides of the box
        // the decoder scales the stored pixels into.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        EXPECT_EQ(ImageSource::thumbnail(reader, QSize(300, 100), ImageSource::Fit::fill).size(), QSize(300, 150));
        const QImage expected = upright.scaled(400, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double diff = 0;
        for (int y = 0; y < 200; y += 10)
            for (int x = 0; x < 400; x += 10)
                diff += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
        EXPECT_LT(diff / (40 * 20), 12.0);
    }
}

TEST(ImageSource, DamagedOrForeignFilesReadAsAbsent)
{
    Fixture fx;
    const QByteArray jpeg = PhotoScenes::jpeg(PhotoScenes::scene(3, QSize(300, 200)), 90);
    const QStringList files = {
        Fixture::write(fx.inHome("text.jpg"), "not a picture at all"),
        Fixture::write(fx.inHome("empty.png"), ""),
        Fixture::write(fx.inHome("cut.heic"), PhotoScenes::heic(PhotoScenes::scene(3, QSize(300, 200)), 50).left(40)),
        fx.inHome("missing.jpg"),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(ImageSource::pixelSize(file).has_value());
        EXPECT_TRUE(ImageSource::thumbnail(file, QSize(512, 512)).isNull());
    }
    // A JPEG cut short still gives its size; what decodes of it is shown.
    const QString cut = Fixture::write(fx.inHome("cut.jpg"), jpeg.left(jpeg.size() / 2));
    EXPECT_EQ(ImageSource::pixelSize(cut), QSize(300, 200));
}

TEST(ImageSource, FittedSizes)
{
    using ImageSource::Fit;
    struct Case {
        QSize size, box;
        Fit fit;
        QSize expected;
    } cases[] = {
        {{3000, 2000}, {512, 512}, Fit::inside, {512, 341}},
        {{2000, 3000}, {512, 512}, Fit::inside, {341, 512}},
        {{3000, 2000}, {220, 220}, Fit::fill, {330, 220}},
        {{300, 200}, {512, 512}, Fit::inside, {300, 200}}, // never enlarged
        {{300, 200}, {220, 220}, Fit::fill, {300, 200}},   // never enlarged
        {{5000, 10}, {512, 512}, Fit::inside, {512, 1}},   // a sliver keeps a pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageSource::fitted(c.size, c.box, c.fit), c.expected) << c.size.width() << 'x' << c.size.height();
}

// Leases are granted while their bytes fit beside those in flight; one larger than
// the whole budget waits until it is alone, and none is passed over.
TEST(DecodeBudget, BoundsTheBytesInFlight)
{
    DecodeBudget budget(100);
    std::mutex mutex;
    std::condition_variable changed;
    QStringList order;
    const auto take = [&](const QString& name, qint64 bytes, std::function<void()> whileHeld) {
        return std::thread([&, name, bytes, whileHeld] {
            DecodeBudget::Lease lease(budget, bytes);
            {
                std::lock_guard lock(mutex);
                order.append(name);
            }
            changed.notify_all();
            whileHeld();
        });
    };
    const auto waitFor = [&](int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() >= count; });
    };
    std::promise<void> releaseFirst;
    std::shared_future<void> firstReleased = releaseFirst.get_future().share();
    std::thread a = take("a", 60, [firstReleased] { firstReleased.wait(); });
    ASSERT_TRUE(waitFor(1));
    // 60 + 30 fit; then the huge one waits for an empty budget, and the small one
    // asked after it waits behind it.
    std::promise<void> releaseSecond;
    std::shared_future<void> secondReleased = releaseSecond.get_future().share();
    std::thread b = take("b", 30, [secondReleased] { secondReleased.wait(); });
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(budget.inFlight(), 90);
    std::thread huge = take("huge", 500, [&] { EXPECT_EQ(budget.inFlight(), 500); });
    ASSERT_TRUE(::waitFor([&] { return budget.waiting() == 1; }));
    std::thread c = take("c", 5, [] {});
    ASSERT_TRUE(::waitFor([&] { return budget.waiting() == 2; }));
    releaseFirst.set_value();
    a.join();
    EXPECT_EQ(budget.waiting(), 2); // 30 still held: the huge one is not alone yet
    releaseSecond.set_value();
    ASSERT_TRUE(waitFor(4));
    b.join();
    huge.join();
    c.join();
    EXPECT_EQ(order, QStringList({"a", "b", "huge", "c"}));
    EXPECT_EQ(budget.inFlight(), 0);
    EXPECT_EQ(budget.peak(), 500);
}
