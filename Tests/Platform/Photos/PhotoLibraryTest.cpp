/*
 * Tests a photo library made of a JSON index and a folder of originals. A test fills a
 * FakePhotoLibrary, writes it out and calls the library's functions; where it needs contents the
 * fake does not produce, it overwrites the index file itself. The index is the state they share:
 * an authorization answer or a deletion is stored there and shows in later calls. Authorization
 * and deletion answer through callbacks, which two helpers turn into plain return values by
 * waiting on a semaphore.
 */
#include "PhotoLibrary.h"
#include "FakePhotoLibrary.h"
#include "Fixture.h"
#include "PhotoScenes.h"

#include <QFile>
#include <QJsonArray>
#include <QSemaphore>

#include <gtest/gtest.h>

using namespace PhotoLibrary;

namespace {

// Noon in UTC, so neither the order nor the date depends on the time zone of the machine. d is a
// day of March, 1 to 31.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 3, d), QTime(12, 0), Qt::UTC);
}

QStringList ids(const QList<Asset>& assets)
{
    QStringList out;
    for (const Asset& a : assets)
        out << a.localIdentifier;
    return out;
}

// Blocks until the callback has run, which also keeps the locals it refers to alive. No event loop
// runs meanwhile, so the callback has to come during the call or from another thread; one queued
// to this thread would never arrive.
AuthorizationStatus requested()
{
    QSemaphore done;
    AuthorizationStatus answer = AuthorizationStatus::notDetermined;
    requestAuthorization([&](AuthorizationStatus s) {
        answer = s;
        done.release();
    });
    done.acquire();
    return answer;
}

struct Deleted {
    bool first = false;
    // An empty error does not mean success: a change can fail without giving a reason, so first
    // alone decides.
    std::optional<Error> second;
    QStringList notFound;
};

Deleted deleted(const QStringList& list)
{
    QSemaphore done;
    Deleted result;
    deleteAssets(list, [&](bool ok, std::optional<Error> e, const QStringList& notFound) {
        // The result is complete before the release, since the waiting thread may read it right
        // after.
        result = {ok, e, notFound};
        done.release();
    });
    done.acquire();
    return result;
}

} // namespace

TEST(PhotoLibrary, NoLibraryIsAuthorisedAndEmpty)
{
    Fixture fx;
    EXPECT_EQ(libraryPath(), fx.inHome("Pictures/Photos Library.photoslibrary"));
    EXPECT_EQ(authorizationStatus(), AuthorizationStatus::authorized);
    EXPECT_EQ(requested(), AuthorizationStatus::authorized);
    EXPECT_TRUE(fetchAssets(MediaType::image).isEmpty());
    // Asking and fetching must not create a library where there was none.
    EXPECT_FALSE(QFile::exists(indexPath()));
    EXPECT_FALSE(exists());
    // Nothing can be moved without an index, and no success is reported for it.
    EXPECT_FALSE(deleted({"X/L0/001"}).first);
    // An index that does not parse counts as no library: exists is false although the file is
    // there.
    Fixture::write(indexPath(), "{ not json");
    EXPECT_FALSE(exists());
    EXPECT_FALSE(deleted({"X/L0/001"}).first);
}

// Only a question nobody has answered is answered here, and the answer is kept.
TEST(PhotoLibrary, AuthorisationStates)
{
    Fixture fx;
    struct Case {
        std::optional<AuthorizationStatus> stored;
        AuthorizationStatus answer;
    } cases[] = {
        {std::nullopt, AuthorizationStatus::authorized},
        {AuthorizationStatus::notDetermined, AuthorizationStatus::authorized},
        {AuthorizationStatus::denied, AuthorizationStatus::denied},
        {AuthorizationStatus::restricted, AuthorizationStatus::restricted},
        {AuthorizationStatus::limited, AuthorizationStatus::limited},
        {AuthorizationStatus::authorized, AuthorizationStatus::authorized},
    };
    for (const Case& c : cases) {
        // A new library for each case, so that no answer carries over from the one before.
        FakePhotoLibrary lib;
        lib.setAuthorization(c.stored);
        lib.write();
        // An index without an entry reads as not determined, whereas a missing library reads as
        // authorized.
        EXPECT_EQ(authorizationStatus(), c.stored.value_or(AuthorizationStatus::notDetermined));
        EXPECT_EQ(requested(), c.answer);
        EXPECT_EQ(authorizationStatus(), c.answer);
        // Looks into the file as well, because an answer kept only in memory would be lost to the
        // next process.
        EXPECT_EQ(FakePhotoLibrary::index().value("authorization").toString(), statusName(c.answer));
    }
}

