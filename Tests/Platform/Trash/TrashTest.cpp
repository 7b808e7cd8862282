/*
 * Moves real files in a fixture's home to the Trash and checks where they land, what their info
 * file records and which error comes back. Trash::moveToTrash and Trash::volumeTrash return 0 or
 * an errno value and report the resulting path through a pointer. The later tests cover the Trash
 * of a volume, where a planted link or a folder of the wrong owner or mode must not receive the
 * item. Tests that need another user, another owner or a mount of their own skip themselves when
 * the machine does not permit it.
 */
#include "Trash.h"
#include "Fixture.h"
#include "PathBytes.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Trash, MovesWithInfoAndUniqueNames)
{
    Fixture fx;
    // Both files have the same name in different folders, so the second has to be renamed in the
    // Trash. The name also mixes Chinese characters, a space, a # and two dots.
    const QString a = Fixture::write(fx.inHome("Downloads/报告 #1.tar.gz"), "one");
    const QString b = Fixture::write(fx.inHome("Desktop/报告 #1.tar.gz"), "two");
    QString movedA, movedB;
    ASSERT_EQ(Trash::moveToTrash(a, &movedA), 0);
    ASSERT_EQ(Trash::moveToTrash(b, &movedB), 0);
    EXPECT_FALSE(QFile::exists(a));
    const QString trash = fx.inHome(".local/share/Trash");
    EXPECT_EQ(movedA, trash + "/files/报告 #1.tar.gz");
    // The number goes before the last extension only, so .tar stays with the base name.
    EXPECT_EQ(movedB, trash + "/files/报告 #1.tar 2.gz");

    QFile info(trash + "/info/报告 #1.tar.gz.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray text = info.readAll();
    EXPECT_TRUE(text.startsWith("[Trash Info]\nPath="));
    // The path is percent-encoded byte by byte from UTF-8: the two characters become six escapes,
    // the space %20 and the # %23, while slashes and dots stay as they are.
    EXPECT_TRUE(text.contains("/Downloads/%E6%8A%A5%E5%91%8A%20%231.tar.gz\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nDeletionDate="));

    EXPECT_EQ(Trash::moveToTrash(fx.inHome("missing")), ENOENT);
}

// A name that is not UTF-8 moves that file and no other: not the valid name a
// lossy decoding would give, which stands beside it. Its info names its bytes.
TEST(Trash, NamesThatAreNotUtf8MoveThemselves)
{
    Fixture fx;
    const QString latin1 = fx.inHome(PathBytes::decode("caf\xe9.bin"));
    // The bytes EF BF BD are the UTF-8 form of U+FFFD, the replacement character that a lossy
    // decoding puts in place of the lone E9. Code that lost the byte would therefore move this
    // file instead.
    const QString twin = Fixture::write(fx.inHome(PathBytes::decode("caf\xef\xbf\xbd.bin")), "twin");
    Fixture::write(latin1, "latin-1");
    const QString gbk = Fixture::mkdir(fx.inHome(PathBytes::decode("\xd6\xd0\xce\xc4")));
    Fixture::write(gbk + "/inside", "gbk");

    QString moved;
    ASSERT_EQ(Trash::moveToTrash(latin1, &moved), 0);
    EXPECT_EQ(Fixture::read(moved), "latin-1");
    EXPECT_EQ(Fixture::read(twin), "twin");
    EXPECT_TRUE(Fixture::read(latin1).isEmpty());
    const QString trash = fx.inHome(".local/share/Trash");
    // The info file keeps the raw byte in its own name and writes it as %E9 inside; %EF%BF%BD
    // there would point to the twin.
    EXPECT_TRUE(Fixture::read(trash + "/info/" + PathBytes::decode("caf\xe9.bin.trashinfo")).contains("/caf%E9.bin\n"));

    ASSERT_EQ(Trash::moveToTrash(gbk, &moved), 0);
    EXPECT_EQ(Fixture::read(moved + "/inside"), "gbk");
    // Hidden entries are not requested, so .local with the Trash in it is not counted.
    EXPECT_EQ(QDir(fx.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1)
        << "the twin is all that is left";
}

TEST(Trash, ConcurrentMovesNeverShareAName)
{
    Fixture fx;
    QStringList paths;
    // Forty folders each hold a same.txt, so all the moves compete for one name in the Trash.
    for (int i = 0; i < 40; ++i)
        paths << Fixture::write(fx.inHome(QString("d%1/same.txt").arg(i)), QByteArray::number(i));
    // The moves run on several threads, so choosing a name and claiming it must be one step; a
    // check followed by a separate create would let two moves take the same name.
    const QList<int> results =
        QtConcurrent::blockingMapped(paths, [](const QString& p) { return Trash::moveToTrash(p); });
    for (int r : results)
        EXPECT_EQ(r, 0);
    // A file overwritten by another would lower this count even if every move had returned 0.
    EXPECT_EQ(QDir(fx.inHome(".local/share/Trash/files")).entryList(QDir::Files).size(), 40);
    EXPECT_EQ(QDir(fx.inHome(".local/share/Trash/info")).entryList(QDir::Files).size(), 40);
}

TEST(Trash, RefusesWhatTheUserMayNotMove)
{
    Fixture fx;
    const QString locked = fx.inHome("locked");
    Fixture::write(locked + "/item", "x");
    // Taking an item out of a folder needs write permission on that folder, which nobody has here.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // The folders above are opened to other users, and the home is made writable for them, so that
    // the refusal can come only from the locked folder and not from failing to reach it or to
    // create the Trash.
    QFile::setPermissions(fx.base(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(fx.base() + "/home",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(fx.home(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                              | QFile::WriteOther);
    const QString item = locked + "/item";
    const int code = runAsNobody([&] { return Trash::moveToTrash(item); });
    // A negative code means that the switch of user failed; otherwise the code is the result of
    // the move.
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, EACCES);
    EXPECT_TRUE(QFile::exists(item));
}

TEST(Trash, ClashingNamesNumberBeforeARealExtensionOnly)
{
    // A dot does not always start an extension: after a leading dot, before a space or at the very
    // end it leaves the number at the end of the name.
    struct Case {
        const char* name;
        bool folder;
        const char* second;
    } cases[] = {
        {"com.tinyspeck.slackmacgap", true, "com.tinyspeck.slackmacgap 2"},
        {"Slack.app", true, "Slack 2.app"},
        {"notes.txt", false, "notes 2.txt"},
        {"archive.tar.gz", false, "archive.tar 2.gz"},
        {"Makefile", false, "Makefile 2"},
        {".bashrc", false, ".bashrc 2"},
        {"1. Intro", false, "1. Intro 2"},
        {"trailing.", false, "trailing. 2"},
    };
    Fixture fx;
    for (const Case& c : cases) {
        for (const char* place : {"a", "b", "c"}) {
            const QString path = fx.inHome(QString("%1/%2").arg(place, c.name));
            // A folder is made by writing a file inside it. The casts discard the returned paths.
            c.folder ? (void)Fixture::write(path + "/inside") : (void)Fixture::write(path);
        }
        QString first, second, third;
        ASSERT_EQ(Trash::moveToTrash(fx.inHome(QString("a/") + c.name), &first), 0);
        ASSERT_EQ(Trash::moveToTrash(fx.inHome(QString("b/") + c.name), &second), 0);
        ASSERT_EQ(Trash::moveToTrash(fx.inHome(QString("c/") + c.name), &third), 0);
        EXPECT_EQ(first.section('/', -1).toStdString(), c.name);
        EXPECT_EQ(second.section('/', -1).toStdString(), c.second);
        // The third name is derived from the second, as in "Slack 2.app" to "Slack 3.app", which
        // works because " 2" occurs once in each expected name.
        EXPECT_EQ(third.section('/', -1), QString(c.second).replace(" 2", " 3")) << c.name;
    }
}

namespace {

// Puts a folder (or a link) at path with the given owner and mode; returns false
// when this machine does not let the test give a file away.
bool place(const QString& path, uid_t owner, mode_t mode, const QString& linkTo = {})
{
    const QByteArray native = path.toLocal8Bit();
    if (!linkTo.isEmpty())
        return ::symlink(linkTo.toLocal8Bit().constData(), native.constData()) == 0;
    ::mkdir(native.constData(), 0700);
    // The mode is set by chmod because the umask would trim what mkdir is given. It comes before
    // the change of owner, since an ordinary user may not change the mode of a folder that belongs
    // to someone else. A group of -1 leaves the group alone.
    return ::chmod(native.constData(), mode) == 0 && ::lchown(native.constData(), owner, gid_t(-1)) == 0;
}

} // namespace

TEST(Trash, VolumeTrashIsUsedOnlyWhenPrivateAndNeverThroughALink)
{
    const uid_t me = geteuid();
    // The other owner must differ from the user running the test, so root takes 65534 and everyone
    // else takes root.
    const uid_t other = me == 0 ? 65534 : 0;
    const QString mine = QString(".Trash-%1").arg(me);
    const QString shared = QString(".Trash/%1").arg(me);
    // A flawed shared folder makes the search fall back to the user's own .Trash-uid, while a flaw
    // in that own folder leaves nothing to fall back to and is refused.
    struct Case {
        const char* what;
        std::function<bool(const QString& top, const QString& elsewhere)> setup;
        QString expected; // the folder under the volume, or empty when refused
    } cases[] = {
        {"nothing there yet", [](auto&, auto&) { return true; }, mine},
        {"own folder planted as a link",
         [&](auto& top, auto& elsewhere) { return place(top + "/" + mine, me, 0700, elsewhere); },
         {}},
        {"own folder owned by someone else",
         [&](auto& top, auto&) { return place(top + "/" + mine, other, 0700); },
         {}},
        {"own folder open to others", [&](auto& top, auto&) { return place(top + "/" + mine, me, 0755); }, {}},
        {"shared folder with the sticky bit", [&](auto& top, auto&) { return place(top + "/.Trash", 0, 01777); },
         shared},
        {"shared folder without the sticky bit", [&](auto& top, auto&) { return place(top + "/.Trash", 0, 0777); },
         mine},
        {"shared folder as a link",
         [&](auto& top, auto& elsewhere) {
             // The link's target is itself a proper sticky folder, so being a link is the one
             // thing that rules it out.
             return place(elsewhere, 0, 01777) && place(top + "/.Trash", 0, 0, elsewhere);
         },
         mine},
        {"user folder in the shared one planted as a link",
         [&](auto& top, auto& elsewhere) {
             return place(top + "/.Trash", 0, 01777) && place(top + "/" + shared, me, 0, elsewhere);
         },
         mine},
        {"user folder in the shared one owned by someone else",
         [&](auto& top, auto&) { return place(top + "/.Trash", 0, 01777) && place(top + "/" + shared, other, 0700); },
         mine},
    };
    for (const Case& c : cases) {
        Fixture fx;
        const QString top = Fixture::mkdir(fx.base() + "/volume");
        // Only the parent is created here; "target" stays absent unless a setup makes it, so
        // anything created through a link would show up.
        const QString elsewhere = Fixture::mkdir(fx.base() + "/elsewhere") + "/target";
        if (!c.setup(top, elsewhere))
            GTEST_SKIP() << "cannot give files away here: " << c.what;
        QString found;
        const int result = Trash::volumeTrash(top, &found);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(result, ENOTSUP) << c.what;
        } else {
            ASSERT_EQ(result, 0) << c.what;
            EXPECT_EQ(found.toStdString(), (top + "/" + c.expected).toStdString()) << c.what;
            struct stat st {};
            // lstat does not follow links, so a link in place of either folder would fail these
            // checks.
            ASSERT_EQ(::lstat((found + "/files").toLocal8Bit().constData(), &st), 0) << c.what;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
            ASSERT_EQ(::lstat(found.toLocal8Bit().constData(), &st), 0) << c.what;
            // The mask includes the sticky and set-id bits, so the mode must be exactly 0700, also
            // for folders that volumeTrash has just created.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
        }
        // Nothing was made through a planted link.
        EXPECT_TRUE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty())
            << c.what;
    }
}

// A file on another volume goes to that volume's Trash, and a planted link there
// sends it nowhere. Needs a volume of its own: a tmpfs in a private mount namespace.
TEST(Trash, ItemOnAnotherVolumeUsesThatVolumesTrash)
{
    Fixture fx;
    const QString volume = Fixture::mkdir(fx.base() + "/volume");
    const int code = runInChild([&] {
        // The order matters: the mounts are made private before the tmpfs is added, because a
        // shared mount would pass it on outside the new namespace. The code 77 stands for a
        // refusal and leads to a skip.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("quelda-test", volume.toLocal8Bit().constData(), "tmpfs", 0, nullptr) != 0)
            return 77;
        const QString mine = volume + QString("/.Trash-%1").arg(geteuid());
        const QString victim = Fixture::mkdir(volume + "/victim");
        Fixture::symlink(victim, mine);
        const QString item = Fixture::write(volume + "/report.txt", "x");
        // The refusal must leave the item where it was and the link's target empty.
        if (Trash::moveToTrash(item) != ENOTSUP || !QFile::exists(item) || !QDir(victim).isEmpty())
            return 1;
        // Removing the path deletes the link and not the folder behind it, after which the same
        // move has to succeed.
        QFile::remove(mine);
        QString moved;
        if (Trash::moveToTrash(item, &moved) != 0 || moved != mine + "/files/report.txt"
            || !QFile::exists(mine + "/info/report.txt.trashinfo"))
            return 2;
        return 0;
    });
    if (code == 77 || code < 0)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(code, 0);
}
