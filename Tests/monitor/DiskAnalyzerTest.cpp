/*
 * Checks a folder listing by itself, then the analyzer that fills such listings, measures their
 * items and searches for large files. An analyzer test chooses a path, calls load() and waits
 * until loading() turns false, since the folder is read and measured away from the main thread;
 * scanBigFiles() and scanningBig() pair up in the same way. Some tests measure real files made
 * through Fixture. Others pass in a sizer or a walker, so that the test decides which sizes
 * arrive, when they arrive and how often they were asked for.
 */
#include "DiskAnalyzer.h"
#include "Fixture.h"
#include "PathBytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Entry = DiskAnalyzer::Entry;

// A sizer that holds every measurement until the test lets its path go, and
// answers the size the test set for it.
struct HeldSizer {
    // Guards the state shared between the test and the threads that measure; the wait below gives
    // it up, so several measurements can be held at once.
    std::mutex mutex;
    std::condition_variable changed;
    // Paths let go one time each: the measurement that gets through takes its path out again, so a
    // later one of the same path is held anew.
    QSet<QString> released;
    // Once set it stays set, and from then on no measurement waits.
    bool all = false;
    // Filled before the wait, in the order the measurements start, so it counts the held ones as
    // well as the finished ones.
    QStringList asked;
    QHash<QString, qint64> sizes;

    // The returned function keeps a pointer to this object. The tests therefore declare the
    // HeldSizer before the analyzer, which makes the analyzer go first at the end of the scope.
    DiskAnalyzer::Sizer sizer()
    {
        return [this](const QString& path) {
            std::unique_lock lock(mutex);
            asked.append(path);
            changed.notify_all();
            // The condition is looked at before sleeping, so a path released before it was asked
            // for passes straight through. Waking for another path's release just leads back to
            // sleep.
            changed.wait(lock, [&] { return all || released.contains(path); });
            released.remove(path);
            // Read after the wait, so a size the test changes while the call is held is the one
            // returned. A path without a set size answers 1000.
            return sizes.value(path, 1000);
        };
    }
    void release(const QString& path)
    {
        std::lock_guard lock(mutex);
        released.insert(path);
        changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(mutex);
        all = true;
        changed.notify_all();
    }
    // Hands out a copy made under the lock, so the test can read it while further measurements
    // append.
    QStringList askedNow()
    {
        std::lock_guard lock(mutex);
        return asked;
    }
    int calls() { return int(askedNow().size()); }
};

// A large-file search over made-up items: name and allocated size, all regular files.
DiskAnalyzer::Walker items(QList<std::pair<QString, qint64>> list, std::atomic<int>* calls = nullptr)
{
    // The list is captured by value and outlives the caller's braces. Names may contain slashes:
    // "top/big/inner.bin" under root "/d" is reported as "/d/top/big/inner.bin".
    return [list, calls](const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each) {
        // Counts walks, not items. The counter is atomic because the search calls this from
        // another thread than the one that reads it.
        if (calls)
            ++*calls;
        for (const auto& [name, size] : list) {
            const std::string path = (root + u'/' + name).toStdString();
            each({path, true, size});
        }
        return true;
    };
}

// Works for a Listing as well as for a list of entries. An unmeasured entry gives its bare name
// and a measured one adds its size, so "a" and "a=0" stay different results.
template <typename List>
QStringList names(const List& list)
{
    QStringList out;
    for (const Entry& e : list)
        out.append(e.name() + (e.size ? u'=' + QString::number(*e.size) : QString()));
    return out;
}