TEST(PhotoLibrary, FetchesLiveImagesOldestFirst)
{
    Fixture fx;
    FakePhotoLibrary lib;
    // All entries share one picture, so only their dates and options can account for what is
    // fetched.
    const QImage img = PhotoScenes::scene(1, QSize(120, 80));
    const QString late = lib.add(img, day(20));
    const QString undated = lib.add(img, std::nullopt);
    const QString early = lib.add(img, day(2));
    lib.add(img, day(1), FakePhotoLibrary::Options().type(MediaType::video));
    lib.add(img, day(3), FakePhotoLibrary::Options().deletedOn(day(25)));
    const QString sameDayA = lib.add(img, day(10), FakePhotoLibrary::Options().favourite().inAlbums({"A1"}));
    const QString sameDayB = lib.add(img, day(10), FakePhotoLibrary::Options().onlyInCloud());
    lib.addAlbum("A1", "假期");
    lib.write();

    const QList<Asset> images = fetchAssets(MediaType::image);
    // The undated picture comes first, then days 2, 10, 10 and 20; the two of day 10 stay in the
    // order they were added. The video of day 1 and the deleted picture of day 3 are missing.
    EXPECT_EQ(ids(images), (QStringList{undated, early, sameDayA, sameDayB, late}));
    EXPECT_EQ(images[2].pixelWidth, 120);
    EXPECT_EQ(images[2].pixelHeight, 80);
    EXPECT_TRUE(images[2].favorite);
    EXPECT_EQ(images[2].albums, QStringList{"A1"});
    EXPECT_TRUE(images[3].cloudOnly);
    EXPECT_EQ(fetchAssets(MediaType::video).size(), 1);
    // Fetching by identifier does not sort by date: late stays before early, as asked for. The
    // unknown identifier is dropped without an error.
    EXPECT_EQ(ids(fetchAssets(QStringList{late, early, "unknown"})), (QStringList{late, early}));
    ASSERT_EQ(albums().size(), 1);
    EXPECT_EQ(albums()[0].title, "假期");
    EXPECT_EQ(albums()[0].estimatedAssetCount, 1);
}

