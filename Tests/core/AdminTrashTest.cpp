/*
 * Checks deletions in which an ordinary user asks and root carries out the move. A test prepares
 * files as root, hands the home folder to the user, and calls FS::finderTrash through
 * AdminPrompt::asUser, with a hook that plays the user's other programs while the password prompt
 * is up. Only a number comes back from that call, so the checks afterwards look at the disk. Where
 * the machine cannot play both parts, the tests skip.
 */
#include "AdminTrash.h"
#include "Admin.h"
#include "AdminPrompt.h"
#include "FS.h"
#include "Fixture.h"
#include "Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// lstat reports the owner of a link itself and not of its target. A path that cannot be read gives
// uid_t(-1), which matches neither root nor the user.
uid_t ownerOf(const QString& path)
{
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// Hidden entries count as content. A folder that does not exist also gives true, so this shows
// that nothing arrived, not that the folder is there.
bool isEmptyDir(const QString& path)
{
    return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty();
}

// Deletes paths through Finder's script as the user with an administrator at hand.
// Returns 1 when a failure was reported, plus 2 when no administrator script ran;
// -1 when this machine cannot play both parts.
int deleteAsUser(const QStringList& paths, const std::function<void()>& before = {},
                 const std::function<void()>& duringPrompt = {})
{
    return AdminPrompt::asUser(
        [&] {
            // Runs with the user's rights before the deletion looks at the paths, so it can plant
            // things but cannot touch what root owns.
            if (before)
                before();
            const bool failed = FS::finderTrash(paths).has_value();
            // 0 is a move done with root's help, 1 a move that root's script refused, and 3 a
            // refusal before an administrator was asked at all.
            return (failed ? 1 : 0) | (AdminPrompt::runner().scripts == 0 ? 2 : 0);
        },
        duringPrompt);
}

} // namespace

TEST(AdminTrash, RootOnlyMovesTheItemIntoTheUsersOwnTrash)
{
    Fixture fx;
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    // Written as root, so the user cannot move it without help. Cutting the last two parts leaves
    // the path of the application, whose name holds a space and quotes on purpose.
    const QString app =
        Fixture::write(fx.inRoot("/Applications/Tool \"x\".app/Contents/Info.plist"), "plist").section('/', 0, -3);
    const int code = deleteAsUser({app});
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(app));

    const uid_t nobody = AdminPrompt::userId();
    const QString trash = fx.inHome(".local/share/Trash");
    // The item keeps its owner; everything made for it belongs to the user, so the
    // next ordinary deletion and emptying the Trash still work.
    EXPECT_EQ(ownerOf(trash + "/files/Tool \"x\".app"), 0u);
    EXPECT_EQ(Fixture::read(trash + "/files/Tool \"x\".app/Contents/Info.plist"), "plist");
    for (const char* made : {".local", ".local/share", ".local/share/Trash", ".local/share/Trash/files",
                             ".local/share/Trash/info", ".local/share/Trash/info/Tool \"x\".app.trashinfo"})
        EXPECT_EQ(ownerOf(fx.inHome(made)), nobody) << made;
    // The path is stored percent-encoded with its slashes kept, so the name appears as
    // Tool%20%22x%22.app. The line breaks around it make sure the whole line matches.
    EXPECT_TRUE(Fixture::read(trash + "/info/Tool \"x\".app.trashinfo")
                    .contains("\nPath=" + QUrl::toPercentEncoding(app, "/") + "\n"));
}

