#include "SimilarScanner.h"
#include "ByteCount.h"
#include "FS.h"
#include "Fixture.h"
#include "Localization.h"
#include "PhotoScenes.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace {

using Groups = QList<QList<qsizetype>>;

QDateTime day(int d)
{
    return QDateTime(QDate(2023, 5, 1), QTime(9, 0), Qt::UTC).addDays(d);
}

// JPEG bytes with zeros after the end of the picture (which readers ignore), to a
// length of at least `atLeast`: generated pictures compress better than photographs.
QByteArray padded(QByteArray bytes, qint64 atLeast)
{
    if (bytes.size() < atLeast)
        bytes.append(QByteArray(atLeast - bytes.size(), '\0'));
    return bytes;
}

QString writeJpeg(const QString& path, const QImage& image, int quality = 90, qint64 atLeast = 60000)
{
    return Fixture::write(path, padded(PhotoScenes::jpeg(image, quality), atLeast));
}

// A small JPEG padded to an exact length.
QString writePadded(const QString& path, const QImage& image, qint64 size)
{
    const QByteArray bytes = PhotoScenes::jpeg(image, 80);
    EXPECT_LT(bytes.size(), size);
    return Fixture::write(path, padded(bytes, size));
}

// Creation dates the test decides, as birth times cannot be set.
struct Dates {
    QHash<QString, QDateTime> byPath;
    SimilarScanner::DateSource source() const
    {
        return [this](const QString& path) -> std::optional<QDateTime> {
            const auto it = byPath.constFind(path);
            return it == byPath.constEnd() ? std::nullopt : std::optional(*it);
        };
    }
};

struct Scan {
    QList<CleanItem> items;
    QStringList reports;
};

Scan scan(const QStringList& roots, const Dates& dates, double threshold = 0.45)
{
    Scan s;
    s.items = SimilarScanner::scanFolders(
        roots, threshold, [&s](const QString& t) { s.reports << t; }, dates.source());
    return s;
}

// The groups as lists of file names, in the result's order.
QList<QStringList> namesByGroup(const QList<CleanItem>& items)
{
    QList<QStringList> out;
    QString title;
    for (const CleanItem& item : items) {
        if (out.isEmpty() || item.groupTitle() != title)
            out.append(QStringList());
        title = item.groupTitle();
        out.last() << item.title;
    }
    return out;
}

QImage picture(int seed, QSize size = QSize(640, 427))
{
    return PhotoScenes::scene(std::uint64_t(seed), size);
}

} // namespace