// The original's bytes as stored, with the type they are of.
TEST(PhotoLibrary, ImageData)
{
    Fixture fx;
    FakePhotoLibrary lib;
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString local = lib.add(img, day(1));
    lib.add(img, day(2), FakePhotoLibrary::Options().onlyInCloud());
    lib.write();
    const QList<Asset> assets = fetchAssets(MediaType::image);
    const auto data = requestImageData(assets[0]);
    ASSERT_TRUE(data);
    EXPECT_EQ(assets[0].localIdentifier, local);
    QFile original(assets[0].file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(data->bytes, original.readAll());
    EXPECT_EQ(data->contentType, "image/jpeg");
    // The second picture is only in the cloud, so there are no bytes to hand out.
    EXPECT_FALSE(requestImageData(assets[1]));

    // Bytes of no known type have none.
    original.close();
    QFile::resize(assets[0].file, 0);
    QFile garbage(assets[0].file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\x01\x02 not a picture");
    garbage.close();
    // The file kept its name, so the type must come from the contents. The bytes are still
    // delivered, only without a type.
    EXPECT_EQ(requestImageData(assets[0])->contentType, QString());
}

// The index is outside data: entries that do not hold together are left out, and an
// index that cannot be read is an empty library that nothing overwrites.
TEST(PhotoLibrary, HostileIndex)
{
    Fixture fx;
    FakePhotoLibrary lib;
    const QString good = lib.add(PhotoScenes::scene(2, QSize(90, 60)), day(5));
    QJsonObject index{{"authorization", "authorized"}};
    // Only the first entry survives. The others repeat its identifier, name a file outside the
    // originals by a relative or an absolute path, have an empty or a numeric identifier, or are
    // no object at all.
    QJsonArray assets = {
        QJsonObject{{"id", good}, {"file", "0/0.jpg"}, {"mediaType", "image"}, {"width", -5}, {"height", "tall"}},
        QJsonObject{{"id", good}, {"file", "0/other.jpg"}, {"mediaType", "image"}}, // identifier taken
        QJsonObject{{"id", "B/L0/001"}, {"file", "../../../etc/passwd"}, {"mediaType", "image"}},
        QJsonObject{{"id", "C/L0/001"}, {"file", "/etc/passwd"}, {"mediaType", "image"}},
        QJsonObject{{"id", ""}, {"file", "0/0.jpg"}, {"mediaType", "image"}},
        QJsonObject{{"id", 42}, {"file", "0/0.jpg"}, {"mediaType", "image"}},
        QJsonValue("not an asset"),
    };
    index.insert("assets", assets);
    Fixture::write(indexPath(), QJsonDocument(index).toJson());
    const QList<Asset> live = fetchAssets(MediaType::image);
    ASSERT_EQ(ids(live), QStringList{good});
    // A negative or non-numeric size does not cost the entry its place; the size just reads as 0.
    EXPECT_EQ(live[0].pixelWidth, 0);
    EXPECT_EQ(live[0].pixelHeight, 0);
    // Of two entries with one identifier the first wins, so the file is not other.jpg.
    EXPECT_EQ(live[0].file, originalsPath() + "/0/0.jpg");

    const QByteArray garbage = "{\"assets\": [";
    Fixture::write(indexPath(), garbage);
    EXPECT_TRUE(fetchAssets(MediaType::image).isEmpty());
    // An answer is normally stored in the index. Here storing it would replace contents that could
    // not be read, so it is given without being written, and the bytes are compared below to prove
    // it.
    EXPECT_EQ(requested(), AuthorizationStatus::authorized);
    EXPECT_FALSE(deleted({good}).first); // nothing was moved
    QFile f(indexPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

TEST(PhotoLibrary, ImagesComeFromOriginalsOnThisMachineOnly)
{
    Fixture fx;
    FakePhotoLibrary lib;
    lib.add(PhotoScenes::scene(3, QSize(800, 600)), day(1));
    lib.add(PhotoScenes::scene(4, QSize(800, 600)), day(2), FakePhotoLibrary::Options().onlyInCloud());
    lib.write();
    const QList<Asset> assets = fetchAssets(MediaType::image);
    ASSERT_EQ(assets.size(), 2);
    // Fitting takes the smaller scale: 512 / 800 = 0.64, and 600 * 0.64 = 384.
    EXPECT_EQ(requestImage(assets[0], QSize(512, 512), ContentMode::aspectFit).size(), QSize(512, 384));
    // Filling takes the larger scale, 220 / 600, so the width becomes 800 * 220 / 600 = 293 and
    // exceeds the box; nothing is cropped.
    EXPECT_EQ(requestImage(assets[0], QSize(220, 220), ContentMode::aspectFill).size(), QSize(293, 220));
    EXPECT_TRUE(requestImage(assets[1], QSize(512, 512), ContentMode::aspectFit).isNull());

    // A link inside the originals that leads out of the library delivers nothing.
    const QString outside =
        Fixture::write(fx.inHome("outside.jpg"), PhotoScenes::jpeg(PhotoScenes::scene(5, QSize(64, 64)), 90));
    // The link takes the original's name and leads to a valid JPEG, so an empty result can only be
    // due to where it leads.
    QFile::remove(assets[0].file);
    Fixture::symlink(outside, assets[0].file);
    EXPECT_TRUE(requestImage(assets[0], QSize(512, 512), ContentMode::aspectFit).isNull());
}

TEST(PhotoLibrary, DeletingMovesToRecentlyDeletedAndKeepsTheRest)
{
    Fixture fx;
    FakePhotoLibrary lib;
    const QImage img = PhotoScenes::scene(6, QSize(60, 40));
    const QString a = lib.add(img, day(1));
    const QString b = lib.add(img, day(2));
    const QString c = lib.add(img, day(3));
    lib.write();
    // Fields this application does not know survive the rewrite.
    QJsonObject index = FakePhotoLibrary::index();
    index.insert("version", 7);
    Fixture::write(indexPath(), QJsonDocument(index).toJson());

    lib.failChanges(Error{"磁盘已满"});
    const auto withError = deleted({a});
    EXPECT_FALSE(withError.first);
    ASSERT_TRUE(withError.second);
    EXPECT_EQ(withError.second->description, "磁盘已满");
    lib.failChanges(std::nullopt);
    // The same failure without a reason: the caller gets false and no error.
    const auto silent = deleted({a});
    EXPECT_FALSE(silent.first);
    EXPECT_FALSE(silent.second);
    // Neither failed attempt may have marked anything.
    EXPECT_EQ(fetchAssets(MediaType::image).size(), 3);

    lib.succeedChanges();
    // An identifier the index no longer has is named, never counted as moved; with
    // nothing else asked for, nothing was moved.
    const Deleted none = deleted({"gone/L0/001", "gone/L0/002"});
    EXPECT_FALSE(none.first);
    EXPECT_FALSE(none.second);
    EXPECT_EQ(none.notFound, (QStringList{"gone/L0/001", "gone/L0/002"}));
    EXPECT_EQ(fetchAssets(MediaType::image).size(), 3);
    // A partial match is a success: a and c are moved, and the missing identifier is reported
    // beside it.
    const Deleted some = deleted({a, c, "gone/L0/001"});
    EXPECT_TRUE(some.first);
    EXPECT_EQ(some.notFound, QStringList{"gone/L0/001"});
    EXPECT_EQ(ids(fetchAssets(MediaType::image)), QStringList{b});
    // Moved before is moved: nothing to report.
    const Deleted again = deleted({a});
    EXPECT_TRUE(again.first);
    EXPECT_TRUE(again.notFound.isEmpty());
    const QJsonObject after = FakePhotoLibrary::index();
    EXPECT_EQ(after.value("version").toInt(), 7);
    int marked = 0;
    for (const QJsonValue& v : after.value("assets").toArray())
        marked += v.toObject().contains("deleted") ? 1 : 0;
    // Moving marks an entry and leaves it in the index. a and c carry the mark, and moving a again
    // added no third.
    EXPECT_EQ(marked, 2);
}