// A file of exactly `bytes` allocated on disk, or false where the file system
// cannot promise that.
bool allocate(const QString& path, qint64 bytes)
{
    Fixture::write(path);
    const int fd = ::open(PathBytes::encode(path).constData(), O_WRONLY);
    // Reserves real blocks. Merely setting the length would leave a sparse file, whose allocated
    // size stays near zero.
    const bool ok = fd >= 0 && ::fallocate(fd, 0, 0, bytes) == 0;
    struct stat st {};
    // st_blocks counts units of 512 bytes, so 104857600 bytes must give exactly 204800. A file
    // system that rounds up or adds blocks of its own fails here, and the caller skips its test.
    const bool exact = ok && ::fstat(fd, &st) == 0 && qint64(st.st_blocks) * 512 == bytes;
    if (fd >= 0)
        ::close(fd);
    return exact;
}

} // namespace

TEST(DiskAnalyzer, SortsBySizeThenName)
{
    DiskAnalyzer::Listing list("/r");
    for (const auto& [name, isDir, size] : std::vector<std::tuple<std::string, bool, std::optional<qint64>>>{
             {"b", false, 5}, {"z", false, {}}, {"a", false, 5}, {"zero", true, 0}, {"B", false, {}}, {"c", false, 9}})
        list.append(name, isDir, size);
    list.sort();
    // Equal sizes by name; unmeasured after every measured one, also after zero,
    // by an ordinal comparison ("B" before "z").
    EXPECT_EQ(names(list), QStringList({"c=9", "a=5", "b=5", "zero=0", "B", "z"}));
    // The folder flag has to move with its row: "zero" was appended fourth and is fourth again
    // after sorting, behind 9, 5 and 5.
    EXPECT_TRUE(list[3].isDir);
    EXPECT_EQ(list[3].url, "/r/zero");
}

// Names are kept as their first bytes beside the size and the rest elsewhere: the
// order, the names and the paths are the same whichever part two names differ in.
TEST(DiskAnalyzer, LongAndShortNamesSortAndReadWhole)
{
    // The names built on this run of 16 equal bytes are 15 to 18 bytes long, so some differ only
    // in their last byte and others only in length.
    const std::string head(16, 'x');
    const std::vector<std::string> given{head + "b",         head, head + "a",  head + "ab",
                                         head.substr(0, 15), "x",  head + "aa", "照片-2024-01-01-长名字.jpg"};
    // The root ends in a slash here, yet the paths expected below have just one slash between root
    // and name.
    DiskAnalyzer::Listing list("/r/");
    for (const std::string& name : given)
        list.append(name, false, 7);
    // This name is expected to be dropped: the size check below allows only the eight names in
    // `given`.
    list.append(std::string(300, 'n'), false, 7); // longer than any file system allows
    list.sort();
    std::vector<std::string> sorted = given;
    // std::string compares bytes as unsigned values, so the Chinese name, which starts with a byte
    // above 0x7f, comes after every name made of x. All sizes are 7, which leaves the order to the
    // names alone.
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(list.size(), qsizetype(sorted.size()));
    for (qsizetype row = 0; row < list.size(); ++row) {
        EXPECT_EQ(list.nameBytes(row).toStdString(), sorted[size_t(row)]);
        EXPECT_EQ(list.path(row), "/r/" + QString::fromStdString(sorted[size_t(row)]));
        // The question is whether the row is the given path or lies below it. The row itself and
        // its root answer yes; something inside the row, or a sibling sharing its first 16 bytes,
        // answers no.
        EXPECT_TRUE(list.isOrIsInside(row, list.path(row)));
        EXPECT_TRUE(list.isOrIsInside(row, "/r"));
        EXPECT_FALSE(list.isOrIsInside(row, list.path(row) + "/inner"));
        EXPECT_FALSE(list.isOrIsInside(row, "/r/" + QString::fromStdString(head + "zz")));
    }
    // "/rr" only begins with the same letters as the root "/r"; folders must match by whole names.
    EXPECT_FALSE(list.isOrIsInside(0, "/rr"));
}

