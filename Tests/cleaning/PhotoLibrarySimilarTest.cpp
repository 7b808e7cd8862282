/*
 * Drives PhotoLibrarySimilar against a fake photo library held in an index file, from scan to
 * grouping, selection and deletion. Most tests add pictures to the fake, call write() to put them
 * in the index, scan, and then compare groups, selection and message with what is expected. Scans
 * and deletions finish later than the call that starts them, so results are read only after
 * waitFor or settle. Deletions are checked on both sides: in the object's own state and in the
 * index, where a deleted photo carries a "deleted" key.
 */
#include "PhotoLibrarySimilar.h"
#include "FakePhotoLibrary.h"
#include "Fixture.h"
#include "Localization.h"
#include "PhotoScenes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using PhotoLibrary::AuthorizationStatus;

namespace {

// A fixed UTC start keeps dates independent of the machine's time zone. A larger d gives a newer
// photo, which the tests on order and keepers depend on.
QDateTime libraryDay(int d)
{
    return QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC).addDays(d);
}

// The same seed and size give pictures alike enough to be grouped, while different seeds stand for
// unrelated photos.
QImage libraryPicture(int seed, QSize size = QSize(300, 200))
{
    return PhotoScenes::scene(std::uint64_t(seed), size);
}

// The ASSERT sits in a helper, so on a timeout it records a failure and leaves only this function;
// the calling test runs on.
void searched(PhotoLibrarySimilar& lib, double threshold = 0.45)
{
    lib.scan(threshold);
    ASSERT_TRUE(waitFor([&] { return !lib.scanning(); }));
}

void deleted(PhotoLibrarySimilar& lib)
{
    // A failed deletion shows up as a message and a successful one also changes the groups, so
    // either signal ends the wait. Both are connected before deleteSelected() so that a signal
    // sent during that call is not missed.
    bool done = false;
    const auto c1 = QObject::connect(&lib, &PhotoLibrarySimilar::messageChanged, [&] { done = true; });
    const auto c2 = QObject::connect(&lib, &PhotoLibrarySimilar::groupsChanged, [&] { done = true; });
    lib.deleteSelected();
    waitFor([&] { return done; });
    // The lambdas hold a reference to the local `done`, and lib outlives this function, so the
    // connections must end here.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
}

QStringList memberIds(const PhotoLibrarySimilar::Group& g)
{
    QStringList ids;
    for (const PhotoLibrary::Asset& a : g.assets)
        ids << a.localIdentifier;
    return ids;
}

QStringList deletedInIndex()
{
    QStringList ids;
    for (const QJsonValue& v : FakePhotoLibrary::index().value("assets").toArray())
        if (v.toObject().contains("deleted"))
            ids << v.toObject().value("id").toString();
    // Sorting makes the result independent of index order; lists compared with it have to be
    // sorted too.
    ids.sort();
    return ids;
}

} // namespace

TEST(PhotoLibrarySimilar, ProgressEveryTwentiethPhoto)
{
    Fixture fx;
    FakePhotoLibrary fake;
    // 45 photos with seeds 200 to 244 give reports at 1, 21 and 41, and no two of them form a
    // group.
    for (int i = 0; i < 45; ++i)
        fake.add(libraryPicture(200 + i, QSize(120, 80)), libraryDay(i));
    fake.write();
    PhotoLibrarySimilar lib;
    QStringList seen;
    QObject listening; // ends the connection before `seen` goes
    QObject::connect(&lib, &PhotoLibrarySimilar::progressChanged, &listening, [&] {
        // Progress is empty again once the scan is over, and that change is not one of the reports
        // being counted.
        if (!lib.progress().isEmpty())
            seen << lib.progress();
    });
    searched(lib);
    EXPECT_EQ(seen,
              (QStringList{L("正在分析照片 {0}/{1}", 1, 45), L("正在分析照片 {0}/{1}", 21, 45),
                           L("正在分析照片 {0}/{1}", 41, 45)}));
    EXPECT_TRUE(lib.progress().isEmpty());
    EXPECT_TRUE(lib.groups().isEmpty());
    EXPECT_FALSE(lib.message());
}

