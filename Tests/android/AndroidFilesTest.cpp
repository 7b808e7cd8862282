/*
 * Checks how a phone's files are listed, fetched, sent and deleted through adb, from the text of a
 * single ls row up to whole commands. The pure cases feed text straight to the quoting, parsing
 * and path functions. The others build an AndroidWorld, whose adb records the calls it gets and
 * either gives a scripted answer or acts on a local folder that serves as the phone's storage. A
 * manager call returns before its work is done, so settle has to run between the call and the
 * checks on path, files, message or the recorded calls. Scripted answers are matched by the exact
 * argument list, which is why namesIn has to build the same ls command as the manager.
 */
#include "Admin.h"
#include "AndroidTestSupport.h"
#include "FS.h"
#include "PathBytes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the same
// namespace as AndroidFile, outside the unnamed one below. Without it a failed comparison would
// print raw bytes.
void PrintTo(const AndroidFile& f, std::ostream* os)
{
    *os << '{' << f.name.toStdString() << (f.isDir ? " dir " : " file ") << f.size << ' ' << f.date.toStdString()
        << '}';
}

namespace {

using Message = AndroidManager::Message;

// Gives the full argument list of the listing command for one folder, used both to script an
// answer and to check what was sent. "/sdcard" becomes "ls -lab '/sdcard/'".
QStringList namesIn(const QString& folder)
{
    // The slash at the end makes ls list what a linked folder holds instead of the link itself. It
    // is added only when absent, and before quoting, so that it lands inside the quotes.
    return AndroidWorld::onPhone(
        {"shell", "ls -lab " + Admin::shellQuote(folder.endsWith('/') ? folder : folder + '/')});
}

// Builds one listing row with its line break. Link count, owner, group and time are fixed, so
// expected entries made from it carry the time "2024-01-05 10:20".
QString row(const QString& permissions, const QString& name, qint64 size = 10)
{
    return permissions + " 1 root sdcard_rw " + QString::number(size) + " 2024-01-05 10:20 " + name + "\n";
}

QByteArray rowBytes(const QString& permissions, const QString& name)
{
    return row(permissions, name).toUtf8();
}

} // namespace

// Every phone path goes into the phone's shell through the one quoting function.
TEST(AndroidFiles, ShellQuoting)
{
    // Inside single quotes a shell takes every character as it is except the single quote. That
    // one is written by closing the quotes, adding an escaped quote and opening them again, so
    // Tom's gives 'Tom'\''s'.
    const QList<QPair<QString, QString>> cases = {
        {"Tom's files", "'Tom'\\''s files'"}, {"a b", "'a b'"},   {"$HOME", "'$HOME'"},
        {"`reboot`", "'`reboot`'"},           {"a\\b", "'a\\b'"}, {"*", "'*'"},
        {"a;rm -rf /", "'a;rm -rf /'"},       {"-rf", "'-rf'"},
    };
    for (const auto& [value, quoted] : cases)
        EXPECT_EQ(Admin::shellQuote(value), quoted);

    // The same quoting seen from the outside: the path goes through the manager, and the recorded
    // call must hold it quoted, after the serial that picks the phone.
    AndroidWorld w;
    w.readyPhone();
    w.manager->list("/sdcard/Tom's files");
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.calls().last(), QStringList({"-s", "R58M", "shell", "ls -lab '/sdcard/Tom'\\''s files/'"}));
}

// The five rows of a folder's listing give a link shown as a folder and one file.
TEST(AndroidFiles, ParseListing)
{
    // The "total" line and the rows for "." and ".." must yield nothing. The link's size, 21, is
    // the length of its target's path, and its name ends before the arrow.
    const QString listing = "total 8\n"
                            "drwxrwx--x 2 root sdcard_rw 3452 2024-01-05 10:22 .\n"
                            "drwxrwx--x 2 root sdcard_rw 3452 2024-01-05 10:22 ..\n"
                            "-rw-rw---- 1 root sdcard_rw 1200 2024-01-05 10:20 My Notes.txt\n"
                            "lrwxrwxrwx 1 root root 21 2024-01-01 00:00 sdcard -> /storage/self/primary\n";
    EXPECT_EQ(AndroidManager::parseLS(listing),
              QList<AndroidFile>(
                  {{"sdcard", true, 21, "2024-01-01 00:00"}, {"My Notes.txt", false, 1200, "2024-01-05 10:20"}}));
}