// Names reach root as data: whatever they hold, each item arrives under its own
// name, all in one prompt.
TEST(AdminTrash, NamesReachRootAsTheyAre)
{
    Fixture fx;
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    // Each name breaks a different careless way of passing it on: read as an option, split at line
    // breaks, run as a command, stripped of its last line break, or expanded as a pattern.
    const QStringList names{"-n", "two\nlines", "$(touch pwned)'\"", "ends in a line break\n", "bäd \\ *"};
    QStringList items;
    // Each file holds its own name, so two items that changed places would be noticed.
    for (const QString& name : names)
        items.append(Fixture::write(fx.inRoot("/Applications/" + name), name.toUtf8()));
    const int code = deleteAsUser(items);
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
    for (const QString& name : names) {
        EXPECT_EQ(Fixture::read(fx.inHome(".local/share/Trash/files/" + name)), name.toUtf8()) << name.toStdString();
        EXPECT_FALSE(QFile::exists(fx.inRoot("/Applications/" + name)));
    }
    // Had the name been run as a command, the file would lie in the folder the shell was in, so
    // the items' folder and the test's own are both looked at.
    EXPECT_FALSE(QFile::exists(fx.inRoot("/Applications/pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
}

TEST(AdminTrash, ProgramsOfTheUserCannotRedirectRootsMove)
{
    struct Case {
        const char* what;
        std::function<QString(const Fixture&)> item;              // as root: what the user deletes
        std::function<void(const Fixture&)> before, duringPrompt; // as the user
        int code;                                                 // see deleteAsUser
        std::function<void(const Fixture&, const QString& item)> check;
    };
    // Root makes the application in a system folder, so moving it needs the administrator's
    // script.
    const auto systemApp = [](const Fixture& fx) {
        return Fixture::write(fx.inRoot("/Applications/Evil.app/Contents/Info.plist"), "app").section('/', 0, -3);
    };
    const auto trash = [](const Fixture& fx) { return fx.inHome(".local/share/Trash"); };
    const Case cases[] = {
        {"links planted at the info file's names, to a missing and to an existing system file",
         systemApp,
         [&](const Fixture& fx) {
             QDir().mkpath(trash(fx) + "/files");
             Fixture::symlink(fx.inRoot("/etc/ld.so.preload"), trash(fx) + "/info/Evil.app.trashinfo");
             Fixture::symlink(fx.inRoot("/etc/passwd"), trash(fx) + "/info/Evil 2.app.trashinfo");
         },
         {},
         0,
         [&](const Fixture& fx, const QString& item) {
             // Writing the info file through the first link would create this file, and through
             // the second it would overwrite passwd.
             EXPECT_FALSE(QFile::exists(fx.inRoot("/etc/ld.so.preload")));
             EXPECT_EQ(Fixture::read(fx.inRoot("/etc/passwd")), "root:x:0:0");
             EXPECT_FALSE(QFile::exists(item));
             // Evil.app and Evil 2.app are taken by the planted links, so the item arrives under
             // the next free name.
             EXPECT_TRUE(QFile::exists(trash(fx) + "/files/Evil 3.app/Contents/Info.plist"));
         }},
        {"a link planted at the target name during the prompt",
         systemApp,
         {},
         [&](const Fixture& fx) { Fixture::symlink(fx.inRoot("/etc"), trash(fx) + "/files/Evil.app"); },
         1,
         [&](const Fixture& fx, const QString& item) {
             // A plain move onto a link to a folder would put the application inside that folder.
             // Here the move has to fail, leave the item in place and leave no info file behind.
             EXPECT_TRUE(QFile::exists(item + "/Contents/Info.plist"));
             EXPECT_FALSE(QFile::exists(fx.inRoot("/etc/Evil.app")));
             EXPECT_FALSE(QFile::exists(trash(fx) + "/info/Evil.app.trashinfo"));
         }},
        {"files/ swapped for a link to a root-only folder during the prompt",
         systemApp,
         {},
         [&](const Fixture& fx) {
             // The real folder is moved aside first, so that the link can take its name.
             QDir().rename(trash(fx) + "/files", trash(fx) + "/files.old");
             Fixture::symlink(fx.inRoot("/private"), trash(fx) + "/files");
         },
         1,
         [&](const Fixture& fx, const QString& item) {
             EXPECT_TRUE(QFile::exists(item + "/Contents/Info.plist"));
             EXPECT_TRUE(isEmptyDir(fx.inRoot("/private")));
         }},
        {"the item's folder swapped for a link to a system folder during the prompt",
         [](const Fixture& fx) {
             // A second application at the same place under /Library: a script that followed the
             // swapped path would take this one instead.
             Fixture::write(fx.inRoot("/Library/Evil.app/Contents/Info.plist"), "victim");
             const QString app =
                 Fixture::write(fx.inHome("Apps/Evil.app/Contents/Info.plist"), "app").section('/', 0, -3);
             // The user's own folder holds an application the user may not move.
             ::lchown(app.toLocal8Bit().constData(), 0, 0);
             return app;
         },
         {},
         [](const Fixture& fx) {
             // The path the user asked for now leads to the system's application, although its
             // text has not changed.
             QDir().rename(fx.inHome("Apps"), fx.inHome("Apps.old"));
             Fixture::symlink(fx.inRoot("/Library"), fx.inHome("Apps"));
         },
         1,
         [](const Fixture& fx, const QString&) {
             EXPECT_EQ(Fixture::read(fx.inRoot("/Library/Evil.app/Contents/Info.plist")), "victim");
             EXPECT_EQ(Fixture::read(fx.inHome("Apps.old/Evil.app/Contents/Info.plist")), "app");
         }},
        {"the item swapped for another of the user's folder during the prompt",
         [](const Fixture& fx) {
             // Each application holds its own name, which later shows which of the two stands at
             // the path.
             for (const char* name : {"Evil.app", "Other.app"}) {
                 const QString app = Fixture::write(fx.inHome(QString("Apps/") + name + "/Contents/Info.plist"), name)
                                         .section('/', 0, -3);
                 ::lchown(app.toLocal8Bit().constData(), 0, 0);
             }
             // The folder is the user's, the applications in it are not.
             ::lchown(fx.inHome("Apps").toLocal8Bit().constData(), AdminPrompt::userId(), AdminPrompt::groupId());
             return fx.inHome("Apps/Evil.app");
         },
         {},
         [](const Fixture& fx) {
             // The folder and the path stay the same and only the application behind the name
             // changes, so comparing paths would not notice it.
             QDir().rename(fx.inHome("Apps/Evil.app"), fx.inHome("Apps/Evil.old"));
             QDir().rename(fx.inHome("Apps/Other.app"), fx.inHome("Apps/Evil.app"));
         },
         1,
         [&](const Fixture& fx, const QString& item) {
             // Neither application may move: the one now at the path was not chosen, and the
             // chosen one is no longer there.
             EXPECT_EQ(Fixture::read(item + "/Contents/Info.plist"), "Other.app");
             EXPECT_EQ(Fixture::read(fx.inHome("Apps/Evil.old/Contents/Info.plist")), "Evil.app");
             EXPECT_TRUE(isEmptyDir(trash(fx) + "/files"));
             EXPECT_TRUE(isEmptyDir(trash(fx) + "/info"));
         }},
        {"the Trash pointed at a root-only folder",
         systemApp,
         [](const Fixture& fx) { qputenv("XDG_DATA_HOME", fx.inRoot("/private").toLocal8Bit()); },
         {},
         1 | 2,
         [](const Fixture& fx, const QString& item) {
             // This case expects both bits, 1 | 2: the deletion is refused before the prompt, so
             // no script of root's comes near the folder.
             EXPECT_TRUE(QFile::exists(item + "/Contents/Info.plist"));
             EXPECT_TRUE(isEmptyDir(fx.inRoot("/private")));
         }},
    };
    for (const Case& c : cases) {
        Fixture fx;
        if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
        Fixture::write(fx.inRoot("/etc/passwd"), "root:x:0:0");
        // Only root may enter this folder, so whatever turned up in it could only have been put
        // there with root's rights.
        QFile::setPermissions(Fixture::mkdir(fx.inRoot("/private")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Made after the home folder was handed over, so the owners a case sets for its files stay
        // as they are.
        const QString item = c.item(fx);
        const int code = deleteAsUser(
            {item},
            [&] {
                // Cases leave out the hooks they do not need, and calling an empty std::function
                // would throw.
                if (c.before)
                    c.before(fx);
            },
            [&] {
                if (c.duringPrompt)
                    c.duringPrompt(fx);
            });
        if (code < 0)
            GTEST_SKIP() << "cannot drop rights here";
        EXPECT_EQ(code, c.code) << c.what;
        SCOPED_TRACE(c.what);
        c.check(fx, item);
    }
}

// A build the user owns (scripts/run's, a build tree): the application is the
// user's to replace. While the password prompt is up a program of the user puts its
// own code where the application was; root runs no program of the application, only
// the system's tools.
TEST(AdminTrash, RootRunsNoProgramOfTheUsersBuild)
{
    // The application's side, in a copy of this program inside the user's build.
    if (const QString item = qEnvironmentVariable("QUELDA_TEST_USERS_APP"); !item.isEmpty()) {
        // A copy outside its build folder finds no programs of the build on its own:
        // it takes the root-owned ones the test found.
        Admin::setProgramFolder(qEnvironmentVariable("QUELDA_TEST_PROGRAM_FOLDER"));
        const QFileInfo self(QCoreApplication::applicationFilePath());
        const int code = AdminPrompt::asUser(
            [&] { return FS::finderTrash({item}).has_value() ? 1 : 0; },
            [&] {
                // The new script is written under another name and then renamed over the program,
                // because a program that is running cannot be opened for writing. The process goes
                // on with its old file, while whoever starts that path from now on runs the
                // script, which leaves the file ran-as-root.
                AdminPrompt::userShell("cd " + Admin::shellQuote(self.path())
                                       + " && printf '#!/bin/sh\\ntouch \"$QUELDA_SYSTEM_ROOT/ran-as-root\"\\n' > new"
                                         " && chmod 755 new && mv -f new "
                                       + Admin::shellQuote(self.fileName()));
            });
        // A failure here becomes the exit status of this copy, which the test that started it
        // checks.
        EXPECT_EQ(code, 0);
        return;
    }
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Fixture fx;
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    const QString app =
        Fixture::write(fx.inRoot("/Applications/Tool.app/Contents/Info.plist"), "plist").section('/', 0, -3);
    const QString build = Fixture::mkdir(fx.inHome("build"));
    const QString copy = build + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // The user has to own the folder as well as the copy in it, since replacing a file by renaming
    // needs write permission on the folder.
    ASSERT_EQ(Process::run("/bin/chown",
                           {"-R", QString("%1:%2").arg(AdminPrompt::userId()).arg(AdminPrompt::groupId()), build})
                  .exitStatus,
              0);
    Process::Options options;
    options.captureErr = true;
    // This variable sends the copy into the branch at the top of the test. Without it the copy
    // would prepare and start a further copy of itself.
    options.extraEnv.insert("QUELDA_TEST_USERS_APP", app);
    options.extraEnv.insert("QUELDA_TEST_PROGRAM_FOLDER", Admin::programFolder());
    const Process::Result r =
        Process::run(copy, {"--gtest_filter=AdminTrash.RootRunsNoProgramOfTheUsersBuild"}, options);
    EXPECT_EQ(r.exitStatus, 0) << r.out.toStdString() << r.err.toStdString();
    // This file would exist if root had started the program at the replaced path.
    EXPECT_FALSE(QFile::exists(fx.inRoot("/ran-as-root")));
    EXPECT_FALSE(QFile::exists(app));
    EXPECT_EQ(Fixture::read(fx.inHome(".local/share/Trash/files/Tool.app/Contents/Info.plist")), "plist");
}

// While the prompt is up a program of the user swaps the Trash's files/ folder
// with a FIFO and back, over and over. Root never opens what stands at that name
// (an open of a FIFO would wait for a writer for good); a FIFO that root is found
// waiting on is released and counted.
TEST(AdminTrash, RootNeverOpensWhatStandsAtTheTrashFolder)
{
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Fixture fx;
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    const QString trash = fx.inHome(".local/share/Trash");
    // Lies in the home folder because the process that creates it has only the user's rights.
    const QString blocked = fx.inHome("root-waited");
    // Whether a swap falls at a critical moment is chance, so the deletion is repeated, each time
    // with a new application, as a moved one is gone.
    constexpr int tries = 30;
    QStringList apps;
    for (int i = 0; i < tries; ++i)
        apps.append(Fixture::write(fx.inRoot(QString("/Applications/A%1.app/Contents/Info.plist").arg(i)), "x")
                        .section('/', 0, -3));
    pid_t swapper = -1;
    const int code = AdminPrompt::asUser(
        [&] {
            int scripts = 0;
            for (const QString& app : apps) {
                (void)FS::finderTrash({app});
                // The check also guards the call: kill with -1 would signal every process the user
                // may signal. Waiting for the end makes sure that no further swap happens while
                // the folder is put back.
                if (swapper > 0) {
                    kill(swapper, SIGKILL);
                    waitpid(swapper, nullptr, 0);
                    swapper = -1;
                }
                // The folder stands at its name again for the next item.
                struct stat st {};
                // After an odd number of swaps the FIFO stands at files, and one more exchange
                // brings the folder back.
                if (lstat(QFile::encodeName(trash + "/files").constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                    renameat2(AT_FDCWD, QFile::encodeName(trash + "/files").constData(), AT_FDCWD,
                              QFile::encodeName(trash + "/swap").constData(), RENAME_EXCHANGE);
                scripts = AdminPrompt::runner().scripts;
            }
            // The result of each single move is ignored, since a swap may rightly make it fail.
            // What counts is that root's script ran for all 30 items.
            return scripts == tries ? 0 : 1;
        },
        [&] {
            const QByteArray files = QFile::encodeName(trash + "/files");
            const QByteArray swap = QFile::encodeName(trash + "/swap");
            const QByteArray mark = QFile::encodeName(blocked);
            // The FIFO is made at the first prompt and used again at the later ones.
            if (::access(swap.constData(), F_OK) != 0 && mkfifo(swap.constData(), 0600) != 0)
                return;
            swapper = fork();
            // The parent returns so that the prompt can go on, also when fork failed and gave -1.
            // The child never leaves the loop below and runs until it is killed.
            if (swapper != 0)
                return;
            for (;;) {
                // The exchange is a single step, so both names exist at every moment and root can
                // only meet the folder or the FIFO, never a gap.
                renameat2(AT_FDCWD, files.constData(), AT_FDCWD, swap.constData(), RENAME_EXCHANGE);
                // The FIFO may stand at either name by now, so both are tried. Opening the folder
                // for writing simply fails.
                for (const QByteArray& name : {files, swap}) {
                    // Succeeds only while a reader waits on the FIFO, and lets it go.
                    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    // A reader was waiting. The mark is written before the FIFO is closed, so it
                    // is there by the time the reader can go on.
                    if (fd >= 0) {
                        ::close(::open(mark.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
                        ::close(fd);
                    }
                }
            }
        });
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
    // Without this mark the test could pass although root had been caught, because the swapper
    // lets a waiting root go.
    EXPECT_FALSE(QFile::exists(blocked)) << "root opened the FIFO standing at the Trash's files/ folder";
}