// A copy handed to another thread keeps what it was given when the original changes.
TEST(DiskAnalyzer, ACopyOfAListingKeepsItsOwnRows)
{
    DiskAnalyzer::Listing list("/r");
    for (const char* name : {"one", "two-with-a-long-name-beyond-its-head", "three"})
        list.append(name, false, std::nullopt);
    const DiskAnalyzer::Listing copy = list;
    list.setSize(0, 10);
    // The last row goes and the append below takes its place with another long name. Were any
    // storage still shared, the copy's third row or its long second name would show it.
    list.removeRows([](qsizetype row) { return row == 2; });
    list.append("four-with-a-long-name-beyond-its-head", true, 4);
    EXPECT_EQ(names(copy), QStringList({"one", "two-with-a-long-name-beyond-its-head", "three"}));
    EXPECT_EQ(
        names(list),
        QStringList({"one=10", "two-with-a-long-name-beyond-its-head", "four-with-a-long-name-beyond-its-head=4"}));
}

TEST(DiskAnalyzer, ListsTheFolderAndMeasuresItsChildren)
{
    Fixture fx;
    const QString home = fx.home();
    Fixture::writeSized(home + "/Projects/app/src/main.cpp", 9000);
    Fixture::writeSized(home + "/Projects/notes.txt", 5000);
    Fixture::writeSized(home + "/Foo.app/Contents/MacOS/Foo", 20000);
    Fixture::writeSized(home + "/.hidden", 100);
    Fixture::write(home + "/.DS_Store", "x");
    Fixture::mkdir(home + "/Empty");
    // The link stands beside the folder it points to, so following it would count the contents of
    // Projects twice in the total.
    Fixture::symlink(home + "/Projects", home + "/Link");

    DiskAnalyzer analyzer;
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    QHash<QString, Entry> byName;
    for (const Entry& e : analyzer.entries())
        byName.insert(e.name(), e);
    EXPECT_EQ(QSet<QString>(byName.keyBegin(), byName.keyEnd()),
              QSet<QString>({"Projects", "Foo.app", ".hidden", "Empty", "Link"}));
    EXPECT_TRUE(byName["Projects"].isDir);
    EXPECT_TRUE(byName["Empty"].isDir);
    // A package is one item with its full size; a link is never followed.
    EXPECT_FALSE(byName["Foo.app"].isDir);
    // FS::size on the whole package is the yardstick, so the one row must cover the file three
    // levels down.
    EXPECT_EQ(byName["Foo.app"].size, FS::size(home + "/Foo.app"));
    EXPECT_GT(*byName["Foo.app"].size, 0);
    EXPECT_FALSE(byName["Link"].isDir);
    EXPECT_EQ(byName["Link"].size, 0);
    EXPECT_EQ(byName["Projects"].size,
              FS::size(home + "/Projects/app/src/main.cpp") + FS::size(home + "/Projects/notes.txt"));
    // .DS_Store is neither listed nor added to the total, so its size has to come off the home
    // folder's full size before the two can agree.
    EXPECT_EQ(analyzer.total(), FS::size(home) - FS::size(home + "/.DS_Store"));
    // No path was set, so the analyzer started at the home folder.
    EXPECT_EQ(analyzer.path(), QStringList{home});
}

TEST(DiskAnalyzer, AChosenRootThatIsALinkIsFollowedOnce)
{
    Fixture fx;
    Fixture::writeSized(fx.inHome("Real/photo.jpg"), 5000);
    Fixture::mkdir(fx.inHome("Real/Albums"));
    Fixture::symlink(fx.inHome("Elsewhere"), fx.inHome("Real/Albums/Link"));
    // Large enough to be noticed: had the inner link been followed, Albums would show these bytes
    // instead of 0.
    Fixture::writeSized(fx.inHome("Elsewhere/big"), 90000);
    Fixture::symlink(fx.inHome("Real"), fx.inHome("Pictures"));

    DiskAnalyzer analyzer;
    analyzer.setPath({fx.inHome("Pictures")});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    // Listed under the name the user chose; the link inside is still not followed.
    EXPECT_EQ(names(analyzer.entries()), QStringList({"photo.jpg=8192", "Albums=0"}));
    EXPECT_EQ(analyzer.entries().first().url, fx.inHome("Pictures/photo.jpg"));
    EXPECT_TRUE(analyzer.entries().last().isDir);

    // One level further down the link is a row itself, shown as a plain item of size 0 rather than
    // as a folder to open.
    analyzer.setPath({fx.inHome("Pictures"), fx.inHome("Pictures/Albums")});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    ASSERT_EQ(analyzer.entries().size(), 1);
    EXPECT_FALSE(analyzer.entries().first().isDir);
    EXPECT_EQ(analyzer.entries().first().size, 0);
}

