/*
 * Runs the launchctl program of the commands folder against a fresh fixture root or home and
 * judges it by exit status, output and the files left behind. The jobs are small shell scripts
 * that leave traces in the root, found through QUELDA_SYSTEM_ROOT, so a test can tell whether and
 * how often one ran. A job is written as a property list, loaded with bootstrap, asked about with
 * print or list, and ended with bootout. Loading goes on in the background, so what a started
 * script does is waited for, while refusals are checked at once.
 */
#include "Admin.h"
#include "Fixture.h"
#include "Plist.h"
#include "Process.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

Process::Result launchctl(const QStringList& args)
{
    Process::Options options;
    // Kept so that failed expectations can show the message, and because the refusal of a
    // changeable job is told by its text.
    options.captureErr = true;
    return Process::run(Admin::commandsFolder() + "/launchctl", args, options);
}

// A daemon that records its start and answers the stop signal by writing a file.
QString daemonPlist(const Fixture& fx, const QVariant& label, bool keepAlive = true)
{
    // Starts are appended, so a restart shows as a second line. The sleep is short because a shell
    // runs its trap only once the command in the foreground has ended: the stop is answered within
    // about 0.05 seconds.
    const QString script = fx.fakeTool("/daemon.sh",
                                       "echo started >> \"$QUELDA_SYSTEM_ROOT/starts\"\n"
                                       "trap 'echo stopped > \"$QUELDA_SYSTEM_ROOT/stopped\"; exit 0' TERM\n"
                                       "while :; do sleep 0.05; done\n");
    const QString plist = fx.inRoot("/Library/LaunchDaemons/test.plist");
    Fixture::writePlist(
        plist, QVariantMap{{"Label", label}, {"ProgramArguments", QVariantList{script}}, {"KeepAlive", keepAlive}},
        false);
    return plist;
}

// Writes the list anew with another program. The label is fixed to the one
// RefusesAJobOthersCouldChange loads and asks about, so this suits only that test's jobs.
void rewriteProgram(const QString& plist, const QString& program)
{
    QFile::remove(plist);
    Fixture::writePlist(
        plist, QVariantMap{{"Label", "com.example.spoilt"}, {"ProgramArguments", QVariantList{program}}}, false);
}

// Moves the job's program into a new folder of the fixture root and names it there;
// returns the folder.
QString movedInto(const Fixture& fx, const QString& plist, const QString& program, const QString& folder)
{
    const QString at = Fixture::mkdir(fx.inRoot(folder));
    // Sets the mode whatever the umask, so that the new folder is no reason for refusal until a
    // case makes it one.
    chmod(QFile::encodeName(at), 0755);
    QFile::rename(program, at + "/daemon.sh");
    rewriteProgram(plist, at + "/daemon.sh");
    return at;
}

} // namespace

TEST(Launchctl, BootstrapSupervisesAndBootoutStops)
{
    Fixture fx;
    const QString plist = daemonPlist(fx, "com.example.test");
    const auto loaded = launchctl({"bootstrap", "system", plist});
    ASSERT_EQ(loaded.exitStatus, 0) << loaded.err.constData();
    // bootstrap may return before the script has written its line, hence the wait.
    EXPECT_TRUE(waitFor([&] { return Fixture::read(fx.inRoot("/starts")) == "started\n"; }));
    EXPECT_EQ(launchctl({"print", "system/com.example.test"}).exitStatus, 0);
    EXPECT_TRUE(QFile::exists(fx.inRoot("/var/lib/QueldaToolkit/launchd/com.example.test.pid")));
    EXPECT_EQ(launchctl({"bootstrap", "system", plist}).exitStatus, 5) << "already loaded";

    const auto stopped = launchctl({"bootout", "system/com.example.test"});
    EXPECT_EQ(stopped.exitStatus, 0) << stopped.err.constData();
    // Read without waiting on purpose: bootout has to return only after the daemon has ended.
    EXPECT_EQ(Fixture::read(fx.inRoot("/stopped")), "stopped\n")
        << "the daemon had its stop signal before bootout returned";
    EXPECT_EQ(launchctl({"print", "system/com.example.test"}).exitStatus, 113);
    EXPECT_EQ(launchctl({"bootout", "system/com.example.test"}).exitStatus, 3);
    // The job has KeepAlive set, so a supervisor that outlived bootout would have added a second
    // line.
    EXPECT_EQ(Fixture::read(fx.inRoot("/starts")), "started\n") << "stopping does not restart it";
}

