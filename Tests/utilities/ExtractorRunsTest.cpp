#include "ArchiveFixtures.h"
#include "ArchiveUnpack.h"
#include "Extractor.h"
#include "FileSystemFaults.h"
#include "Fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ArchiveFixtures;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

Extractor::Placed placedOf(const Extractor::Outcome& outcome)
{
    const auto* placed = std::get_if<Extractor::Placed>(&outcome);
    EXPECT_TRUE(placed) << (placed ? "" : std::get<Extractor::Failure>(outcome).message.toStdString());
    return placed ? *placed : Extractor::Placed();
}

QString outputOf(const Extractor::Outcome& outcome)
{
    return placedOf(outcome).path;
}

Extractor::Failure failureOf(const Extractor::Outcome& outcome)
{
    const auto* f = std::get_if<Extractor::Failure>(&outcome);
    EXPECT_TRUE(f) << "succeeded with " << (f ? "" : std::get<Extractor::Placed>(outcome).path.toStdString());
    return f ? *f : Extractor::Failure{};
}

Extractor::Outcome extract(const QString& archive, std::optional<QString> password = std::nullopt, bool skipJunk = true)
{
    return Extractor::runExtract(archive, password, skipJunk, [](int, int) {});
}

// No hidden working folder is left behind in the folder.
void expectNoWorkingFolder(const QString& dir)
{
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(".quelda-extract-")) << name.toStdString();
}

// Archives and results live in <base>/in; the fixture's sources beside it.
struct ArchiveDir {
    Fixture fx;
    QString in = Fixture::mkdir(fx.base() + "/in");
};

} // namespace