// A row is taken only when its columns read as the phone's ls prints them; the
// name is all after the one space that ends the time.
TEST(AndroidFiles, ParseListingRows)
{
    // One row and what it must yield; an empty entry means the row is refused. The name appears
    // only in the failure message.
    struct Case {
        const char* name;
        QString line;
        std::optional<AndroidFile> entry;
    };
    // The refused rows each break one rule. A character device has "1, 3" where the size belongs,
    // while the block device row has a plain 8 there, so its type letter has to rule it out. With
    // two arrows nobody can tell where the link's name ends. An unreadable size does not cost the
    // row: it is taken with size 0.
    const QList<Case> cases = {
        {"character device", "crw-rw-rw- 1 root root 1, 3 2024-01-05 10:20 null\n", std::nullopt},
        {"block device", "brw------- 1 root root 8 2024-01-05 10:20 sda\n", std::nullopt},
        {"pipe", row("prw-------", "fifo"), std::nullopt},
        {"socket", row("srwxrwxrwx", "sock"), std::nullopt},
        {"toolbox: no link count", "-rw-rw---- root sdcard_rw 1200 2024-01-05 10:20 My Notes.txt\n", std::nullopt},
        {"busybox date", "-rw-r--r-- 1 root root 1200 Jan  5 10:20 My Notes.txt\n", std::nullopt},
        {"link with two arrows", row("lrwxrwxrwx", "a -> b -> c"), std::nullopt},
        {"nothing after the time", "-rw-r--r-- 1 root root 5 2024-01-05 10:20\n", std::nullopt},
        {"nothing after its space", "-rw-r--r-- 1 root root 5 2024-01-05 10:20 \n", std::nullopt},
        {"a name with a slash", row("-rw-r--r--", "a/b"), std::nullopt},
        {"a link named ..", row("lrwxrwxrwx", ".. -> /"), std::nullopt},
        {"leading spaces kept", row("-rw-r--r--", "  lead", 5), AndroidFile{"  lead", false, 5, "2024-01-05 10:20"}},
        {"quotes and dollars", row("-rw-r--r--", "it's $HOME `x`.txt", 5),
         AndroidFile{"it's $HOME `x`.txt", false, 5, "2024-01-05 10:20"}},
        {"a leading dash", row("drwxr-xr-x", "-rf", 5), AndroidFile{"-rf", true, 5, "2024-01-05 10:20"}},
        {"size not a number", row("-rw-r--r--", "x", 0).replace(" 0 ", " ? "),
         AndroidFile{"x", false, 0, "2024-01-05 10:20"}},
        {"carriage return of an old phone", row("-rw-r--r--", "x\r", 3),
         AndroidFile{"x", false, 3, "2024-01-05 10:20"}},
        {"hidden names are the caller's to drop", row("-rw-r--r--", ".nomedia", 0),
         AndroidFile{".nomedia", false, 0, "2024-01-05 10:20"}},
    };
    // Each row is parsed alone, so a refused one must give an empty list and cannot hide behind
    // its neighbours.
    for (const Case& c : cases) {
        const QList<AndroidFile> got = AndroidManager::parseLS(c.line);
        EXPECT_EQ(got, c.entry ? QList<AndroidFile>{*c.entry} : QList<AndroidFile>{}) << c.name;
    }
}