// The keeper has the most pixels; on a tie the older photo stays. A photo that is
// only in the cloud is never analysed.
TEST(PhotoLibrarySimilar, GroupsAndKeepers)
{
    Fixture fx;
    FakePhotoLibrary fake;
    // The copies have 400x267 = 106,800, 500x333 = 166,500 and 800x533 = 426,400 pixels. The
    // largest is also the newest, so keeping it shows that pixels outrank age.
    const QImage a = libraryPicture(1, QSize(800, 533));
    const QString a1 = fake.add(a.scaled(400, 267), libraryDay(1));
    const QString a2 = fake.add(a.scaled(500, 333), libraryDay(2));
    const QString a3 = fake.add(a, libraryDay(3));
    const QImage b = libraryPicture(2);
    const QString b1 = fake.add(b, libraryDay(4));
    const QString b2 = fake.add(b, libraryDay(5));
    // This has the same picture as b1 and b2, so it would appear as a third member of their group
    // if it were analysed.
    fake.add(b, libraryDay(6), FakePhotoLibrary::Options().onlyInCloud());
    fake.add(libraryPicture(3), libraryDay(7));
    fake.write();

    PhotoLibrarySimilar lib;
    searched(lib);
    ASSERT_EQ(lib.groups().size(), 2);
    // Looking groups up by their first photo leaves the order of the groups open, while the order
    // inside a group, oldest first, is still checked.
    QHash<QString, PhotoLibrarySimilar::Group> byFirst;
    for (const auto& g : lib.groups())
        byFirst.insert(g.assets.first().localIdentifier, g);
    EXPECT_EQ(memberIds(byFirst.value(a1)), (QStringList{a1, a2, a3}));
    EXPECT_EQ(byFirst.value(a1).keep, a3);
    EXPECT_EQ(memberIds(byFirst.value(b1)), (QStringList{b1, b2}));
    EXPECT_EQ(byFirst.value(b1).keep, b1);
    // After a scan everything but the keepers is ticked.
    EXPECT_EQ(lib.selected(), (QSet<QString>{a1, a2, b2}));
}

TEST(PhotoLibrarySimilar, DeletingShrinksGroupsAndRetriesAfterFailure)
{
    Fixture fx;
    FakePhotoLibrary fake;
    const QImage a = libraryPicture(4);
    const QString a1 = fake.add(a, libraryDay(1));
    const QString a2 = fake.add(a, libraryDay(2));
    const QImage b = libraryPicture(5);
    const QString b1 = fake.add(b, libraryDay(3));
    const QString b2 = fake.add(b, libraryDay(4));
    const QString b3 = fake.add(b, libraryDay(5));
    const QString b4 = fake.add(b, libraryDay(6));
    fake.write();

    PhotoLibrarySimilar lib;
    searched(lib);
    ASSERT_EQ(lib.groups().size(), 2);
    // The identities are copied now because the groups are replaced by the deletion below.
    QList<QUuid> before;
    for (const auto& g : lib.groups())
        before << g.id;
    // The user unticks two photos and ticks the keeper of the second group.
    lib.setChecked(b2, false);
    lib.setChecked(b3, false);
    lib.setChecked(b1, true);
    // The scan ticks a2, b2, b3 and b4; taking out b2 and b3 and adding b1 leaves these three.
    const QSet<QString> chosen{a2, b1, b4};
    ASSERT_EQ(lib.selected(), chosen);

    fake.failChanges(PhotoLibrary::Error{"The library is locked."});
    deleted(lib);
    EXPECT_EQ(lib.message(), "The library is locked.");
    EXPECT_EQ(lib.groups().size(), 2);
    // A failed deletion must leave the ticks alone, or the retry further down would send other
    // photos.
    EXPECT_EQ(lib.selected(), chosen);
    // A failure without an error (the library has no readable index) changes
    // nothing and says so.
    fake.failChanges(std::nullopt);
    lib.deleteSelected();
    settle();
    EXPECT_EQ(lib.message(), L("照片没有删除：照片图库不存在或读不出来。"));
    EXPECT_EQ(lib.groups().size(), 2);
    EXPECT_TRUE(deletedInIndex().isEmpty());

    // The retry sends the same photos.
    fake.succeedChanges();
    deleted(lib);
    QStringList expected{a2, b1, b4};
    expected.sort();
    EXPECT_EQ(deletedInIndex(), expected);
    EXPECT_EQ(lib.message(), L("已移到“最近删除”，30 天内可在照片 App 里恢复"));
    // The first group is down to one photo and leaves; the second keeps its keeper's
    // identifier though that photo is gone, under a new identity.
    ASSERT_EQ(lib.groups().size(), 1);
    // Without a2 the first group holds only a1, and without b1 and b4 the second still has two
    // photos.
    EXPECT_EQ(memberIds(lib.groups()[0]), (QStringList{b2, b3}));
    EXPECT_EQ(lib.groups()[0].keep, b1);
    EXPECT_FALSE(before.contains(lib.groups()[0].id));
    // The remaining b2 and b3 were unticked by the user and are not ticked again when the group is
    // rebuilt.
    EXPECT_TRUE(lib.selected().isEmpty());
}

// A library whose index went away since the scan: nothing is reported as moved
// and the groups stay.
TEST(PhotoLibrarySimilar, DeletingFromALibraryWithoutIndexFails)
{
    Fixture fx;
    FakePhotoLibrary fake;
    const QString a1 = fake.add(libraryPicture(4), libraryDay(1));
    const QString a2 = fake.add(libraryPicture(4), libraryDay(2));
    fake.write();
    PhotoLibrarySimilar lib;
    searched(lib);
    ASSERT_EQ(lib.groups().size(), 1);
    ASSERT_FALSE(lib.selected().isEmpty());

    // An empty entry stands for a missing index file, the other for one that exists but cannot be
    // parsed.
    for (const QByteArray& index : {QByteArray(), QByteArray("{ not json")}) {
        QFile::remove(PhotoLibrary::indexPath());
        if (!index.isEmpty())
            Fixture::write(PhotoLibrary::indexPath(), index);
        lib.deleteSelected();
        // Both rounds expect the same text, so the test lets events run instead of waiting for a
        // message change.
        settle();
        EXPECT_EQ(lib.message(), L("照片没有删除：照片图库不存在或读不出来。")) << index.toStdString();
        EXPECT_EQ(lib.groups().size(), 1);
        EXPECT_FALSE(lib.selected().isEmpty());
    }
}