TEST(ExtractorRuns, RunReplacesTheEnvironmentAndReportsWholeLines)
{
    Fixture fx;
    qputenv("QUELDA_SECRET", "leak");
    const auto env = Extractor::run({"/usr/bin/env"});
    qunsetenv("QUELDA_SECRET");
    EXPECT_EQ(env.status, 0);
    QStringList vars = QString::fromUtf8(env.out).split(u'\n', Qt::SkipEmptyParts);
    vars.sort();
    EXPECT_EQ(vars, (QStringList{"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "TZ=:/etc/localtime"}));

    // A line split between two reads is reported once and whole; the last line
    // needs no line feed; standard input is the null device.
    QStringList lines;
    const auto r =
        Extractor::run({"/bin/sh", "-c", "cat; printf 'x a' >&2; sleep 0.1; printf 'b\\n\\nx c\\ntail' >&2; exit 4"},
                       {}, [&lines](const QString& line) { lines.append(line); });
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(lines, (QStringList{"x ab", "x c", "tail"}));
    EXPECT_EQ(r.err, "x ab\n\nx c\ntail");
    EXPECT_TRUE(r.out.isEmpty());

    // The working folder is the one given.
    EXPECT_EQ(Extractor::run({"/bin/sh", "-c", "pwd"}, fx.base()).out,
              QFile::encodeName(QDir(fx.base()).canonicalPath()) + "\n");

    // A tool that cannot start: status -1 and the reason.
    const auto missing = Extractor::run({"/usr/bin/no-such-archiver"});
    EXPECT_EQ(missing.status, -1);
    EXPECT_FALSE(missing.err.isEmpty());
}

TEST(ExtractorRuns, ExtractsBesideTheArchiveUnderAFreeName)
{
    ArchiveDir d;
    // One top-level folder comes out as it is, without the clutter.
    const QString photos = photosZip(d.in);
    EXPECT_EQ(outputOf(extract(photos)), d.in + "/photos");
    EXPECT_EQ(tree(d.in + "/photos"), (QStringList{"a.jpg", "sub", "sub/b.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(d.in + "/__MACOSX"));
    // Again: the first one is kept.
    EXPECT_EQ(outputOf(extract(photos)), d.in + "/photos 2");
    // Without clutter removal everything stays.
    // Without clutter removal __MACOSX stays, so there are two entries to hold together.
    EXPECT_EQ(outputOf(extract(photos, std::nullopt, false)), d.in + "/photos 3");
    EXPECT_TRUE(QFileInfo::exists(d.in + "/photos 3/__MACOSX/photos/._a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(d.in + "/photos 3/photos/.DS_Store"));

    // Several top-level entries go into a folder named after the archive.
    EXPECT_EQ(outputOf(extract(twoFileZip(d.in))), d.in + "/a");
    EXPECT_EQ(tree(d.in + "/a"), (QStringList{"one.txt", "two.txt"}));
    EXPECT_EQ(outputOf(extract(tarGz(d.in))), d.in + "/b");
    EXPECT_EQ(tree(d.in + "/b"), (QStringList{"b1.txt", "b2.txt", "c", "c/c.txt"}));
    expectNoWorkingFolder(d.in);
}

TEST(ExtractorRuns, SeveralEntriesWithNoFreeArchiveNameStillComeOut)
{
    ArchiveDir d;
    // The archive's own base name is taken by something else: the folder gets the next number.
    const QString zip = twoFileZip(d.in);
    Fixture::write(d.in + "/a", "a file");
    EXPECT_EQ(outputOf(extract(zip)), d.in + "/a 2");
    EXPECT_EQ(contents(d.in + "/a"), "a file");
}

TEST(ExtractorRuns, UnwritableFolderSendsResultsToDownloads)
{
    ArchiveDir d;
    const QString zip = twoFileZip(d.in);
    Extractor::setWritableTest([&d](const QString& folder) { return folder != d.in; });
    const auto outcome = extract(zip);
    Extractor::setWritableTest(nullptr);
    EXPECT_EQ(outputOf(outcome), d.fx.inHome("Downloads/a"));
    EXPECT_EQ(tree(d.fx.inHome("Downloads")), (QStringList{"a", "a/one.txt", "a/two.txt"}));
    EXPECT_EQ(QDir(d.in).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.zip"});
}

TEST(ExtractorRuns, LoneCompressedFilesAreDecompressedBesideThem)
{
    ArchiveDir d;
    const QByteArray text = QByteArray("line\n").repeated(50000);
    const QString gz = lonelyGz(d.in, text);
    EXPECT_EQ(outputOf(extract(gz)), d.in + "/notes.txt");
    EXPECT_EQ(contents(d.in + "/notes.txt"), text);
    EXPECT_EQ(outputOf(extract(gz)), d.in + "/notes 2.txt");

    const QString bz = Fixture::write(d.in + "/report.txt", "bz");
    tool({"/usr/bin/bzip2", bz}, d.in);
    EXPECT_EQ(outputOf(extract(d.in + "/report.txt.bz2")), d.in + "/report.txt");
    EXPECT_EQ(contents(d.in + "/report.txt"), "bz");

    // A corrupt one fails and leaves no partial file behind.
    Fixture::write(d.in + "/broken.gz", "this is not gzip data");
    const auto f = failureOf(extract(d.in + "/broken.gz"));
    EXPECT_FALSE(f.needsPassword);
    EXPECT_TRUE(f.message.startsWith("解压失败")) << f.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.in + "/broken"));
}

// A gzip warning (bytes after the compressed data) keeps what was decompressed and
// says so; an entry whose checksum does not hold is a failure of that entry, named
// in the message, and only the entries that came out whole stay.
TEST(ExtractorRuns, WarningsKeepTheOutputAndChecksumsFailTheirEntry)
{
    ArchiveDir d;
    const QByteArray text = QByteArray("line\n").repeated(1000);
    const QString gz = lonelyGz(d.in, text);
    QFile appended(gz);
    ASSERT_TRUE(appended.open(QIODevice::Append));
    appended.write("trailing garbage from a download");
    appended.close();
    const Extractor::Placed placed = placedOf(extract(gz));
    EXPECT_EQ(placed.path, d.in + "/notes.txt");
    EXPECT_EQ(contents(d.in + "/notes.txt"), text);
    ASSERT_TRUE(placed.note.has_value());
    EXPECT_TRUE(placed.note->startsWith("解压完成，但有警告：")) << placed.note->toStdString();
    EXPECT_TRUE(placed.note->contains("trailing garbage")) << placed.note->toStdString();

    // Two stored entries; the second's bytes are changed after its checksum was taken.
    const QString src = Fixture::mkdir(d.fx.base() + "/crc");
    Fixture::write(src + "/good.txt", "good contents");
    Fixture::write(src + "/bad.txt", "original contents of the damaged entry");
    tool({"/usr/bin/zip", "-0", "-q", d.in + "/crc.zip", "good.txt", "bad.txt"}, src);
    QFile zip(d.in + "/crc.zip");
    ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
    QByteArray bytes = zip.readAll();
    const qsizetype at = bytes.indexOf("original contents");
    ASSERT_GE(at, 0);
    bytes[at] = 'O';
    zip.seek(0);
    zip.write(bytes);
    zip.close();
    const Extractor::Failure f = failureOf(extract(d.in + "/crc.zip"));
    EXPECT_TRUE(f.message.contains("bad.txt")) << f.message.toStdString();
    EXPECT_TRUE(f.message.contains("CRC")) << f.message.toStdString();
    // The one entry that came out whole takes its place as a lone entry does.
    EXPECT_EQ(f.output, d.in + "/good.txt");
    EXPECT_EQ(contents(d.in + "/good.txt"), "good contents");
    EXPECT_FALSE(QFileInfo::exists(d.in + "/bad.txt"));
    expectNoWorkingFolder(d.in);
}

// On a file system without RENAME_NOREPLACE (an NTFS drive through ntfs-3g) the
// result still takes its place, and still never over what is there.
TEST(ExtractorRuns, ExtractsOntoAFileSystemWithoutRenameFlags)
{
    ArchiveDir d;
    const QString zip = twoFileZip(d.in);
    const QString gz = lonelyGz(d.in, "text");
    std::vector<Extractor::Outcome> outcomes;
    if (!withoutRenameFlags([&] {
            for (const QString& archive : {zip, zip, gz})
                outcomes.push_back(extract(archive));
        }))
        GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(outputOf(outcomes[0]), d.in + "/a");
    EXPECT_EQ(outputOf(outcomes[1]), d.in + "/a 2");
    EXPECT_EQ(outputOf(outcomes[2]), d.in + "/notes.txt");
    EXPECT_EQ(tree(d.in + "/a 2"), (QStringList{"one.txt", "two.txt"}));
    expectNoWorkingFolder(d.in);
}

TEST(ExtractorRuns, DamagedArchivesFailWithTheirReasonAndLeaveNothing)
{
    ArchiveDir d;
    // A truncated .tar.gz.
    const QString src = Fixture::mkdir(d.fx.base() + "/big");
    Fixture::writeSized(src + "/data.bin", 3 << 20);
    const QString tgz = d.fx.base() + "/full.tar.gz";
    tool({"/usr/bin/bsdtar", "-czf", tgz, "data.bin"}, src);
    QFile full(tgz);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    Fixture::write(d.in + "/cut.tar.gz", full.read(full.size() / 2));
    EXPECT_FALSE(failureOf(extract(d.in + "/cut.tar.gz")).message.isEmpty());

    // Something that is no archive at all.
    Fixture::write(d.in + "/fake.zip", QByteArray(4096, '\x07'));
    EXPECT_EQ(failureOf(extract(d.in + "/fake.zip")).message, "无法识别的压缩格式，文件可能已损坏或不完整");

    EXPECT_EQ(QDir(d.in).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"cut.tar.gz", "fake.zip"}));
}

TEST(ExtractorRuns, ACompressedFileIsATarOnlyWhenItBeginsWithATarHeader)
{
    ArchiveDir d;
    // A disc image begins with zeros, which a tar reader takes for the end of an
    // empty archive.
    // The same holds for every compressor of the archive types.
    const QByteArray image = QByteArray(32768, '\0') + "volume data" + QByteArray(1000, '\0');
    const struct {
        QStringList command;
        const char* extension;
    } compressors[] = {
        {{"/usr/bin/gzip"}, "gz"},
        {{"/usr/bin/bzip2"}, "bz2"},
        {{"/usr/bin/xz"}, "xz"},
        {{"/usr/bin/xz", "--format=lzma"}, "lzma"},
    };
    for (const auto& c : compressors) {
        SCOPED_TRACE(c.extension);
        const QString path = Fixture::write(d.in + "/disc.img", image);
        ArchiveFixtures::tool(c.command + QStringList{path}, d.in);
        const QString packed = d.in + "/disc.img." + c.extension;
        EXPECT_EQ(outputOf(extract(packed)), d.in + "/disc.img");
        EXPECT_EQ(contents(d.in + "/disc.img"), image);
        QFile::remove(packed);
        QFile::remove(d.in + "/disc.img");
    }
    // A tar behind the same extension is still an archive.
    EXPECT_EQ(outputOf(extract(tarGz(d.in))), d.in + "/b");
    EXPECT_EQ(tree(d.in + "/b"), (QStringList{"b1.txt", "b2.txt", "c", "c/c.txt"}));

    // The checksum sums the header's bytes with its own field read as spaces:
    // "name" and eight spaces make 673, octal 1241.
    QByteArray block(512, '\0');
    std::memcpy(block.data(), "name", 4);
    std::memcpy(block.data() + 148, "0001241", 7);
    EXPECT_TRUE(ArchiveUnpack::isTarHeader(block));
    EXPECT_FALSE(ArchiveUnpack::isTarHeader(block.left(511)));
    std::memcpy(block.data() + 148, "0001242", 7);
    EXPECT_FALSE(ArchiveUnpack::isTarHeader(block));
    EXPECT_FALSE(ArchiveUnpack::isTarHeader(QByteArray(512, '\0')));
}

TEST(ExtractorRuns, DeviceNodesAndFifosAreNeverCreated)
{
    ArchiveDir d;
    const QString tar = specialEntriesTar(d.in, 5);
    const auto placed = placedOf(extract(tar));
    // The one regular file is the only top-level entry; the rest are named, with
    // the escape character shown, and counted.
    EXPECT_EQ(placed.path, d.in + "/ok.txt");
    EXPECT_EQ(placed.note, QString("已跳过 7 个设备文件或管道：./null、./disk、./pipe\\x1B 等"));
    EXPECT_EQ(QDir(d.in).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"ok.txt", "special.tar"}));
}

TEST(ExtractorRuns, AnArchiveCutShortKeepsWhatCameOutWhole)
{
    ArchiveDir d;
    const auto f = failureOf(extract(cutTarGz(d.in, "cut.tar.gz", 2 << 20)));
    EXPECT_FALSE(f.needsPassword);
    EXPECT_EQ(f.message, "压缩包不完整（可能没下载完，或是分卷压缩缺少其他分卷）；1 项没有解出，其余已保留");
    // The half-written file is gone; the whole one is placed as a lone entry is.
    EXPECT_EQ(f.output, d.in + "/small.txt");
    EXPECT_EQ(contents(d.in + "/small.txt"), "small");
    EXPECT_EQ(QDir(d.in).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"cut.tar.gz", "small.txt"}));
}

TEST(ExtractorRuns, ACompressedStreamReportsTheShareOfTheArchiveRead)
{
    ArchiveDir d;
    // A tar.gz tells its number of entries only at its end.
    const QString src = Fixture::mkdir(d.fx.base() + "/stream");
    for (int i = 0; i < 8; ++i)
        Fixture::writeSized(src + QString("/f%1.bin").arg(i), 256 << 10);
    tool({"/usr/bin/bsdtar", "-czf", d.in + "/stream.tar.gz", "."}, src);
    std::vector<std::pair<int, int>> reports;
    const auto outcome = Extractor::runExtract(d.in + "/stream.tar.gz", std::nullopt, true,
                                               [&reports](int done, int total) { reports.emplace_back(done, total); });
    EXPECT_EQ(outputOf(outcome), d.in + "/stream");
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::make_pair(0, 1000));
    EXPECT_EQ(reports.back(), std::make_pair(1000, 1000));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(ExtractorRuns, NamesFromArchivesShowEveryCharacterOnOneBoundedLine)
{
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {QString("a\x1b[31mred\nb"), "a\\x1B[31mred\\x0Ab"},
        {QString("evil") + QChar(0x202E) + "txt.exe", "evil\\u202Etxt.exe"},
        {QString(100, u'n'), QString(80, u'n') + u'…'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Extractor::shownName(c.name), c.shown) << c.name.toStdString();
}

TEST(ExtractorRuns, PasswordsAskedForRejectedAndAccepted)
{
    ArchiveDir d;
    const QString zip = encryptedZip(d.in, "s3cret");
    const struct {
        std::optional<QString> password;
        const char* message;
    } refused[] = {
        {std::nullopt, "这个压缩包有密码"},
        // An empty password is none at all, not a wrong one.
        {QString(""), "这个压缩包有密码"},
        {QString("wrong"), "密码不对，请重新输入"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        const auto f = failureOf(extract(zip, c.password));
        EXPECT_TRUE(f.needsPassword);
        EXPECT_EQ(f.message, c.message);
        expectNoWorkingFolder(d.in);
    }
    EXPECT_EQ(QDir(d.in).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"enc.zip"});
    EXPECT_EQ(outputOf(extract(zip, QString("s3cret"))), d.in + "/enc");
    EXPECT_EQ(contents(d.in + "/enc/secret.txt"), "s");
}

TEST(ExtractorRuns, ChineseNamesFromWindowsAndFromUtf8Zips)
{
    ArchiveDir d;
    // Names stored in code page 936 come out readable.
    EXPECT_EQ(outputOf(extract(legacyNamesZip(d.in))), d.in + "/中文.txt");
    EXPECT_EQ(contents(d.in + "/中文.txt"), "gbk");
    // UTF-8-flagged names come out as they are, without the code-page option.
    EXPECT_EQ(outputOf(extract(utf8NamesZip(d.in))), d.in + "/中文");
    EXPECT_EQ(contents(d.in + "/中文/文件.txt"), "u");
}

TEST(ExtractorRuns, AZipDirectoryIsReadStraightOrLeftToTheLibrary)
{
    ArchiveDir d;
    const QByteArray plain = contents(twoFileZip(d.in));
    const QString src = Fixture::mkdir(d.fx.base() + "/z64");
    Fixture::write(src + "/one.txt", "1");
    Fixture::write(src + "/two.txt", "2");
    tool({"/usr/bin/zip", "-q", "-fz", d.in + "/z64.zip", "one.txt", "two.txt"}, src);
    // The end record's comment length, counted from its end, then the comment.
    QByteArray damaged = plain;
    damaged[damaged.indexOf("PK\x01\x02") + 2] = 'X';
    QByteArray commented = plain;
    commented[commented.size() - 2] = 5;
    commented += "hello";

    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<int> entries;
        bool legacy = false;
    } cases[] = {
        {"plain", plain, 2},
        {"zip64", contents(d.in + "/z64.zip"), 2},
        {"a comment", commented, 2},
        {"code page 936 names", contents(legacyNamesZip(d.in)), 1, true},
        {"marked UTF-8 names", contents(utf8NamesZip(d.in)), 2},
        {"bytes after the end record", plain + "trailing", std::nullopt},
        {"a damaged directory", damaged, std::nullopt},
        {"no ZIP at all", contents(tarGz(d.in)), std::nullopt},
        {"too short", QByteArray("PK\x05\x06"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Fixture::write(d.fx.base() + "/case.zip", c.bytes);
        const auto z = ArchiveUnpack::readZipDirectory(path);
        ASSERT_EQ(z.has_value(), c.entries.has_value());
        if (z) {
            EXPECT_EQ(z->entries, *c.entries);
            EXPECT_EQ(z->legacyNames, c.legacy);
        }
    }
    // Mutated directories are read or refused, never read past (the sanitizers watch).
    quint32 state = 7;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (const QByteArray& base : {plain, contents(d.in + "/z64.zip"), commented}) {
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes = base;
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                bytes[qsizetype(next() % quint32(bytes.size()))] = char(next() >> 24);
            if (next() % 5 == 0)
                bytes.truncate(qsizetype(next() % quint32(bytes.size())));
            const auto z = ArchiveUnpack::readZipDirectory(Fixture::write(d.fx.base() + "/m.zip", bytes));
            if (z) {
                EXPECT_LE(z->entries, bytes.size() / 46);
            }
        }
    }

    // One the directory cannot be read straight from is still extracted.
    Fixture::write(d.in + "/g.zip", plain + "trailing");
    EXPECT_EQ(outputOf(extract(d.in + "/g.zip")), d.in + "/g");
    EXPECT_EQ(tree(d.in + "/g"), (QStringList{"one.txt", "two.txt"}));
}

TEST(ExtractorRuns, ProgressEveryTwentiethEntry)
{
    ArchiveDir d;
    const QString zip = manyEntriesZip(d.in, 45);
    std::vector<std::pair<int, int>> reports;
    const auto outcome = Extractor::runExtract(zip, std::nullopt, true,
                                               [&reports](int done, int total) { reports.emplace_back(done, total); });
    EXPECT_EQ(outputOf(outcome), d.in + "/many");
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 45}, {20, 45}, {40, 45}}));
}