TEST(AndroidFiles, SortsFoldersFirstThenAsAPersonWould)
{
    // The link A counts as a folder and so comes before the files. Digits compare as numbers,
    // which puts img2 before img10, and img2.jpg stays ahead of IMG2.jpg because the listing has
    // it first.
    const QString listing = row("-rw-r--r--", "img10.jpg") + row("drwxr-xr-x", "b") + row("-rw-r--r--", "img2.jpg")
        + row("-rw-r--r--", "Img1.jpg") + row("lrwxrwxrwx", "A -> /x") + row("-rw-r--r--", "IMG2.jpg");
    // Case alone does not order two names: they keep the phone's order.
    EXPECT_EQ(names(AndroidManager::parseLS(listing)),
              QStringList({"A", "b", "Img1.jpg", "img2.jpg", "IMG2.jpg", "img10.jpg"}));
}

// The answer is read as it streams, in pieces cut anywhere: a row split between
// two reads (inside a name, a multi-byte character, an escape or its line break)
// reads as it does whole, and a last row cut off by the end of a stopped answer
// is not taken.
TEST(AndroidFiles, ListingReadInPiecesCutAnywhere)
{
    // Each row holds something a cut could spoil: an escaped space, a carriage return before the
    // line break, three-byte characters, an octal escape (\351 is the byte 0xE9) and the same byte
    // raw. The last row has no line break at its end, which matters for the finish checks below.
    const QByteArray answer = "total 8\n"
                              "drwxrwx--x 2 root sdcard_rw 3452 2024-01-05 10:22 .\n"
                              "-rw-rw---- 1 root sdcard_rw 1200 2024-01-05 10:20 My\\ Notes.txt\r\n"
                              "-rw-rw---- 1 root sdcard_rw 7 2023-12-31 23:59 \xe6\x97\xa5\xe6\x9c\xac.txt\n"
                              "-rw-rw---- 1 root sdcard_rw 5 2024-01-05 10:20 caf\\351.bin\n"
                              "-rw-rw---- 1 root sdcard_rw 6 2024-01-05 10:20 raw\xe9.bin\n"
                              "lrwxrwxrwx 1 root root 21 2024-01-01 00:00 sdcard -> /storage/self/primary\n"
                              "-rw-rw---- 1 root sdcard_rw 3 2024-01-05 10:20 .hidden\n"
                              "drwxrwx--x 2 root sdcard_rw 3452 2024-01-05 10:22 img10\n"
                              "-rw-rw---- 1 root sdcard_rw 9 2024-01-05 10:20 img2";
    // The answer read in one piece is the reference that the cut readings further down are
    // compared with.
    AndroidListing::Reader whole(true);
    whole.take(answer);
    const AndroidListing all = whole.finish();
    const QList<AndroidFile> files = all.toList();
    // Seven of the ten lines survive: the total line, "." and ".hidden" are left out. The list is
    // not in full sorted order; only the positions checked below count.
    const QList<AndroidFile> expected = {
        {"img10", true, 3452, "2024-01-05 10:22"},
        {"sdcard", true, 21, "2024-01-01 00:00"},
        {"img2", false, 9, "2024-01-05 10:20"},
        {"My Notes.txt", false, 1200, "2024-01-05 10:20"},
        {QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.txt"), false, 7, "2023-12-31 23:59"},
        // Not UTF-8: the phone's bytes, escaped by ls or not.
        {PathBytes::decode("caf\xe9.bin"), false, 5, "2024-01-05 10:20"},
        {PathBytes::decode("raw\xe9.bin"), false, 6, "2024-01-05 10:20"},
    };
    // The sizes must agree before the positions below mean anything, hence an assertion that ends
    // the test.
    ASSERT_EQ(files.size(), expected.size()) << names(files).join(" | ").toStdString();
    for (const AndroidFile& f : expected)
        EXPECT_TRUE(files.contains(f)) << f.name.toStdString();
    EXPECT_EQ(files.mid(0, 2), expected.mid(0, 2)) << "folders first";
    EXPECT_LT(files.indexOf(expected[2]), files.indexOf(expected[3])) << "then by name, case ignored";
    // rowOf finds an entry by its exact name and gives its place in the sorted list, or -1. A name
    // that merely resembles another, such as "cafe.bin", does not match.
    EXPECT_EQ(all.rowOf(PathBytes::decode("caf\xe9.bin")), files.indexOf(expected[5]));
    EXPECT_EQ(all.rowOf("cafe.bin"), -1);

    // The cut runs from 0 up to and including the size, so an empty first piece and an empty
    // second piece are covered too.
    for (qsizetype cut = 0; cut <= answer.size(); ++cut) {
        AndroidListing::Reader reader(true);
        reader.take(QByteArrayView(answer).first(cut));
        reader.take(QByteArrayView(answer).sliced(cut));
        EXPECT_EQ(reader.finish(), all) << "cut at " << cut;
    }
    // The hardest split: every escape, multi-byte character and line break arrives in separate
    // one-byte pieces. bytes() counts what was fed in, including lines that gave no entry.
    AndroidListing::Reader byBytes(true);
    for (const char c : answer)
        byBytes.take(QByteArrayView(&c, 1));
    EXPECT_EQ(byBytes.bytes(), answer.size());
    EXPECT_EQ(byBytes.finish(), all);

    // finish takes a last row without a line break by default, as the whole reading shows with
    // img2. Passing false says the answer was stopped, and then "img2" might be only the start of
    // a longer name.
    AndroidListing::Reader stopped(true);
    stopped.take(answer);
    EXPECT_EQ(stopped.finish(false).rowOf("img2"), -1);

    // A line far longer than any row is not held, and the rows after it still count.
    AndroidListing::Reader overlong;
    // Both pieces belong to one line of 600000 bytes, since neither the x bytes nor the y bytes
    // hold a line break. The reader must remember across calls that it is skipping, and start
    // again right after the break.
    overlong.take(QByteArray(300000, 'x'));
    overlong.take(QByteArray(300000, 'y') + "\n" + rowBytes("-rw-r--r--", "after"));
    EXPECT_EQ(names(overlong.finish()), QStringList({"after"}));
}

TEST(AndroidFiles, Paths)
{
    // Joining at the root must not give "//data", and a slash at the end of a path does not count
    // as a level when going up.
    EXPECT_EQ(AndroidManager::joinPath("/sdcard", "DCIM"), "/sdcard/DCIM");
    EXPECT_EQ(AndroidManager::joinPath("/", "data"), "/data");
    EXPECT_EQ(AndroidManager::parentPath("/sdcard/DCIM/Camera"), "/sdcard/DCIM");
    EXPECT_EQ(AndroidManager::parentPath("/sdcard/DCIM/"), "/sdcard");
    EXPECT_EQ(AndroidManager::parentPath("/storage"), "/");
}

// Listing shows a folder's entries without the hidden ones; going up stops at the
// storage folder and at the root.
TEST(AndroidFiles, ListAndGoUp)
{
    AndroidWorld w;
    w.readyPhone();
    // This local folder is what the phone's /sdcard shows, so files are set up here and then asked
    // for by their phone path.
    const QString sdcard = w.adb.phone() + "/sdcard";
    Fixture::mkdir(sdcard + "/DCIM/Camera");
    Fixture::write(sdcard + "/DCIM/.thumbnails", "x");
    Fixture::write(sdcard + "/DCIM/a.jpg", "jpeg");

    w.manager->list("/sdcard/DCIM");
    // The flag is set within the call itself, before any answer can arrive, and is cleared once
    // the answer has been handled.
    EXPECT_TRUE(w.manager->listing());
    AndroidWorld::settle();
    EXPECT_FALSE(w.manager->listing());
    EXPECT_EQ(w.manager->path(), "/sdcard/DCIM");
    // The hidden .thumbnails is gone and the folder comes first. The assertion guards the indexing
    // in the next two lines.
    ASSERT_EQ(names(w.manager->files()), QStringList({"Camera", "a.jpg"}));
    EXPECT_TRUE(w.manager->files()[0].isDir);
    EXPECT_EQ(w.manager->files()[1].size, 4);

    // Three calls to up follow, but only the first, from /sdcard/DCIM, has a parent to list. From
    // /sdcard and from / nothing is sent, so the count grows by exactly one.
    const qsizetype sent = w.adb.calls().size();
    w.manager->up();
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.calls().last(), namesIn("/sdcard"));
    EXPECT_EQ(w.manager->path(), "/sdcard");
    w.manager->up();
    w.manager->setPath("/");
    w.manager->up();
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.calls().size(), sent + 1);
}