TEST(Launchctl, RefusesWhatItCannotLoad)
{
    Fixture fx;
    // The label becomes the name of the pid file, so one with a slash could place that file
    // outside the state folder: "../escape" would land one level up. An empty label names nothing,
    // and 42 is a number where a string is needed.
    for (const QVariant& label : {QVariant("../escape"), QVariant("a/b"), QVariant(""), QVariant(42)})
        EXPECT_EQ(launchctl({"bootstrap", "system", daemonPlist(fx, label)}).exitStatus, 5)
            << label.toString().toStdString();
    Fixture::write(fx.inRoot("/broken.plist"), "<plist><dict><key>Label</key>");
    EXPECT_EQ(launchctl({"bootstrap", "system", fx.inRoot("/broken.plist")}).exitStatus, 5);
    EXPECT_EQ(launchctl({"bootstrap", "system", fx.inRoot("/missing.plist")}).exitStatus, 5);
    // The statuses tell the causes apart: 5 for a job that cannot be loaded, 22 for a target that
    // is not accepted, 64 for a subcommand it does not take.
    EXPECT_EQ(launchctl({"bootout", "user/com.example.test"}).exitStatus, 22);
    EXPECT_EQ(launchctl({"load", "-w", "x"}).exitStatus, 64);
    // None of the refused labels got as far as running the script, although each of their lists
    // named a working one.
    EXPECT_FALSE(QFile::exists(fx.inRoot("/starts")));
}

TEST(Launchctl, KeepAliveRestartsADaemonThatEnds)
{
    Fixture fx;
    // Set in this process for launchctl to inherit. The destructor unsets it even when a failed
    // ASSERT leaves the test early, so later tests do not run with it.
    struct Throttle {
        Throttle() { qputenv("QUELDA_LAUNCHD_THROTTLE_MS", "20"); }
        ~Throttle() { qunsetenv("QUELDA_LAUNCHD_THROTTLE_MS"); }
    } throttle;
    // Ends twice at once, then stays.
    const QString script = fx.fakeTool("/flaky.sh",
                                       "echo started >> \"$QUELDA_SYSTEM_ROOT/starts\"\n"
                                       "[ \"$(wc -l < \"$QUELDA_SYSTEM_ROOT/starts\")\" -ge 3 ] || exit 1\n"
                                       "while :; do sleep 0.05; done\n");
    const QString plist = fx.inRoot("/Library/LaunchDaemons/flaky.plist");
    Fixture::writePlist(
        plist,
        QVariantMap{{"Label", "com.example.flaky"}, {"ProgramArguments", QVariantList{script}}, {"KeepAlive", true}},
        false);
    ASSERT_EQ(launchctl({"bootstrap", "system", plist}).exitStatus, 0);
    // The script counts its own starts: the first run finds 1 line and the second 2, so both exit
    // with 1. The third finds 3 and stays in its loop, which leaves exactly three lines.
    EXPECT_TRUE(waitFor([&] { return Fixture::read(fx.inRoot("/starts")) == "started\nstarted\nstarted\n"; }));
    EXPECT_EQ(launchctl({"bootout", "system/com.example.flaky"}).exitStatus, 0);
}