// The grouping over a table of distances: the window, the strict threshold, and the
// comparisons that fail.
TEST(SimilarScanner, GroupingOverADistanceTable)
{
    const auto pairTable = [](QList<QPair<qsizetype, qsizetype>> close, float value = 0.f) {
        return [close, value](qsizetype i, qsizetype j) -> std::optional<float> {
            return close.contains({j, i}) || close.contains({i, j}) ? value : 1.f;
        };
    };
    const std::vector<bool> all(40, true);
    struct Case {
        const char* what;
        std::vector<bool> present;
        SimilarScanner::Distance distance;
        Groups expected;
    } cases[] = {
        {"30 apart are compared", all, pairTable({{0, 30}}), {{0, 30}}},
        {"31 apart are not", all, pairTable({{0, 31}}), {}},
        {"chains reach beyond the window", all, pairTable({{0, 25}, {25, 39}}), {{0, 25, 39}}},
        {"equal to the threshold does not join", all, pairTable({{3, 4}}, 0.45f), {}},
        {"just below joins", all, pairTable({{3, 4}}, std::nextafter(0.45f, 0.f)), {{3, 4}}},
        {"not a number does not join", all, pairTable({{3, 4}}, NAN), {}},
        {"a failed comparison is skipped",
         all,
         [](qsizetype i, qsizetype j) -> std::optional<float> {
             if ((i == 6 && j == 5) || (i == 7 && j == 6))
                 return std::nullopt;
             return (i == 6 && j == 2) || (i == 7 && j == 5) ? 0.f : 1.f;
         },
         {{2, 6}, {5, 7}}},
        {"groups in the order of their first member, members ascending",
         all,
         pairTable({{9, 12}, {1, 20}, {12, 3}}),
         {{1, 20}, {3, 9, 12}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimilarScanner::group(c.present, 0.45f, c.distance), c.expected) << c.what;

    // A picture without a fingerprint is never compared.
    std::vector<bool> holes(10, true);
    holes[4] = false;
    const Groups none = SimilarScanner::group(holes, 0.45f, [](qsizetype i, qsizetype j) -> std::optional<float> {
        EXPECT_TRUE(i != 4 && j != 4);
        return 1.f;
    });
    EXPECT_TRUE(none.isEmpty());
}

TEST(SimilarScanner, NothingToAnalyse)
{
    Fixture fx;
    Fixture::mkdir(fx.inHome("Empty"));
    Fixture::write(fx.inHome("Notes/readme.txt"), QByteArray(60000, 'x'));
    const Scan none = scan({fx.inHome("Empty"), fx.inHome("Notes"), fx.inHome("Missing")}, {});
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.reports.isEmpty());

    writeJpeg(fx.inHome("One/a.jpg"), picture(1));
    const Scan one = scan({fx.inHome("One")}, {});
    EXPECT_TRUE(one.items.isEmpty());
    EXPECT_EQ(one.reports, QStringList{L("正在分析图片 {0}/{1}", 1, 1)});
}

// Which files the walk takes: every accepted copy of one picture joins its group, so
// the group lists exactly what was taken.
TEST(SimilarScanner, WhatTheWalkTakes)
{
    Fixture fx;
    const QString r = fx.inHome("Photos");
    const QImage a = picture(2);
    writeJpeg(r + "/a.jpg", a);
    writeJpeg(r + "/upper.JPG", a, 85);
    QImageWriter tiff(r + "/sub/a.TIFF", "tiff");
    Fixture::mkdir(r + "/sub");
    ASSERT_TRUE(tiff.write(a));
    writePadded(r + "/exact.jpg", a.scaled(200, 133), 51200);
    writePadded(r + "/small.jpg", a.scaled(200, 133), 51199);
    // Only the name tells an image: a JPEG named .gif is not taken.
    writeJpeg(r + "/a.gif", a);
    a.save(r + "/a.bmp", "BMP");
    writeJpeg(r + "/photo.png.txt", a);
    writeJpeg(r + "/.hidden.jpg", a);
    writeJpeg(r + "/.hidden/a.jpg", a);
    writeJpeg(r + "/deep/er/Caches/a.jpg", a);
    writeJpeg(r + "/deep/node_modules/a.jpg", a);
    writeJpeg(r + "/deep/Library/a.jpg", a);
    writeJpeg(r + "/Album.photoslibrary/originals/a.jpg", a);
    Fixture::symlink(r + "/a.jpg", r + "/link.jpg");
    // A root is walked whatever its own name; folders below it are tested.
    writeJpeg(fx.inHome("Caches/root.jpg"), a);

    Dates dates;
    const Scan s = scan({r, r + "/sub", fx.inHome("Caches")}, dates);
    ASSERT_EQ(namesByGroup(s.items).size(), 1);
    QStringList taken = namesByGroup(s.items).first();
    taken.sort();
    EXPECT_EQ(taken, (QStringList{"a.TIFF", "a.jpg", "exact.jpg", "root.jpg", "upper.JPG"}));
    // Overlapping roots: the file under both is one candidate, analysed once.
    EXPECT_EQ(s.reports, QStringList{L("正在分析图片 {0}/{1}", 1, 5)});
}

// A chosen folder that is itself a link (a Pictures folder kept on another disk)
// is walked; links below it still are not.
TEST(SimilarScanner, AChosenRootThatIsALinkIsWalked)
{
    Fixture fx;
    const QImage a = picture(6);
    writeJpeg(fx.inHome("Disk/Pictures/a.jpg"), a);
    writeJpeg(fx.inHome("Disk/Pictures/b.jpg"), a, 85);
    writeJpeg(fx.inHome("Elsewhere/c.jpg"), a);
    Fixture::symlink(fx.inHome("Elsewhere"), fx.inHome("Disk/Pictures/Linked"));
    Fixture::symlink(fx.inHome("Disk/Pictures"), fx.inHome("Pictures"));
    const Scan s = scan({fx.inHome("Pictures")}, {});
    ASSERT_EQ(namesByGroup(s.items).size(), 1);
    QStringList names = namesByGroup(s.items).first();
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(s.items.first().url.startsWith(fx.inHome("Pictures/")));
}

// Fingerprints made and compared a block at a time, holding only the window the
// comparison needs, group exactly as all of them at once: across block edges, and
// with the window's limit (30 before, not 31).
TEST(SimilarScanner, BlockwiseGroupingMatchesTheWholeSet)
{
    constexpr qsizetype n = 100;
    // Noise pictures: each seed its own picture; some seeds come back later.
    const auto seedAt = [](qsizetype i) -> int {
        switch (i) {
        case 14: return 0;  // 14 after picture 0, inside one block
        case 45: return 15; // 30 after picture 15, across a block edge
        case 77: return 46; // 31 after picture 46: too far apart
        case 90: return 60;
        case 95: return 60; // the same again, 5 after 90
        default: return int(i);
        }
    };
    const auto noise = [](int seed) {
        QImage image(48, 32, QImage::Format_RGB32);
        quint32 state = quint32(seed) * 2654435761u + 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                image.setPixel(x, y, state >> 8);
            }
        return image.scaled(384, 256);
    };
    const auto picture = [&](qsizetype i) { return i == 50 ? QImage() : noise(seedAt(i)); };
    const Groups whole = SimilarScanner::group(SimilarScanner::featurePrints(n, picture, [](qsizetype) {}), 0.45f);
    QList<qsizetype> announced;
    const Groups blockwise = SimilarScanner::groupPictures(
        n, picture, [&](qsizetype k) { announced.append(k); }, 0.45f, 16);
    EXPECT_EQ(blockwise, whole);
    EXPECT_EQ(blockwise, (Groups{{0, 14}, {15, 45}, {60, 90, 95}}));
    ASSERT_EQ(announced.size(), n);
    EXPECT_TRUE(std::is_sorted(announced.begin(), announced.end()));
}