// A folder that cannot be listed says why and leaves the last one on screen.
TEST(AndroidFiles, ListingFailures)
{
    AndroidWorld w;
    w.readyPhone();
    w.manager->setPath("/sdcard");
    w.manager->setFiles({{"a.jpg", false, 1, ""}});
    // An answer holds standard output, standard error and the exit code. All three fail with code
    // 1, but the last one also brings a row, and that is what makes the difference.
    w.adb.answer(namesIn("/sdcard/gone"), {{}, "ls: /sdcard/gone/: No such file or directory\n", 1});
    w.adb.answer(namesIn("/data"), {{}, "  ls: /data/: Permission denied\n", 1});
    w.adb.answer(namesIn("/sdcard/half"), {rowBytes("-rw-r--r--", "b.jpg"), "ls: ./secret: Permission denied\n", 1});

    w.manager->list("/sdcard/gone");
    AndroidWorld::settle();
    // A missing folder gets wording of its own. Other failures quote the line from ls with the
    // spaces around it removed, as the next message shows.
    EXPECT_EQ(w.manager->message(), Message({false, "手机上没有这个文件夹"}));
    w.manager->list("/data");
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "打不开这个文件夹：ls: /data/: Permission denied"}));
    // Path and files change together and only on success, so the screen never pairs a new path
    // with the old folder's files.
    EXPECT_EQ(w.manager->path(), "/sdcard");
    EXPECT_EQ(names(w.manager->files()), QStringList({"a.jpg"}));
    EXPECT_FALSE(w.manager->listing());

    // What could be read is shown.
    w.manager->list("/sdcard/half");
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->path(), "/sdcard/half");
    EXPECT_EQ(names(w.manager->files()), QStringList({"b.jpg"}));
}