// Each arriving size costs the main thread a fixed amount of work, whatever the
// folder holds: the whole list is walked a fixed number of times per load.
TEST(DiskAnalyzer, AFlatFolderIsWalkedWholeAFixedNumberOfTimes)
{
    Fixture fx;
    QList<qint64> passes;
    for (const int files : {50, 3000}) {
        const QString folder = fx.inHome(QString("flat%1").arg(files));
        Fixture::mkdir(folder);
        for (int i = 0; i < files; ++i)
            Fixture::write(folder + QString("/f%1").arg(i));
        // A constant answer keeps the disk out of it, leaving only the analyzer's own passes over
        // its list to count.
        DiskAnalyzer analyzer([](const QString&) { return qint64(4096); });
        analyzer.setPath({folder});
        analyzer.load();
        ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
        ASSERT_EQ(analyzer.entries().size(), files);
        EXPECT_EQ(analyzer.total(), 4096 * qint64(files));
        passes.append(analyzer.listPasses());
    }
    // 60 times as many files must not add a single pass.
    EXPECT_EQ(passes[0], passes[1]);
    EXPECT_LE(passes[1], 2);
}

TEST(DiskAnalyzer, EmptyAndCachedFoldersStartNoMeasurement)
{
    Fixture fx;
    Fixture::mkdir(fx.inHome("Empty"));
    Fixture::write(fx.inHome("Full/a"), "aaaa");
    Fixture::write(fx.inHome("Full/b"), "bb");
    // Nothing is held in this test; the sizer serves to count calls.
    HeldSizer held;
    held.releaseAll();
    DiskAnalyzer analyzer(held.sizer());

    analyzer.setPath({fx.inHome("Empty")});
    analyzer.load();
    EXPECT_TRUE(analyzer.loading()); // the listing is read away from the main thread
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    EXPECT_TRUE(analyzer.entries().isEmpty());
    EXPECT_EQ(analyzer.total(), 0);
    EXPECT_EQ(analyzer.measuring(), 0);

    analyzer.setPath({fx.inHome("Full")});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    // One call each for a and b. Both get the default 1000, which makes the total of 2000 below.
    EXPECT_EQ(held.calls(), 2);
    // Index 0 is the first folder of the path, here Full itself, so it is listed again. Both sizes
    // come from the cache and the count of calls stays at 2.
    analyzer.go(0);
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    EXPECT_EQ(analyzer.total(), 2000);
    EXPECT_EQ(analyzer.measuring(), 0);
    EXPECT_EQ(held.calls(), 2);
}