// Photos that left the library since the scan are never reported as moved to
// "最近删除": with none of them left, nothing was done, and the page says which
// it could not find.
TEST(PhotoLibrarySimilar, PhotosNoLongerInTheLibraryAreNotReportedAsMoved)
{
    Fixture fx;
    FakePhotoLibrary fake;
    fake.add(libraryPicture(4), libraryDay(1));
    fake.add(libraryPicture(4), libraryDay(2));
    fake.write();
    PhotoLibrarySimilar lib;
    searched(lib);
    ASSERT_EQ(lib.groups().size(), 1);
    ASSERT_EQ(lib.selected().size(), 1);

    // The chosen photo goes from the index behind the page's back.
    QJsonObject index = FakePhotoLibrary::index();
    // The index is rebuilt from the unselected entries and written back, so the ticked photo is
    // absent altogether, not marked as deleted.
    QJsonArray kept;
    for (const QJsonValue& v : index.value("assets").toArray()) {
        if (!lib.selected().contains(v.toObject().value("id").toString()))
            kept.append(v);
    }
    index.insert("assets", kept);
    Fixture::write(PhotoLibrary::indexPath(), QJsonDocument(index).toJson());

    lib.deleteSelected();
    settle();
    EXPECT_EQ(lib.message(), L("照片没有删除：选中的 {0} 张照片已不在照片图库里。", Count(1)));
    EXPECT_TRUE(deletedInIndex().isEmpty());
}

// Scanning without a library says there is none, which differs from a library
// without similar photos.
TEST(PhotoLibrarySimilar, ScanningWithoutALibrarySaysSo)
{
    Fixture fx;
    PhotoLibrarySimilar lib;
    EXPECT_FALSE(lib.scanned());
    searched(lib);
    // A scan that found no library still counts as done.
    EXPECT_TRUE(lib.scanned());
    EXPECT_TRUE(lib.groups().isEmpty());
    EXPECT_EQ(lib.message(), L("没有找到照片图库：{0} 不存在或读不出来。", "~/Pictures/Photos Library.photoslibrary"));

    // The fake is created only now so that the first scan meets no library. Its single photo
    // cannot form a group, and the second scan must also clear the earlier message.
    FakePhotoLibrary fake;
    fake.add(libraryPicture(4), libraryDay(1));
    fake.write();
    searched(lib);
    EXPECT_TRUE(lib.groups().isEmpty());
    EXPECT_FALSE(lib.message());
}

// Having no stored status counts as permission to search, as does limited access. Each case gets
// its own fixture, library and object, so no status or message carries over.
TEST(PhotoLibrarySimilar, AccessDecidesWhetherItSearches)
{
    struct Case {
        std::optional<AuthorizationStatus> stored;
        bool searches;
    } cases[] = {
        {std::nullopt, true},
        {AuthorizationStatus::authorized, true},
        {AuthorizationStatus::limited, true},
        {AuthorizationStatus::denied, false},
        {AuthorizationStatus::restricted, false},
    };
    for (const Case& c : cases) {
        Fixture fx;
        FakePhotoLibrary fake;
        fake.add(libraryPicture(6), libraryDay(1));
        fake.add(libraryPicture(6), libraryDay(2));
        fake.setAuthorization(c.stored);
        fake.write();
        PhotoLibrarySimilar lib;
        searched(lib);
        EXPECT_EQ(lib.groups().size(), c.searches ? 1 : 0);
        // The message is wrapped in std::optional because both branches of the conditional need a
        // common type with std::nullopt.
        EXPECT_EQ(lib.message(),
                  c.searches ? std::nullopt : std::optional(L("需要允许访问照片：系统设置 → 隐私与安全性 → 照片")));
    }
}

TEST(PhotoLibrarySimilar, ASecondScanWhileOneRunsIsIgnored)
{
    Fixture fx;
    FakePhotoLibrary fake;
    for (int i = 0; i < 6; ++i)
        fake.add(libraryPicture(7), libraryDay(i));
    fake.write();
    PhotoLibrarySimilar lib;
    QSignalSpy results(&lib, &PhotoLibrarySimilar::groupsChanged);
    lib.scan(0.45);
    lib.scan(0.45);
    ASSERT_TRUE(waitFor([&] { return !lib.scanning(); }));
    // A second scan, had it been queued, would report after the first one ends; settling gives it
    // time to show up in the count.
    settle();
    EXPECT_EQ(results.size(), 1);
    ASSERT_EQ(lib.groups().size(), 1);
    EXPECT_EQ(lib.groups()[0].assets.size(), 6);
}