// Without a tool no listing starts, so no spinner is left turning.
TEST(AndroidFiles, NoToolNoListing)
{
    // readyPhone is left out on purpose, so the manager has no adb to run.
    AndroidWorld w;
    w.manager->list("/sdcard");
    AndroidWorld::settle();
    EXPECT_FALSE(w.manager->listing());
    EXPECT_TRUE(w.adb.calls().isEmpty());
}

// The folder chosen last is the one shown, whichever answer comes last.
TEST(AndroidFiles, NewestListingWins)
{
    AndroidWorld w;
    w.readyPhone();
    // The last value delays the answer by 0.6 seconds, so the folder asked for first answers last.
    w.adb.answer(namesIn("/sdcard/Slow"), {rowBytes("-rw-r--r--", "slow.jpg"), {}, 0, 0.6});
    w.adb.answer(namesIn("/sdcard/Quick"), {rowBytes("-rw-r--r--", "quick.jpg")});
    w.manager->list("/sdcard/Slow");
    w.manager->list("/sdcard/Quick");
    ASSERT_TRUE(waitFor([&] { return w.manager->path() == "/sdcard/Quick"; }));
    EXPECT_FALSE(w.manager->listing());
    // Gives the slow answer time to arrive. It belongs to an older request and has to be dropped
    // without touching path or files.
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->path(), "/sdcard/Quick");
    EXPECT_EQ(names(w.manager->files()), QStringList({"quick.jpg"}));
}