TEST(DiskAnalyzer, ALeftFolderFillsTheCacheButNotTheNewList)
{
    Fixture fx;
    const QString a = fx.inHome("A"), b = fx.inHome("B");
    Fixture::write(a + "/one");
    Fixture::write(a + "/two");
    Fixture::write(b + "/three");
    HeldSizer held;
    held.sizes = {{a + "/one", 10}, {a + "/two", 20}, {b + "/three", 30}};
    DiskAnalyzer analyzer(held.sizer());
    analyzer.setPath({a});
    analyzer.load();
    // Both measurements of A must be under way before the path changes, otherwise there would be
    // no late results to sort out.
    ASSERT_TRUE(waitFor([&] { return held.calls() == 2; }));

    analyzer.setPath({b});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return held.calls() == 3 && !analyzer.entries().isEmpty(); }));
    held.release(a + "/one");
    held.release(a + "/two");
    // Of three running measurements the two from A have ended. Their sizes must not have touched
    // the list of B, whose only row is still unmeasured.
    ASSERT_TRUE(waitFor([&] { return analyzer.measuring() == 1; }));
    EXPECT_EQ(names(analyzer.entries()), QStringList{"three"});
    held.release(b + "/three");
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    EXPECT_EQ(names(analyzer.entries()), QStringList{"three=30"});

    // Back again: the sizes measured meanwhile show with the listing.
    analyzer.setPath({a});
    analyzer.load();
    // Listens only once load() has been called, before the event loop runs again. No single size
    // may arrive, because the listing already comes with both from the cache, sorted 20 before 10.
    QSignalSpy sized(&analyzer, &DiskAnalyzer::entriesSized);
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    EXPECT_EQ(sized.size(), 0);
    EXPECT_EQ(names(analyzer.entries()), QStringList({"two=20", "one=10"}));
    EXPECT_EQ(held.calls(), 3);
}

TEST(DiskAnalyzer, RowsKeepTheirPlaceUntilTheLastSizeArrives)
{
    Fixture fx;
    for (const char* n : {"a", "b", "c"})
        Fixture::write(fx.inHome(n));
    HeldSizer held;
    held.sizes = {{fx.inHome("a"), 100}, {fx.inHome("b"), 200}, {fx.inHome("c"), 300}};
    DiskAnalyzer analyzer(held.sizer());
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return held.calls() == 3 && analyzer.entries().size() == 3; }));
    // Attached after the three rows are there, so the change that brought the listing itself is
    // not counted.
    QSignalSpy wholes(&analyzer, &DiskAnalyzer::entriesChanged);
    QSignalSpy singles(&analyzer, &DiskAnalyzer::entriesSized);
    EXPECT_EQ(names(analyzer.entries()), QStringList({"a", "b", "c"}));

    held.release(fx.inHome("c"));
    ASSERT_TRUE(waitFor([&] { return singles.size() == 1; }));
    // Both arguments are 2, the row where c stands; the arrival of its size has not moved it to
    // the top.
    EXPECT_EQ(singles[0], QVariantList({2, 2}));
    held.release(fx.inHome("a"));
    ASSERT_TRUE(waitFor([&] { return singles.size() == 2; }));
    EXPECT_EQ(names(analyzer.entries()), QStringList({"a=100", "b", "c=300"}));
    EXPECT_TRUE(analyzer.loading());
    // The total grows with the sizes known so far: 300 for c and 100 for a, while b is still out.
    EXPECT_EQ(analyzer.total(), 400);
    EXPECT_EQ(wholes.size(), 0);

    held.release(fx.inHome("b"));
    // The last size is announced by entriesChanged in place of entriesSized, since now the rows
    // are sorted and every position may differ.
    ASSERT_TRUE(waitFor([&] { return wholes.size() == 1; }));
    EXPECT_EQ(singles.size(), 2);
    EXPECT_EQ(names(analyzer.entries()), QStringList({"c=300", "b=200", "a=100"}));
}

TEST(DiskAnalyzer, SixMeasurementsAtOnceTheNewestFolderFirst)
{
    Fixture fx;
    for (int i = 0; i < 10; ++i)
        Fixture::write(fx.inHome(QString("old/%1").arg(i)));
    Fixture::write(fx.inHome("new/x"));
    HeldSizer held;
    DiskAnalyzer analyzer(held.sizer());
    analyzer.setPath({fx.inHome("old")});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return held.calls() == 6; }));
    // More would start from the main thread's turns, which these are.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(held.calls(), 6);
    EXPECT_EQ(analyzer.measuring(), 6);

    analyzer.setPath({fx.inHome("old"), fx.inHome("new")});
    analyzer.load();
    // Shown, so its paths wait at the front.
    ASSERT_TRUE(waitFor([&] { return analyzer.entries().size() == 1; }));
    // Ending one of the six frees one slot. Four children of "old" have waited longer, but the
    // seventh call must go to the folder now shown.
    held.release(held.askedNow().first());
    ASSERT_TRUE(waitFor([&] { return held.calls() == 7; }));
    EXPECT_EQ(held.askedNow().last(), fx.inHome("new/x"));
    held.releaseAll();
    ASSERT_TRUE(waitFor([&] { return analyzer.measuring() == 0; }));
    // Every child of the folder left behind was still measured once.
    EXPECT_EQ(held.calls(), 11);
}