TEST(Launchctl, UserDomainKeepsItsStateInTheHomeAndHonoursTheDisabledMark)
{
    Fixture fx;
    const QString gui = "gui/" + QString::number(getuid());
    const QString target = gui + "/com.example.agent";
    const QString script = fx.fakeTool("/agent.sh", "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n");
    const QString plist = fx.inHome("Library/LaunchAgents/agent.plist");
    // Names the script with Program instead of ProgramArguments, so this test covers that form of
    // the property list too.
    Fixture::writePlist(plist, QVariantMap{{"Label", "com.example.agent"}, {"Program", script}}, false);

    // The mark is kept by label, so it can be set before the job has ever been loaded.
    EXPECT_EQ(launchctl({"disable", target}).exitStatus, 0);
    EXPECT_TRUE(
        QString::fromUtf8(launchctl({"print-disabled", gui}).out).contains("\t\"com.example.agent\" => disabled\n"));
    EXPECT_EQ(launchctl({"bootstrap", gui, plist}).exitStatus, 5) << "a disabled service is not loaded";
    EXPECT_EQ(launchctl({"enable", target}).exitStatus, 0);
    // Enabling does not drop the entry: the label stays listed, now as enabled.
    EXPECT_TRUE(
        QString::fromUtf8(launchctl({"print-disabled", gui}).out).contains("\t\"com.example.agent\" => enabled\n"));
    EXPECT_TRUE(QFile::exists(fx.inHome(".local/state/QueldaToolkit/launchd/disabled.plist")));
    // Marks belong to one domain. The same label in the system domain is untouched.
    EXPECT_FALSE(QString::fromUtf8(launchctl({"print-disabled", "system"}).out).contains("com.example.agent"));

    ASSERT_EQ(launchctl({"bootstrap", gui, plist}).exitStatus, 0);
    QString listed;
    // The job may not have its process id right after bootstrap, so the list is polled until it
    // shows a number there. `listed` lives outside the lambda so that a failure prints the last
    // output seen.
    EXPECT_TRUE(waitFor([&] {
        listed = QString::fromUtf8(launchctl({"list"}).out);
        return QRegularExpression("^PID\tStatus\tLabel\n[0-9]+\t0\tcom.example.agent\n$").match(listed).hasMatch();
    })) << listed.toStdString();
    EXPECT_TRUE(QString::fromUtf8(launchctl({"print", target}).out).contains("state = running"));

    // Here the job is named by its property list, not by its label as in the other tests, so the
    // label has to come from the file.
    EXPECT_EQ(launchctl({"bootout", gui, plist}).exitStatus, 0);
    EXPECT_EQ(launchctl({"list"}).out, "PID\tStatus\tLabel\n");
    EXPECT_EQ(launchctl({"print", target}).exitStatus, 113);
    EXPECT_EQ(launchctl({"bootout", target}).exitStatus, 3);
}

TEST(Launchctl, SystemDomainMarksAreRootsAndTargetsAreChecked)
{
    Fixture fx;
    EXPECT_EQ(launchctl({"disable", "system/com.example.daemon"}).exitStatus, 0);
    // Compared whole, so a mark from anywhere but this fixture would fail the test.
    EXPECT_EQ(launchctl({"print-disabled", "system"}).out,
              "disabled services = {\n\t\"com.example.daemon\" => disabled\n}\n");
    EXPECT_TRUE(QFile::exists(fx.inRoot("/var/lib/QueldaToolkit/launchd/disabled.plist")));
    // The property list is a good one; only the mark set above keeps it from loading.
    EXPECT_EQ(launchctl({"bootstrap", "system", daemonPlist(fx, "com.example.daemon")}).exitStatus, 5);
    // Among these are a user id that is no number, a label with a slash in it and a domain without
    // its user id. They get 22, not the 5 of a job that fails to load, so the target is checked
    // before the job.
    for (const QStringList& bad : {QStringList{"disable", "gui/x/com.a"}, QStringList{"enable", "system/../x"},
                                   QStringList{"print-disabled", "user/0"}, QStringList{"bootstrap", "gui/", "x"}})
        EXPECT_EQ(launchctl(bad).exitStatus, 22) << bad.join(' ').toStdString();
}