// One probe names all twelve candidates; each title takes the first that exists.
TEST(AndroidFiles, Shortcuts)
{
    // Collects the folders of all titles, because several folders can stand for one title.
    QStringList candidates;
    for (const auto& s : AndroidManager::shortcutCandidates())
        candidates += s.folders;
    EXPECT_EQ(candidates.size(), 12);
    // The probe is a single shell loop that prints back the folders that exist, so one call is
    // enough for all of them.
    EXPECT_TRUE(
        AndroidManager::shortcutProbe().startsWith("for d in '/sdcard/DCIM/Camera' '/sdcard/DCIM/Screenshots' "));
    EXPECT_TRUE(
        AndroidManager::shortcutProbe().endsWith(" '/sdcard/Music/Recordings'; do [ -d \"$d\" ] && echo \"$d\"; done"));

    AndroidWorld w;
    w.readyPhone();
    const QString sdcard = w.adb.phone() + "/sdcard";
    Fixture::mkdir(sdcard + "/Pictures/Screenshots");
    Fixture::mkdir(sdcard + "/Download");
    // A plain file with a candidate's name fails the loop's -d check and must not become a
    // shortcut.
    Fixture::write(sdcard + "/Recordings", "a file, not a folder");
    w.manager->loadShortcuts();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->shortcuts(),
              QList<AndroidShortcut>({{"截图", "/sdcard/Pictures/Screenshots"}, {"下载", "/sdcard/Download"}}));

    // The camera folder's Screenshots stands before the one in Pictures among the candidates, so
    // the title moves to it although both now exist. Loading again replaces the earlier result.
    Fixture::mkdir(sdcard + "/DCIM/Screenshots");
    Fixture::mkdir(sdcard + "/Download/WeiXin");
    w.manager->loadShortcuts();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->shortcuts(),
              QList<AndroidShortcut>({{"截图", "/sdcard/DCIM/Screenshots"},
                                      {"下载", "/sdcard/Download"},
                                      {"微信文件", "/sdcard/Download/WeiXin"}}));
}