TEST(DiskAnalyzer, TrashTakesTheItemOutOfBothListsAndTheCache)
{
    Fixture fx;
    const QString base = fx.base() + "/disk";
    Fixture::writeSized(base + "/top/keep.txt", 5000);
    Fixture::writeSized(base + "/top/big/inner.bin", 8000);
    Fixture::writeSized(base + "/top/big/deeper/more.bin", 8000);
    Fixture::writeSized(base + "/top/other.bin", 8000);
    int measured = 0;
    DiskAnalyzer analyzer(
        [&measured](const QString& p) {
            ++measured;
            return FS::size(p);
        },
        items({{"top/big/inner.bin", 300'000'000},
               {"top/big/deeper/more.bin", 200'000'000},
               {"top/other.bin", 150'000'000}}));
    // Two levels, so that trashing something in "top" can be checked against both its own list and
    // the size "base" holds for it.
    analyzer.setPath({base, base + "/top"});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    analyzer.scanBigFiles();
    ASSERT_TRUE(waitFor([&] { return !analyzer.scanningBig(); }));
    ASSERT_EQ(analyzer.bigFiles().size(), 3);
    // Lists "base" once, which puts the size of "top" into the cache. Without this the last part
    // could not tell a dropped size from one never measured.
    analyzer.go(0);
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    analyzer.setPath({base, base + "/top"});
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    const qint64 before = analyzer.total();
    const qint64 bigSize = FS::size(base + "/top/big");
    const int measuredBefore = measured;

    // A failed move changes nothing.
    const auto missing = analyzer.trash(base + "/top/gone");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, 4);
    EXPECT_EQ(analyzer.entries().size(), 3);

    // An empty result means success, hence ASSERT_FALSE.
    ASSERT_FALSE(analyzer.trash(base + "/top/big"));
    EXPECT_FALSE(QFile::exists(base + "/top/big"));
    EXPECT_EQ(names(analyzer.entries()), QStringList({"keep.txt=8192", "other.bin=8192"}));
    EXPECT_EQ(analyzer.total(), before - bigSize);
    // Both large files inside "big" leave together with the folder. The one left keeps its made-up
    // size from the walker, which is unrelated to the 8192 bytes on disk.
    EXPECT_EQ(names(analyzer.bigFiles()), QStringList{"other.bin=150000000"});

    // The folders above it are measured again; its siblings are not.
    analyzer.go(0);
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    // "base" has the single child "top", and its cached size went with the trash, so exactly one
    // measurement is added.
    EXPECT_EQ(measured, measuredBefore + 1);
    EXPECT_EQ(analyzer.entries().first().size, FS::size(base + "/top"));
}

TEST(DiskAnalyzer, ASizeMeasuredAcrossATrashIsMeasuredAgain)
{
    Fixture fx;
    const QString folder = fx.inHome("folder");
    Fixture::writeSized(folder + "/a", 4096);
    Fixture::writeSized(folder + "/b", 4096);
    HeldSizer held;
    held.sizes = {{folder, 999}};
    DiskAnalyzer analyzer(held.sizer());
    analyzer.load();
    // The measurement of "folder" has started and is held, so the trash below surely falls in the
    // middle of it.
    ASSERT_TRUE(waitFor([&] { return held.calls() == 1; }));
    ASSERT_FALSE(analyzer.trash(folder + "/a"));
    // The held call reads its size after the wait and so answers 4096 too. It is the second call,
    // not the value, that shows the first result was put aside.
    held.sizes = {{folder, 4096}};
    held.releaseAll();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    EXPECT_EQ(held.calls(), 2);
    EXPECT_EQ(names(analyzer.entries()), QStringList{"folder=4096"});
}

