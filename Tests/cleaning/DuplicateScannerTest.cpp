#include "DuplicateScanner.h"
#include "ByteCount.h"
#include "DirWalker.h"
#include "FS.h"
#include "Fixture.h"
#include "PathBytes.h"
#include "TrashRun.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// Changes the byte at `offset` (the last one when negative).
void flipByte(const QString& path, qint64 offset = -1)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 at = offset < 0 ? f.size() - 1 : offset;
    f.seek(at);
    char c = 0;
    f.getChar(&c);
    f.seek(at);
    f.putChar(char(c ^ 1));
}

// Each group as "kept,other,…" with paths relative to the root.
QStringList groupsOf(const QList<CleanItem>& items, const QString& root)
{
    QStringList out;
    QString current;
    QString title;
    for (const CleanItem& i : items) {
        const QString rel = i.url.mid(root.size() + 1);
        if (i.groupTitle() != title) {
            if (!current.isEmpty())
                out << current;
            current = rel;
            title = i.groupTitle();
        } else {
            current += "," + rel;
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

} // namespace

TEST(DuplicateScanner, Sha256OfWholeFilesAndHeads)
{
    Fixture fx;
    const QString abc = Fixture::write(fx.inHome("abc"), "abc");
    EXPECT_EQ(DuplicateScanner::sha256(abc)->toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DuplicateScanner::sha256(abc, 0)->toHex(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DuplicateScanner::sha256(abc, 2), DuplicateScanner::sha256(Fixture::write(fx.inHome("ab"), "ab")));
    const QString big = Fixture::writeSized(fx.inHome("big"), 3 * 1048576 + 5);
    const QString head = Fixture::writeSized(fx.inHome("head"), 65536);
    EXPECT_EQ(DuplicateScanner::sha256(big, 65536), DuplicateScanner::sha256(head));
    EXPECT_NE(DuplicateScanner::sha256(big), DuplicateScanner::sha256(head));
    EXPECT_FALSE(DuplicateScanner::sha256(fx.inHome("missing")).has_value());
    // A folder opens but every read of it fails: no digest of the nothing read.
    EXPECT_FALSE(DuplicateScanner::sha256(Fixture::mkdir(fx.inHome("folder"))).has_value());
}

TEST(DuplicateScanner, FilesThatCannotBeReadToTheEndLeaveTheCandidates)
{
    // Three equal copies; two of them lose their tail while they are being compared
    // (a download replaced, a disk that fails part-way). What is left of them is
    // equal, but neither may stand for a copy of the listed size.
    struct Case {
        qint64 size;
        const char* stage; // the progress text before which the tails go
    };
    for (const Case& c : {Case{5000, "正在比对内容"}, Case{300000, "正在计算完整哈希"}}) {
        Fixture fx;
        const QString r = fx.inHome("Scan");
        for (const char* name : {"a", "b", "c"})
            Fixture::writeSized(r + "/" + name, c.size, 'h');
        bool cut = false;
        const auto items = DuplicateScanner::scan({r}, 1, [&](const QString& text) {
            if (cut || !text.startsWith(c.stage))
                return;
            cut = true;
            for (const char* name : {"b", "c"})
                ASSERT_EQ(truncate((r + "/" + name).toLocal8Bit().constData(), c.size / 2), 0);
        });
        EXPECT_TRUE(cut);
        EXPECT_TRUE(items.isEmpty()) << c.size << ": " << groupsOf(items, r).join(" ").toStdString();
    }
}

TEST(DuplicateScanner, WhichFilesGroupTogether)
{
    Fixture fx;
    const QString r = fx.inHome("Scan");
    // Small files compare by their head digest alone.
    Fixture::writeSized(r + "/small/a", 5000, 'a');
    Fixture::writeSized(r + "/small/b", 5000, 'a');
    Fixture::writeSized(r + "/small/c", 5000, 'b');
    // Large files equal at the head but not at the tail are no duplicates.
    Fixture::writeSized(r + "/tail/a", 200001, 'c');
    flipByte(Fixture::writeSized(r + "/tail/b", 200001, 'c'));
    Fixture::writeSized(r + "/whole/a", 200002, 'd');
    Fixture::writeSized(r + "/whole/b", 200002, 'd');
    // A hard link is the same file; with one real copy it makes a pair, not three.
    Fixture::writeSized(r + "/link/a", 7001, 'e');
    ASSERT_EQ(link((r + "/link/a").toLocal8Bit(), (r + "/link/hard").toLocal8Bit()), 0);
    Fixture::writeSized(r + "/link/z", 7001, 'e');
    Fixture::writeSized(r + "/alone/lonely", 7002, 'e');
    Fixture::symlink(r + "/small/a", r + "/symlink-to-a");
    // The minimum size: exactly minSize counts, one byte less does not.
    Fixture::writeSized(r + "/min/a", 1000, 'f');
    Fixture::writeSized(r + "/min/b", 1000, 'f');
    Fixture::writeSized(r + "/min/c", 999, 'f');
    Fixture::writeSized(r + "/min/d", 999, 'f');
    // Never considered: hidden items, packages, skipped names, known data, projects.
    for (const char* p : {".hidden", "dir/.hiddenfile", ".hiddendir/x", "Bundle.app/Contents/x", "node_modules/x",
                          "Caches/x", "DerivedData/x", "proj/src/x"})
        Fixture::writeSized(r + "/excluded/" + p, 6000, 'g');
    Fixture::writeSized(fx.inHome("Movies/CapCut/x"), 6000, 'g');
    Fixture::write(r + "/excluded/proj/package.json", "{}");
    Fixture::writeSized(r + "/excluded/one", 6000, 'g');

    const QList<CleanItem> items = DuplicateScanner::scan({r, r + "/whole", fx.inHome("Movies")}, 1000, {},
                                                          [](const QString&) { return std::nullopt; });
    QStringList groups = groupsOf(items, r);
    for (QString& g : groups) {
        // Whichever name of the hard-linked file the walk meets first stands for it.
        QStringList parts = g.replace("link/hard", "link/a").split(",");
        parts.sort();
        g = parts.join(",");
    }
    groups.sort();
    EXPECT_EQ(groups, QStringList({"link/a,link/z", "min/a,min/b", "small/a,small/b", "whole/a,whole/b"}))
        << groups.join(" ").toStdString();

    // A root that is itself a project is walked; with no minimum, empty files group.
    const QString proj = r + "/excluded/proj";
    Fixture::writeSized(proj + "/copy", 6000, 'g');
    Fixture::write(proj + "/e1");
    Fixture::write(proj + "/e2");
    QStringList projGroups = groupsOf(DuplicateScanner::scan({proj}, 0, {}), proj);
    projGroups.sort();
    EXPECT_EQ(projGroups.size(), 2);
    EXPECT_TRUE(projGroups.contains("e1,e2") || projGroups.contains("e2,e1")) << projGroups.join(" ").toStdString();
}

TEST(DuplicateScanner, OrderTitlesKeptCopyAndProgress)
{
    Fixture fx;
    const QString r = fx.inHome("Scan");
    Fixture::writeSized(r + "/three/late", 1000000, 'a');
    Fixture::writeSized(r + "/three/early", 1000000, 'a');
    Fixture::writeSized(r + "/three/unknown", 1000000, 'a');
    Fixture::writeSized(r + "/two/x/longer-name", 1500000, 'b');
    Fixture::writeSized(r + "/two/short", 1500000, 'b');
    // Enough pairs that the digests are spread over several threads.
    for (int i = 0; i < 24; ++i) {
        Fixture::writeSized(r + QString("/many/%1-a").arg(i), 70000 + i, char('a' + i % 20));
        Fixture::writeSized(r + QString("/many/%1-b").arg(i), 70000 + i, char('a' + i % 20));
    }
    const QDateTime t0(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QMap<QString, QDateTime> dates = {
        {"late", t0.addDays(3)},
        {"early", t0},
        {"longer-name", t0},
        {"short", t0},
    };
    const auto dateOf = [&](const QString& path) -> std::optional<QDateTime> {
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        if (dates.contains(name))
            return dates[name];
        if (name.contains('-'))
            return t0;
        return std::nullopt;
    };
    QStringList progress;
    const QList<CleanItem> items = DuplicateScanner::scan(
        {r}, 1, [&](const QString& t) { progress << t; }, dateOf);

    ASSERT_EQ(items.size(), 5 + 48);
    EXPECT_EQ(items[0].group.value_or(""), "#1  early · 3 份 · 可释放 " + ByteCount::file(2000000));
    EXPECT_EQ(items[0].title, "early");
    EXPECT_EQ(items[0].detail, "【保留·最早】~/Scan/three/early");
    EXPECT_FALSE(items[0].preselected);
    EXPECT_EQ(items[1].title, "late");
    EXPECT_TRUE(items[1].preselected);
    EXPECT_EQ(items[1].detail, "~/Scan/three/late");
    EXPECT_EQ(items[2].title, "unknown");
    EXPECT_FALSE(items[2].date.has_value());
    EXPECT_EQ(items[2].size, 1000000);
    EXPECT_EQ(items[3].group.value_or(""), "#2  short · 2 份 · 可释放 " + ByteCount::file(1500000));
    EXPECT_EQ(items[3].title, "short");
    EXPECT_EQ(items[4].title, "longer-name");
    EXPECT_TRUE(items[5].group->startsWith("#3  "));
    EXPECT_TRUE(items.last().group->startsWith("#26  "));
    for (int i = 5; i + 2 < items.size(); i += 2)
        EXPECT_GE(items[i].size, items[i + 2].size);
    for (const CleanItem& i : items) {
        EXPECT_EQ(i.risk, Risk::safe);
        EXPECT_TRUE(i.related.isEmpty());
    }

    // One text per file taken, one per head digest, one per full digest.
    EXPECT_EQ(progress.filter("已扫描").size(), 53);
    EXPECT_EQ(progress[52], "已扫描 53 个文件…");
    const QStringList compares = progress.filter("正在比对内容");
    ASSERT_EQ(compares.size(), 53);
    for (int i = 0; i < compares.size(); ++i)
        EXPECT_TRUE(compares[i].startsWith(QString("正在比对内容 %1/53：").arg(i + 1)));
    EXPECT_EQ(progress.filter("正在计算完整哈希：").size(), 53);
}

// A chosen folder that is itself a link to a folder is scanned under the name the
// user chose; a link below it is not followed.
TEST(DuplicateScanner, AChosenRootThatIsALinkIsScanned)
{
    Fixture fx;
    Fixture::writeSized(fx.inHome("Disk/Backup/a.bin"), 5000, 'x');
    Fixture::writeSized(fx.inHome("Disk/Backup/b.bin"), 5000, 'x');
    Fixture::writeSized(fx.inHome("Elsewhere/c.bin"), 5000, 'x');
    Fixture::symlink(fx.inHome("Elsewhere"), fx.inHome("Disk/Backup/Linked"));
    Fixture::symlink(fx.inHome("Disk/Backup"), fx.inHome("Backup"));
    const QStringList groups = groupsOf(DuplicateScanner::scan({fx.inHome("Backup")}, 1, {}), fx.inHome("Backup"));
    ASSERT_EQ(groups.size(), 1);
    QStringList members = groups.first().split(',');
    members.sort();
    EXPECT_EQ(members, QStringList({"a.bin", "b.bin"}));
}

// Duplicates whose folder or name is not UTF-8 (GBK, Latin-1) are found, named by
// their own bytes and moved to the Trash themselves; the valid name a lossy
// decoding would give stands beside one of them with the same contents.
TEST(DuplicateScanner, NamesThatAreNotUtf8AreFoundAndRemovedThemselves)
{
    Fixture fx;
    const QString gbk = fx.inHome(PathBytes::decode("\xd6\xd0\xce\xc4"));
    const QString latin1 = fx.inHome(PathBytes::decode("caf\xe9.bin"));
    const QString twin = fx.inHome(PathBytes::decode("caf\xef\xbf\xbd.bin"));
    for (const QString& path : {gbk + "/a.bin", gbk + "/b.bin", latin1, twin})
        Fixture::writeSized(path, 5000, 'x');
    const QList<CleanItem> items = DuplicateScanner::scan({fx.home()}, 1, {});
    QStringList urls;
    for (const CleanItem& i : items)
        urls.append(i.url);
    urls.sort();
    QStringList expected{gbk + "/a.bin", gbk + "/b.bin", latin1, twin};
    expected.sort();
    EXPECT_EQ(urls, expected);

    QList<CleanItem> chosen;
    for (const CleanItem& i : items) {
        if (i.url == gbk + "/b.bin" || i.url == latin1)
            chosen.append(i);
    }
    const TrashRun::Outcome out = TrashRun::perform(
        chosen, [](const QStringList&) { return std::nullopt; }, false);
    EXPECT_TRUE(out.failures.isEmpty()) << out.failures.join('\n').toStdString();
    EXPECT_FALSE(FS::exists(gbk + "/b.bin"));
    EXPECT_FALSE(FS::exists(latin1));
    EXPECT_TRUE(FS::exists(gbk + "/a.bin"));
    EXPECT_TRUE(FS::exists(twin));
}

TEST(DuplicateScanner, NothingSharesASize)
{
    Fixture fx;
    Fixture::writeSized(fx.inHome("a"), 10);
    Fixture::writeSized(fx.inHome("b"), 11);
    QStringList progress;
    EXPECT_TRUE(DuplicateScanner::scan({fx.home(), fx.inHome("missing")}, 1, [&](const QString& t) {
                    progress << t;
                }).isEmpty());
    EXPECT_TRUE(progress.filter("正在比对内容").isEmpty());
}

TEST(DuplicateScanner, ProjectMarkersAreReadFromTheFolderListing)
{
    // The marker counts when something exists under its name, links followed.
    struct Case {
        const char* name;
        std::function<void(const QString& marker)> make;
        bool project;
    };
    const std::vector<Case> cases = {
        {"file", [](const QString& m) { Fixture::write(m + "/package.json", "{}"); }, true},
        {"folder", [](const QString& m) { Fixture::mkdir(m + "/.git"); }, true},
        {"link to a file", [](const QString& m) { Fixture::symlink(m + "/../target", m + "/go.mod"); }, true},
        {"link to nothing", [](const QString& m) { Fixture::symlink(m + "/missing", m + "/Cargo.toml"); }, false},
        {"other name", [](const QString& m) { Fixture::write(m + "/package.json.bak", "{}"); }, false},
    };
    for (const Case& c : cases) {
        Fixture fx;
        const QString r = fx.inHome("Scan");
        Fixture::write(r + "/target", "t");
        Fixture::writeSized(r + "/outside", 6000, 'g');
        Fixture::writeSized(r + "/dir/sub/inside", 6000, 'g');
        c.make(r + "/dir");
        const QStringList groups = groupsOf(DuplicateScanner::scan({r}, 100, {}), r);
        EXPECT_EQ(groups.isEmpty(), c.project) << c.name << ": " << groups.join(" ").toStdString();
    }
}

TEST(DuplicateScanner, FilesComeInDepthFirstOrderWhicheverThreadListsTheirFolder)
{
    // Folders are listed by several threads; the files must still come in the order
    // of one depth-first walk (it decides which hard link is kept, the group order
    // and the progress texts), roots in their order, a root inside another walked
    // again. Files lie before, between and after sub-folders in each listing, and
    // one deep branch holds more than the broad rest.
    Fixture fx;
    const QString r = fx.inHome("Scan");
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 6; ++b) {
            const QString folder = QString("%1/a%2/b%3").arg(r).arg(a).arg(b);
            for (int f = 0; f < 5; ++f)
                Fixture::write(QString("%1/f%2").arg(folder).arg(f), "x");
            Fixture::write(QString("%1/c/g%2").arg(folder).arg(b), "y");
        }
        Fixture::write(QString("%1/a%2/top%2").arg(r).arg(a), "z");
    }
    QString deep = r + "/a3/b1";
    for (int level = 0; level < 40; ++level) {
        deep += QString("/d%1").arg(level);
        Fixture::write(deep + "/file", "w");
        Fixture::write(deep + "/other", "w");
    }
    const auto depthFirst = [](const QString& root) {
        std::vector<std::string> paths;
        DirWalker::walk(root, [&](const DirWalker::Entry& e) {
            if (e.isFile())
                paths.emplace_back(e.path());
            return DirWalker::Action::Continue;
        });
        return paths;
    };
    std::vector<std::string> expected = depthFirst(r);
    const std::vector<std::string> second = depthFirst(r + "/a3");
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_EQ(expected.size(), size_t(12 * 6 * 6 + 12 + 80 + 6 * 6 + 1 + 80));

    for (int run = 0; run < 3; ++run) {
        std::vector<std::string> walked;
        DuplicateScanner::forEachConsidered({r, r + "/a3"}, 1, [&](std::string_view p) { walked.emplace_back(p); });
        EXPECT_EQ(walked, expected) << "run " << run;
    }
}

TEST(DuplicateScanner, CreationDatesAreTheFilesOwn)
{
    // Without a date source the walk's birth times are shown, as FileInfo reads them.
    Fixture fx;
    const QString r = fx.inHome("Scan");
    Fixture::writeSized(r + "/a", 3000, 'x');
    Fixture::writeSized(r + "/b/c", 3000, 'x');
    const QList<CleanItem> items = DuplicateScanner::scan({r}, 1, {});
    ASSERT_EQ(items.size(), 2);
    for (const CleanItem& item : items)
        EXPECT_EQ(item.date, FS::creationDate(item.url)) << item.url.toStdString();
}

TEST(DuplicateScanner, ACopyThatDiffersAnywhereLeavesItsGroup)
{
    // Three files of one size: the first and the last equal, the middle one
    // different in one byte, at the start, past the first kilobytes, past the head
    // or at the very end.
    for (qint64 size : {3000, 5000, 70000, 200000}) {
        for (qint64 offset : {qint64(10), qint64(4500), qint64(66000), size - 1}) {
            if (offset >= size)
                continue;
            Fixture fx;
            const QString r = fx.inHome("Scan");
            for (const char* name : {"1", "2", "3"})
                Fixture::writeSized(r + "/" + name, size, 'k');
            flipByte(r + "/2", offset);
            QStringList groups = groupsOf(DuplicateScanner::scan({r}, 1, {}), r);
            if (groups.size() == 1) {
                QStringList members = groups[0].split(",");
                members.sort();
                groups[0] = members.join(",");
            }
            EXPECT_EQ(groups, QStringList({"1,3"})) << size << " " << offset;
        }
    }
}