// A pulled file never replaces one already in Downloads: both stay, and the file
// manager shows the names the new ones got.
TEST(AndroidFiles, PullKeepsWhatIsThere)
{
    AndroidWorld w;
    w.readyPhone();
    const QString sdcard = w.adb.phone() + "/sdcard";
    Fixture::write(sdcard + "/DCIM/a.jpg", "new");
    Fixture::write(sdcard + "/DCIM/Trip/b.jpg", "trip");
    const QString downloads = w.fixture.inHome("Downloads");
    // The same name is already taken here, so the pulled file has to become "a 2.jpg" and this one
    // has to keep its content.
    Fixture::write(downloads + "/a.jpg", "old");
    w.manager->setPath("/sdcard/DCIM");

    w.manager->pull({{"a.jpg", false, 3, ""}, {"Trip", true, 0, ""}});
    // Busy is set before pull returns, so it can be checked without settling.
    EXPECT_EQ(w.manager->busy(), "正在下载 2 项到“下载”文件夹…");
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    EXPECT_EQ(w.manager->message(), Message({true, "已下载到“下载”文件夹"}));
    EXPECT_EQ(Fixture::read(downloads + "/a.jpg"), "old");
    EXPECT_EQ(Fixture::read(downloads + "/a 2.jpg"), "new");
    EXPECT_EQ(Fixture::read(downloads + "/Trip/b.jpg"), "trip");
    // Hidden entries are included so that any working file or folder left behind in Downloads
    // would show up.
    EXPECT_EQ(QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a 2.jpg", "a.jpg", "Trip"}));
    // Both items are shown by one request, under their final names and not the names they had on
    // the phone.
    ASSERT_EQ(w.revealed.size(), 1);
    EXPECT_EQ(w.revealed[0], QStringList({downloads + "/Trip", downloads + "/a 2.jpg"}));
}

// A failed pull reports the tool's line; what did arrive is kept, nothing shown.
TEST(AndroidFiles, PullFailure)
{
    AndroidWorld w;
    w.readyPhone();
    Fixture::write(w.adb.phone() + "/sdcard/a.jpg", "a");
    Fixture::write(w.adb.phone() + "/sdcard/b.jpg", "b");
    // Only b.jpg fails. The pull as a whole then counts as failed, yet a.jpg has arrived and must
    // stay.
    w.adb.failPulls({"b.jpg"});
    w.manager->pull({{"a.jpg", false, 1, ""}, {"b.jpg", false, 1, ""}});
    AndroidWorld::settle();
    EXPECT_EQ(
        w.manager->message(),
        Message(
            {false, "下载失败：adb: error: failed to stat remote object '/sdcard/b.jpg': No such file or directory"}));
    EXPECT_EQ(QDir(w.fixture.inHome("Downloads")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.jpg"}));
    EXPECT_TRUE(w.revealed.isEmpty());

    // Nothing to pull: nothing sent, nothing shown.
    const qsizetype sent = w.adb.calls().size();
    // Starts from a known idle state, so that a busy text left by the empty pull would be noticed.
    w.manager->setBusy(std::nullopt);
    w.manager->pull({});
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.calls().size(), sent);
}

// Files and folders from the computer land in the current folder, which is listed again.
TEST(AndroidFiles, Push)
{
    AndroidWorld w;
    w.readyPhone();
    Fixture::mkdir(w.adb.phone() + "/sdcard/Download");
    const QString photo = Fixture::write(w.fixture.inHome("photo.jpg"), "jpeg");
    const QString folder = Fixture::mkdir(w.fixture.inHome("Trip"));
    Fixture::write(folder + "/c.txt", "c");
    w.manager->setPath("/sdcard/Download");

    w.manager->push({photo, folder});
    EXPECT_EQ(w.manager->busy(), "正在传 2 项到手机…");
    // Settles twice because two steps follow each other: the push, and then the new listing of the
    // folder.
    AndroidWorld::settle();
    AndroidWorld::settle();
    // Both items travel in one command. The slash at the end of the target marks it as a folder to
    // copy into.
    EXPECT_EQ(w.adb.calls().first(), AndroidWorld::onPhone({"push", photo, folder, "/sdcard/Download/"}));
    EXPECT_EQ(w.manager->message(), Message({true, "已传到手机：/sdcard/Download"}));
    EXPECT_EQ(names(w.manager->files()), QStringList({"Trip", "photo.jpg"}));

    // The folder is listed again after a failed push as well, since part of the files may have
    // arrived.
    w.adb.answer(AndroidWorld::onPhone({"push", photo, "/sdcard/Download/"}), {{}, "adb: error: no space left\n", 1});
    w.manager->push({photo});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "传输失败：adb: error: no space left"}));
    EXPECT_EQ(w.adb.calls().last(), namesIn("/sdcard/Download"));
}