TEST(DiskAnalyzer, LargestFilesFromTheRoot)
{
    Fixture fx;
    QList<std::pair<QString, qint64>> files{{"exact", 104'857'600}, {"below", 104'857'599}, {"small", 10}};
    // The sizes run from 200 to 229 million and then repeat, so f00 and f30 are equal, as are f29
    // and f59. That gives 30 pairs to test ties with.
    for (int i = 0; i < 60; ++i)
        files.append({QString("f%1").arg(i, 2, 10, QChar('0')), 200'000'000 + qint64(i % 30) * 1'000'000});
    DiskAnalyzer analyzer({}, items(files));
    // The path is two folders deep, but the results below lie directly under home: the search
    // starts at the first folder of the path.
    analyzer.setPath({fx.home(), fx.inHome("deep")});
    analyzer.scanBigFiles();
    ASSERT_TRUE(waitFor([&] { return !analyzer.scanningBig(); }));
    const QList<Entry>& found = analyzer.bigFiles();
    ASSERT_EQ(found.size(), 50);
    // Largest first; of equal sizes the one met first; below 100 MiB never.
    EXPECT_EQ(found[0].url, fx.home() + "/f29");
    EXPECT_EQ(found[1].url, fx.home() + "/f59");
    EXPECT_EQ(found[0].size, 229'000'000);
    EXPECT_FALSE(found[0].isDir);
    // Fifty places hold 25 pairs, from 229 down to 205 million. "exact" passes the limit but is
    // crowded out, which is why a second, shorter search follows.
    EXPECT_EQ(found[49].size, 205'000'000);

    DiskAnalyzer few({}, items({{"exact", 104'857'600}, {"below", 104'857'599}, {"bigger", 104'857'601}}));
    few.scanBigFiles();
    ASSERT_TRUE(waitFor([&] { return !few.scanningBig(); }));
    // The limit itself counts as large; one byte less does not.
    EXPECT_EQ(names(few.bigFiles()), QStringList({"bigger=104857601", "exact=104857600"}));
}

TEST(DiskAnalyzer, SearchReportsEvery2000ItemsAndRunsOnce)
{
    Fixture fx;
    QList<std::pair<QString, qint64>> files;
    for (int i = 0; i < 4500; ++i)
        files.append({QString::number(i), 1});
    std::atomic<int> walks = 0;
    std::mutex gate;
    // Locked before the search starts, so the walker stands still and the second scanBigFiles()
    // surely comes while the first search is running.
    gate.lock();
    const DiskAnalyzer::Walker listed = items(files, &walks);
    DiskAnalyzer analyzer({}, [&](const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each) {
        std::lock_guard wait(gate);
        return listed(root, each);
    });
    QStringList progress;
    QObject listening; // ends the connection before `progress` goes
    QObject::connect(&analyzer, &DiskAnalyzer::bigProgressChanged, &listening,
                     [&] { progress.append(analyzer.bigProgress()); });
    analyzer.scanBigFiles();
    EXPECT_TRUE(analyzer.scanningBig());
    analyzer.scanBigFiles();
    gate.unlock();
    ASSERT_TRUE(waitFor([&] { return !analyzer.scanningBig(); }));
    EXPECT_EQ(walks, 1);
    // 4500 items give reports at 2000 and 4000. The remaining 500 give none, and the empty text at
    // the end clears the message.
    EXPECT_EQ(progress, QStringList({"已检查 2000 个文件…", "已检查 4000 个文件…", ""}));
    // Every item has size 1, far below the limit, so items are counted for progress whether or not
    // they qualify.
    EXPECT_TRUE(analyzer.bigFiles().isEmpty());
}