// As launchd: a job whose property list or program another user could change is
// not loaded, and a property list is never read through a link.
TEST(Launchctl, RefusesAJobOthersCouldChange)
{
    // Only root can give a file to another user, so the cases that do so are left out for anyone
    // else.
    const bool root = geteuid() == 0;
    // Each case gets a job that would load and spoils one thing about it, so a refusal can have no
    // other cause. `program` is the script's first place; the cases that move it also rewrite the
    // property list.
    const struct {
        const char* what;
        std::function<void(const Fixture&, const QString& plist, const QString& program)> spoil;
        bool needsRoot;
    } cases[] = {
        {"group may write the property list", [](auto&, auto& plist, auto&) { chmod(QFile::encodeName(plist), 0664); },
         false},
        {"others may write the program", [](auto&, auto&, auto& program) { chmod(QFile::encodeName(program), 0757); },
         false},
        {"the property list is a link",
         [](const Fixture& fx, const QString& plist, auto&) {
             // The list keeps its content, owner and mode under the new name, which leaves the
             // link as the only thing wrong.
             QFile::rename(plist, fx.inRoot("/real.plist"));
             Fixture::symlink(fx.inRoot("/real.plist"), plist);
         },
         false},
        {"another user owns the property list",
         [](auto&, auto& plist, auto&) { lchown(QFile::encodeName(plist), 65534, 65534); }, true},
        {"another user owns the program",
         [](auto&, auto&, auto& program) { lchown(QFile::encodeName(program), 65534, 65534); }, true},
        // Root runs the program as long as the job stays: a folder on the way that
        // someone else could change lets them swap the program later.
        {"the program's folder is another user's",
         [](const Fixture& fx, const QString& plist, const QString& program) {
             // Only the folder changes hands. The script in it keeps its owner and mode, so
             // checking the program alone would let this pass.
             lchown(QFile::encodeName(movedInto(fx, plist, program, "/home/u/bin")), 65534, 65534);
         },
         true},
        {"the group may write the program's folder",
         [](const Fixture& fx, const QString& plist, const QString& program) {
             chmod(QFile::encodeName(movedInto(fx, plist, program, "/opt/bin")), 0775);
         },
         false},
        {"the way to the program passes another user's link",
         [](const Fixture& fx, const QString& plist, const QString& program) {
             // The real folder stays in order and only the link to it is another user's. lchown is
             // needed for that, as chown would follow the link and change the folder. The list
             // must be rewritten last, because movedInto named the real folder and the way there
             // would not pass the link at all.
             const QString real = movedInto(fx, plist, program, "/opt/real");
             Fixture::symlink(real, fx.inRoot("/opt/bin"));
             lchown(QFile::encodeName(fx.inRoot("/opt/bin")), 65534, 65534);
             rewriteProgram(plist, fx.inRoot("/opt/bin/daemon.sh"));
         },
         true},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        // A new root for each case, so that no state or moved file of the one before is left.
        Fixture fx;
        const QString plist = daemonPlist(fx, "com.example.spoilt");
        c.spoil(fx, plist, fx.inRoot("/daemon.sh"));
        const auto refused = launchctl({"bootstrap", "system", plist});
        EXPECT_EQ(refused.exitStatus, 5) << c.what;
        // Other failures to load also give 5, so the text is what shows that ownership or mode was
        // the reason.
        EXPECT_TRUE(refused.err.contains("bad ownership/permissions")) << c.what;
        EXPECT_EQ(launchctl({"print", "system/com.example.spoilt"}).exitStatus, 113) << c.what;
    }
}

// A user's domain is changed only with that user's rights, root's included, and its
// state is kept only in a folder of that user's that is no link.
TEST(Launchctl, AUsersDomainIsTheUsersAlone)
{
    Fixture fx;
    const QString gui = "gui/" + QString::number(getuid());
    Fixture::mkdir(fx.inRoot("/elsewhere"));
    Fixture::mkdir(fx.inHome(".local/state/QueldaToolkit"));
    // The state folder is now a link to an empty one. A disable that followed it would leave its
    // disabled.plist in /elsewhere, which is why that folder is checked to be empty.
    Fixture::symlink(fx.inRoot("/elsewhere"), fx.inHome(".local/state/QueldaToolkit/launchd"));
    EXPECT_EQ(launchctl({"disable", gui + "/com.example.agent"}).exitStatus, 1);
    EXPECT_TRUE(QDir(fx.inRoot("/elsewhere")).isEmpty());
    if (getuid() == 0) {
        // Gives user 65534 an entry with the fixture's home, so that the user can be looked up
        // when root names that domain.
        Fixture::write(fx.inRoot("/etc/passwd"), "nobody:x:65534:65534::" + fx.inHome("").toUtf8() + ":/bin/sh\n");
        for (const char* verb : {"disable", "enable", "bootout"})
            EXPECT_EQ(launchctl({verb, "gui/65534/com.example.agent"}).exitStatus, 1) << verb;
    }
}