TEST(ExtractorRuns, HostileEntriesNeverLeaveTheWorkingFolder)
{
    ArchiveDir d;
    const QString outside = Fixture::mkdir(d.fx.base() + "/outside");
    const QString tar = hostileTar(d.in, outside);
    const auto f = failureOf(extract(tar));
    EXPECT_FALSE(f.needsPassword);
    // Nothing was written outside. The refused entries are counted and the first
    // one's reason is shown; what was sound is kept, an absolute name inside with
    // its leading "/" removed.
    EXPECT_TRUE(tree(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(d.fx.base() + "/evil"));
    EXPECT_EQ(f.message, "解压失败：../evil: Path contains '..'；2 项没有解出，其余已保留") << f.message.toStdString();
    EXPECT_EQ(f.output, d.in + "/evil");
    EXPECT_EQ(tree(d.in + "/evil"), (QStringList{"abs.txt", "link", "ok.txt"}));
    expectNoWorkingFolder(d.in);
}

TEST(ExtractorRuns, ASingleLinkEntryStaysALink)
{
    ArchiveDir d;
    const QString src = Fixture::mkdir(d.fx.base() + "/linksrc");
    Fixture::symlink("/etc/hostname", src + "/shortcut");
    tool({"/usr/bin/bsdtar", "-cf", d.in + "/link.tar", "shortcut"}, src);
    const QString out = outputOf(extract(d.in + "/link.tar"));
    EXPECT_EQ(out, d.in + "/shortcut");
    EXPECT_TRUE(QFileInfo(out).isSymLink());
    EXPECT_EQ(QFileInfo(out).symLinkTarget(), "/etc/hostname");
}

TEST(ExtractorRuns, AFailedFinalMoveNamesTheFolderThatHoldsTheFiles)
{
    ArchiveDir d;
    // A single entry whose name is as long as a name may be: when that name is
    // taken, the numbered one is too long for the file system and the move fails.
    const QString longName(255, u'n');
    const QString src = Fixture::mkdir(d.fx.base() + "/longsrc");
    Fixture::write(src + u'/' + longName, "x");
    tool({"/usr/bin/bsdtar", "-cf", d.in + "/long.tar", longName}, src);
    Fixture::write(d.in + u'/' + longName, "taken");
    const auto f = failureOf(extract(d.in + "/long.tar"));
    QStringList working = QDir(d.in).entryList({".quelda-extract-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(working.size(), 1);
    EXPECT_TRUE(f.message.contains(working.first())) << f.message.toStdString();
    EXPECT_EQ(contents(d.in + u'/' + working.first() + u'/' + longName), "x");
}

TEST(ExtractorRuns, CompressesItemsOfOneFolder)
{
    ArchiveDir d;
    const QString docs = Fixture::mkdir(d.in + "/Docs");
    Fixture::write(docs + "/a.txt", "a");
    Fixture::write(docs + "/.DS_Store", "ds");
    Fixture::write(docs + "/sub/._a.txt", "fork");
    EXPECT_EQ(outputOf(Extractor::runCompress({docs}, std::nullopt)), d.in + "/Docs.zip");
    EXPECT_EQ(entries(d.in + "/Docs.zip"), (QStringList{"Docs/", "Docs/a.txt", "Docs/sub/"}));

    const QString one = Fixture::write(d.in + "/one.txt", "1");
    const QString two = Fixture::write(d.in + "/two.txt", "2");
    EXPECT_EQ(outputOf(Extractor::runCompress({one, two}, std::nullopt)), d.in + "/归档.zip");
    EXPECT_EQ(outputOf(Extractor::runCompress({one, two}, std::nullopt)), d.in + "/归档 2.zip");
    EXPECT_EQ(outputOf(Extractor::runCompress({one}, std::nullopt)), d.in + "/one.txt.zip");

    const auto mixed = failureOf(Extractor::runCompress({one, docs + "/a.txt"}, std::nullopt));
    EXPECT_EQ(mixed.message, "一次只能压缩同一个文件夹里的文件");
    EXPECT_FALSE(mixed.needsPassword);

    // A password makes a ZIP that only opens with it, with the same entries.
    const QString zip = outputOf(Extractor::runCompress({one}, QString("pw")));
    EXPECT_EQ(failureOf(extract(zip)).message, "这个压缩包有密码");
    EXPECT_EQ(outputOf(extract(zip, QString("pw"))), d.in + "/one 2.txt");
    Fixture::symlink("a.txt", docs + "/link");
    const QString locked = outputOf(Extractor::runCompress({docs}, QString("pw")));
    EXPECT_EQ(entries(locked), (QStringList{"Docs/", "Docs/a.txt", "Docs/link", "Docs/sub/"}));
    const QString opened = outputOf(extract(locked, QString("pw")));
    EXPECT_EQ(contents(opened + "/a.txt"), "a");
    EXPECT_EQ(QFileInfo(opened + "/link").symLinkTarget(), opened + "/a.txt");
}

// Every account can read a running program's arguments: a password never stands
// in another program's.
TEST(ExtractorRuns, APasswordIsNeverAnotherProgramsArgument)
{
    ArchiveDir d;
    const QString log = d.fx.base() + "/zip.log";
    d.fx.fakeTool("/usr/bin/zip", "printf '%s\\n' \"$@\" >> '" + log.toUtf8() + "'\nexec /usr/bin/zip \"$@\"");
    const QString one = Fixture::write(d.in + "/one.txt", "1");
    const QString zip = outputOf(Extractor::runCompress({one}, QString("sesame-4711")));
    EXPECT_FALSE(contents(log).contains("sesame-4711"));
    EXPECT_EQ(outputOf(extract(zip, QString("sesame-4711"))), d.in + "/one 2.txt");
}

TEST(ExtractorRuns, ItemNamesAreNeverReadAsOptionsOrPatterns)
{
    ArchiveDir d;
    const QString dash = Fixture::write(d.in + "/-T", "t");
    const QString star = Fixture::write(d.in + "/a*", "star");
    Fixture::write(d.in + "/abc", "not asked for");
    const QString zip = outputOf(Extractor::runCompress({dash, star}, std::nullopt));
    EXPECT_EQ(zip, d.in + "/归档.zip");
    EXPECT_EQ(entries(zip), (QStringList{"-T", "a*"}));
}

TEST(ExtractorRuns, AFailedCompressionRemovesItsZipAndSaysWhy)
{
    ArchiveDir d;
    const auto f = failureOf(Extractor::runCompress({d.in + "/ghost"}, std::nullopt));
    // zip says why on its standard output.
    EXPECT_TRUE(f.message.startsWith("压缩失败：zip error: Nothing to do!")) << f.message.toStdString();
    EXPECT_FALSE(f.message.endsWith(u'\n'));
    EXPECT_FALSE(QFileInfo::exists(d.in + "/ghost.zip"));
}

TEST(ExtractorRuns, ExplainMapsToolErrorsToMessages)
{
    const struct {
        const char* err;
        bool tried;
        const char* message;
        bool needsPassword;
    } cases[] = {
        {"x a.txt: Incorrect PASSPHRASE\n", false, "这个压缩包有密码", true},
        {"bsdtar: Passphrase required for this entry\n", true, "密码不对，请重新输入", true},
        {"bsdtar: The archive is encrypted\n", false, "这是加密的 7z / RAR 压缩包，暂不支持。可以用 Keka 等软件解压。",
         false},
        {"bsdtar: Error opening archive: Unrecognized archive format\n", false,
         "无法识别的压缩格式，文件可能已损坏或不完整", false},
        {"bsdtar: Error opening archive: truncated gzip input\n", false,
         "压缩包不完整（可能没下载完，或是分卷压缩缺少其他分卷）", false},
        {"bsdtar: Premature end of bzip2 compressed data\n", false,
         "压缩包不完整（可能没下载完，或是分卷压缩缺少其他分卷）", false},
        {"bsdtar: multi-volume RAR is not supported\n", false, "暂不支持分卷压缩包", false},
        {"bsdtar: Multivolume archive\n", false, "暂不支持分卷压缩包", false},
        {"x one\nbsdtar: Disk full\nx two\n", false, "解压失败：Disk full", false},
        {"x one\nx two\n", false, "解压失败", false},
        {"", false, "解压失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const auto f = Extractor::explain(QString::fromUtf8(c.err), c.tried);
        EXPECT_EQ(f.message, QString::fromUtf8(c.message));
        EXPECT_EQ(f.needsPassword, c.needsPassword);
    }
}

TEST(ExtractorRuns, OutputNames)
{
    const struct {
        const char* archive;
        const char* base;
    } names[] = {
        {"/x/Photos.TAR.GZ", "Photos"}, {"/x/Photos.TGZ", "Photos"}, {"/x/data.tar.lzma", "data"},
        {"/x/a.b.zip", "a.b"},          {"/x/.zip", ".zip"},         {"/x/README", "README"},
        {"/x/x.tar.bz2", "x"},
    };
    for (const auto& c : names)
        EXPECT_EQ(Extractor::baseName(c.archive), c.base) << c.archive;

    Fixture fx;
    const QString report = fx.base() + "/Report.zip";
    EXPECT_EQ(Extractor::unique(report), report);
    Fixture::write(report);
    EXPECT_EQ(Extractor::unique(report), fx.base() + "/Report 2.zip");
    Fixture::write(fx.base() + "/Report 2.zip");
    EXPECT_EQ(Extractor::unique(report), fx.base() + "/Report 3.zip");
    Fixture::mkdir(fx.base() + "/Photos");
    EXPECT_EQ(Extractor::unique(fx.base() + "/Photos"), fx.base() + "/Photos 2");
    // A dangling link takes its name too.
    Fixture::symlink("/nonexistent", fx.base() + "/gone");
    EXPECT_EQ(Extractor::unique(fx.base() + "/gone"), fx.base() + "/gone 2");
}

TEST(ExtractorRuns, ClutterIsNeverWrittenWhereverItLies)
{
    ArchiveDir d;
    const QString keep = Fixture::mkdir(d.fx.base() + "/elsewhere");
    Fixture::write(keep + "/.DS_Store", "must stay");
    const QString src = Fixture::mkdir(d.fx.base() + "/cluttered");
    Fixture::write(src + "/a/.DS_Store");
    Fixture::write(src + "/a/._b");
    Fixture::write(src + "/a/keep.txt", "k");
    Fixture::write(src + "/__MACOSX/a/._b");
    Fixture::write(src + "/._dir/inner.txt");
    Fixture::symlink(keep, src + "/a/link");
    Fixture::symlink(keep, src + "/._linked");
    Fixture::symlink(keep + "/.DS_Store", src + "/x/__MACOSX-ish");
    const QString tar = d.in + "/cluttered.tar";
    tool({"/usr/bin/bsdtar", "-cf", tar, "a", "__MACOSX", "._dir", "._linked", "x"}, src);

    EXPECT_EQ(outputOf(extract(tar)), d.in + "/cluttered");
    EXPECT_EQ(tree(d.in + "/cluttered"), (QStringList{"a", "a/keep.txt", "a/link", "x", "x/__MACOSX-ish"}));
    EXPECT_EQ(tree(keep), QStringList{".DS_Store"});
    // Asked to keep it, everything comes out.
    EXPECT_EQ(outputOf(extract(tar, std::nullopt, false)), d.in + "/cluttered 2");
    EXPECT_EQ(tree(d.in + "/cluttered 2").size(), 13);
}