TEST(DiskAnalyzer, LargestFilesOnDisk)
{
    Fixture fx;
    const QString home = fx.home();
    // The second size is 4096 bytes under the limit, the nearest one that still fills whole blocks
    // of that size.
    if (!allocate(home + "/Movies/exact.mov", 104'857'600) || !allocate(home + "/.cache/below.bin", 104'853'504)
        || !allocate(home + "/Foo.app/Contents/Resources/inside.pak", 110'002'176))
        GTEST_SKIP() << "this file system cannot allocate files of an exact size";
    Fixture::symlink(home + "/Movies", home + "/MoviesLink");
    DiskAnalyzer analyzer;
    analyzer.scanBigFiles();
    ASSERT_TRUE(waitFor([&] { return !analyzer.scanningBig(); }));
    // The search looks inside a package, although the folder listing shows it as one item.
    // exact.mov appears once, so it was not met again through MoviesLink.
    EXPECT_EQ(names(analyzer.bigFiles()), QStringList({"inside.pak=110002176", "exact.mov=104857600"}));
    EXPECT_EQ(analyzer.bigFiles()[1].url, home + "/Movies/exact.mov");
}

// Names in GBK and Latin-1, as Windows disks and older archives leave them, are
// measured, listed among the largest files and trashed as the items they are; the
// valid name a lossy decoding would give stands beside them and is left alone.
TEST(DiskAnalyzer, NamesThatAreNotUtf8AreMeasuredAndTrashedThemselves)
{
    Fixture fx;
    const QString home = fx.home();
    const QString gbk = home + u'/' + PathBytes::decode("\xd6\xd0\xce\xc4");
    const QString latin1 = home + u'/' + PathBytes::decode("caf\xe9.bin");
    // These three bytes are the UTF-8 form of U+FFFD, the replacement character. A lossy decoding
    // of the Latin-1 name would end up at exactly this file.
    const QString twin = home + u'/' + PathBytes::decode("caf\xef\xbf\xbd.bin");
    if (!allocate(gbk + "/video.bin", 104'857'600))
        GTEST_SKIP() << "this file system cannot allocate files of an exact size";
    Fixture::writeSized(latin1, 20000);
    Fixture::write(twin, "twin");

    DiskAnalyzer analyzer;
    analyzer.load();
    ASSERT_TRUE(waitFor([&] { return !analyzer.loading(); }));
    QHash<QString, Entry> byPath;
    for (const Entry& e : analyzer.entries())
        byPath.insert(e.url, e);
    // Keyed by path, so two names decoded to the same text would fall together and leave fewer
    // than three.
    ASSERT_EQ(byPath.size(), 3);
    EXPECT_EQ(byPath[gbk].size, 104'857'600);
    EXPECT_GE(byPath[latin1].size.value_or(0), 20000);
    // The twin holds four bytes. A size of 20000 or more here would mean that its neighbour had
    // been measured in its place.
    EXPECT_LT(byPath[twin].size.value_or(0), 20000);

    analyzer.scanBigFiles();
    ASSERT_TRUE(waitFor([&] { return !analyzer.scanningBig(); }));
    ASSERT_EQ(analyzer.bigFiles().size(), 1);
    EXPECT_EQ(analyzer.bigFiles()[0].url, gbk + "/video.bin");
    // The reported path must lead back to the file on disk, through a folder whose name is not
    // valid UTF-8.
    EXPECT_EQ(FS::size(analyzer.bigFiles()[0].url), 104'857'600);

    EXPECT_EQ(analyzer.trash(latin1), std::nullopt);
    EXPECT_EQ(Fixture::read(twin), "twin");
    EXPECT_FALSE(FS::exists(latin1));
    EXPECT_EQ(analyzer.trash(gbk), std::nullopt);
    EXPECT_FALSE(FS::exists(gbk));
    // Only the twin is left: both trashed items are gone and nothing was left behind under a
    // changed name.
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}