TEST(SimilarScanner, ProgressBeforeEveryTenthImage)
{
    Fixture fx;
    for (int i = 0; i < 21; ++i)
        writeJpeg(fx.inHome(QString("P/%1.jpg").arg(i)), picture(100 + i, QSize(320, 213)));
    const Scan s = scan({fx.inHome("P")}, {});
    EXPECT_EQ(s.reports,
              (QStringList{L("正在分析图片 {0}/{1}", 1, 21), L("正在分析图片 {0}/{1}", 11, 21),
                           L("正在分析图片 {0}/{1}", 21, 21)}));
}

// Copies the way photos are copied and edited find each other, HEIC included.
TEST(SimilarScanner, DerivedCopiesGroupWithTheirPicture)
{
    Fixture fx;
    using namespace PhotoScenes;
    const QString r = fx.inHome("Edits");
    const QImage a = picture(3, QSize(900, 600));
    Dates dates;
    const auto put = [&](const QString& name, const QByteArray& bytes, int d) {
        dates.byPath.insert(Fixture::write(r + '/' + name, padded(bytes, 60000)), day(d));
    };
    put("a.jpg", jpeg(a, 92), 0);
    put("b-reencoded.jpg", jpeg(a, 60), 1);
    put("c-small.jpg", jpeg(a.scaled(450, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90), 2);
    put("d-turned.jpg", jpeg(storedForOrientation(a, 6), 90, 6), 3);
    put("e-recoloured.jpg", jpeg(recolour(a, {0.1, 1.15, 1.3}), 90), 4);
    put("f-cropped.jpg", jpeg(crop(a, 0.06, 0.03, 0.02, 0.05), 90), 5);
    const QByteArray heicBytes = heic(a, 95);
    ASSERT_GE(heicBytes.size(), SimilarScanner::minSize);
    put("g.heic", heicBytes, 6);
    put("unrelated.jpg", jpeg(picture(4, QSize(900, 600)), 90), 7);
    const Scan s = scan({r}, dates);
    EXPECT_EQ(namesByGroup(s.items),
              (QList<QStringList>{{"a.jpg", "b-reencoded.jpg", "c-small.jpg", "d-turned.jpg", "e-recoloured.jpg",
                                   "f-cropped.jpg", "g.heic"}}));
}

TEST(SimilarScanner, KeepersTitlesAndOrder)
{
    Fixture fx;
    const QString r = fx.inHome("Keep");
    Dates dates;
    // Three identical copies: the oldest is kept, written last so the date decides.
    const QByteArray same = padded(PhotoScenes::jpeg(picture(5), 90), 60000);
    dates.byPath.insert(Fixture::write(r + "/same3.jpg", same), day(3));
    dates.byPath.insert(Fixture::write(r + "/same2.jpg", same), day(2));
    dates.byPath.insert(Fixture::write(r + "/same1.jpg", same), day(1));
    // More pixels win over more bytes.
    const QImage b = picture(6, QSize(800, 533));
    dates.byPath.insert(writeJpeg(r + "/b-small-heavy.jpg", b.scaled(400, 267), 95, 90000), day(4));
    dates.byPath.insert(writeJpeg(r + "/b-large-light.jpg", b, 90, 70000), day(5));
    // With equal pixels the larger file wins; an undated file sorts first.
    const QImage c = picture(7);
    writeJpeg(r + "/c-undated-light.jpg", c, 90, 60000);
    dates.byPath.insert(writeJpeg(r + "/c-heavy.jpg", c, 90, 80000), day(6));

    const Scan s = scan({r}, dates);
    const QList<QStringList> groups = namesByGroup(s.items);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (QStringList{"same1.jpg", "same2.jpg", "same3.jpg"}));
    EXPECT_EQ(s.items[0].group, L("#{0} · {1} 张 · 可释放 {2}", 1, 3, ByteCount::file(2 * same.size())));
    // Groups of equal size keep the grouping's order: the undated picture's group first.
    EXPECT_EQ(groups[1], (QStringList{"c-undated-light.jpg", "c-heavy.jpg"}));
    EXPECT_EQ(groups[2], (QStringList{"b-small-heavy.jpg", "b-large-light.jpg"}));
    EXPECT_TRUE(s.items[3].group->startsWith("#2 · 2 张")) << qPrintable(*s.items[3].group);
    EXPECT_TRUE(s.items[5].group->startsWith("#3 · 2 张")) << qPrintable(*s.items[5].group);

    QHash<QString, CleanItem> byName;
    for (const CleanItem& item : s.items)
        byName.insert(item.title, item);
    const auto kept = [&](const QString& name) { return !byName.value(name).preselected; };
    EXPECT_TRUE(kept("same1.jpg"));
    EXPECT_FALSE(kept("same2.jpg"));
    EXPECT_FALSE(kept("same3.jpg"));
    EXPECT_TRUE(kept("b-large-light.jpg"));
    EXPECT_FALSE(kept("b-small-heavy.jpg"));
    EXPECT_TRUE(kept("c-heavy.jpg"));
    EXPECT_FALSE(kept("c-undated-light.jpg"));

    const CleanItem keeper = byName.value("same1.jpg");
    EXPECT_EQ(keeper.detail, L("【保留·分辨率最高】") + "~/Keep");
    EXPECT_EQ(byName.value("same2.jpg").detail, "~/Keep");
    EXPECT_EQ(keeper.size, same.size());
    EXPECT_EQ(keeper.date, day(1));
    EXPECT_EQ(keeper.risk, Risk::safe);
    EXPECT_TRUE(keeper.related.isEmpty());
    EXPECT_EQ(byName.value("c-undated-light.jpg").date, SimilarScanner::distantPast());
}