// Deleting names exactly the chosen entries, whatever their names hold, and
// never the folder itself.
TEST(AndroidFiles, Delete)
{
    AndroidWorld w;
    w.readyPhone();
    const QString folder = w.adb.phone() + "/sdcard/Odd";
    // Unquoted, these names would expand a variable, run a command, read as an option or start a
    // second command. The last one is not chosen and has to survive.
    const QStringList odd = {"it's $HOME `touch pwned`.txt", "-rf", " lead; ls", "keep me"};
    for (const QString& n : odd)
        Fixture::write(folder + "/" + n, "x");
    w.manager->setPath("/sdcard/Odd");

    w.manager->remove(w.manager->serial(), "/sdcard/Odd",
                      {{odd[0], false, 1, ""}, {odd[1], false, 1, ""}, {odd[2], false, 1, ""}});
    AndroidWorld::settle();
    AndroidWorld::settle();
    // The entries are sent as full quoted paths, so the one named "-rf" begins with a slash and
    // cannot be read as an option.
    EXPECT_EQ(w.adb.calls().first(),
              AndroidWorld::onPhone({"shell",
                                     "rm -rf '/sdcard/Odd/it'\\''s $HOME `touch pwned`.txt' '/sdcard/Odd/-rf' "
                                     "'/sdcard/Odd/ lead; ls'"}));
    EXPECT_EQ(w.manager->message(), Message({true, "已从手机删除 3 项"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"keep me"}));
    EXPECT_EQ(names(w.manager->files()), QStringList({"keep me"}));

    // Names that would make the path the folder, or its parent, are never sent.
    const qsizetype sent = w.adb.calls().size();
    // An empty name or "." would point at the folder itself, ".." at /sdcard, and "a/b" into
    // another folder. With all four refused no rm is sent, only the listing that brings the screen
    // up to date.
    w.manager->remove(w.manager->serial(), "/sdcard/Odd",
                      {{"", false, 0, ""}, {".", true, 0, ""}, {"..", true, 0, ""}, {"a/b", false, 0, ""}});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "没有删除任何文件：选中的项目已不在这个文件夹里"}));
    EXPECT_EQ(w.adb.calls().mid(sent), QList<QStringList>({namesIn("/sdcard/Odd")}));
    EXPECT_TRUE(QFile::exists(folder + "/keep me"));

    w.adb.answer(AndroidWorld::onPhone({"shell", "rm -rf '/sdcard/Odd/keep me'"}),
                 {{}, "rm: Read-only file system\n", 1});
    w.manager->remove(w.manager->serial(), "/sdcard/Odd", {{"keep me", false, 1, ""}});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "删除失败：rm: Read-only file system"}));
    EXPECT_EQ(w.adb.calls().last(), namesIn("/sdcard/Odd"));
}

// Names the phone lists in another encoding (Latin-1, GBK) keep their bytes from
// the listing to the command: deleting one deletes that file and not the valid name
// a lossy decoding would give, and a download arrives under the same bytes.
TEST(AndroidFiles, NamesThatAreNotUtf8AreActedOnThemselves)
{
    AndroidWorld w;
    w.readyPhone();
    const QString folder = w.adb.phone() + "/sdcard/Old";
    // The byte 0xE9 alone is not valid UTF-8. A lossy decoding turns it into U+FFFD, whose UTF-8
    // bytes are EF BF BD, and that is exactly the twin's name. Both files exist, so mixing them up
    // would delete the wrong one.
    const QString latin1 = PathBytes::decode("caf\xe9.bin");
    const QString twin = PathBytes::decode("caf\xef\xbf\xbd.bin");
    const QString gbk = PathBytes::decode("\xd6\xd0\xce\xc4.txt");
    // Each file holds its own name as content, so the download at the end can be told apart from
    // the others.
    for (const QString& name : {latin1, twin, gbk})
        Fixture::write(folder + u'/' + name, name.toUtf8());
    w.manager->list("/sdcard/Old");
    AndroidWorld::settle();
    QStringList listed = names(w.manager->files());
    // Both lists are sorted the same way, because only the set of names matters here.
    listed.sort();
    QStringList expected{latin1, twin, gbk};
    expected.sort();
    ASSERT_EQ(listed, expected);

    // The assertion above guarantees a match. The entry is copied, since the manager's list is
    // replaced after the deletion.
    const AndroidFile file = *std::find_if(w.manager->files().cbegin(), w.manager->files().cend(),
                                           [&](const AndroidFile& f) { return f.name == latin1; });
    w.manager->remove(w.manager->serial(), "/sdcard/Old", {file});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_FALSE(FS::exists(folder + u'/' + latin1));
    EXPECT_TRUE(FS::exists(folder + u'/' + twin));
    EXPECT_EQ(names(w.manager->files()).size(), 2);

    const AndroidFile chinese = *std::find_if(w.manager->files().cbegin(), w.manager->files().cend(),
                                              [&](const AndroidFile& f) { return f.name == gbk; });
    w.manager->pull({chinese});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(Fixture::read(w.fixture.inHome("Downloads/") + gbk), gbk.toUtf8());
}