TEST(SimilarScanner, AGroupIsTitledAgainAfterThePicturesLeft)
{
    Fixture fx;
    const QString r = fx.inHome("Left");
    const QImage a = picture(8, QSize(900, 600));
    Dates dates;
    // In date order: the kept picture, then a small heavy copy, then a mid-sized light one.
    dates.byPath.insert(writeJpeg(r + "/a-large.jpg", a, 92, 70000), day(0));
    dates.byPath.insert(writeJpeg(r + "/b-small-heavy.jpg", a.scaled(450, 300), 90, 95000), day(1));
    dates.byPath.insert(writeJpeg(r + "/c-mid-light.jpg", a.scaled(600, 400), 90, 65000), day(2));
    dates.byPath.insert(writeJpeg(r + "/d-small-light.jpg", a.scaled(450, 300), 90, 60000), day(3));
    const QList<CleanItem> found = scan({r}, dates).items;
    ASSERT_EQ(namesByGroup(found).size(), 1);
    ASSERT_EQ(found.size(), 4);
    ASSERT_TRUE(found[0].group->startsWith("#1 · 4 张"));
    const QString mark = L("【保留·分辨率最高】");

    struct Case {
        QStringList gone;
        QString kept;
        qint64 freed;
    };
    const QList<Case> cases = {
        {{"b-small-heavy.jpg"}, "a-large.jpg", 65000 + 60000},
        // The picture a new scan would keep: the most pixels, not the first or the heaviest left.
        {{"a-large.jpg"}, "c-mid-light.jpg", 95000 + 60000},
        {{"a-large.jpg", "c-mid-light.jpg"}, "b-small-heavy.jpg", 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gone.join(",").toStdString());
        QList<CleanItem> left;
        for (const CleanItem& item : found)
            if (!c.gone.contains(item.title))
                left << item;
        QList<CleanItem*> members;
        for (CleanItem& item : left)
            members << &item;
        SimilarScanner::retitle({members});
        const QString title = L("#{0} · {1} 张 · 可释放 {2}", 1, Count(left.size()), ByteCount::file(c.freed));
        for (const CleanItem& item : left) {
            EXPECT_EQ(item.groupTitle(), title);
            const bool kept = item.title == c.kept;
            EXPECT_EQ(item.preselected, !kept) << qPrintable(item.title);
            EXPECT_EQ(item.detail, (kept ? mark : QString()) + "~/Left") << qPrintable(item.title);
        }
    }

    // A title this scanner did not make is left alone.
    CleanItem other = found[1];
    other.group = QString("其他");
    SimilarScanner::retitle({{&other}});
    EXPECT_EQ(other.group, QString("其他"));
}
