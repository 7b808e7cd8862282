#include "Admin.h"
#include "AdminPrompt.h"
#include "Fixture.h"
#include "Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Restores the lookup of the programs' folder when a test ends.
struct ProgramFolderScope {
    explicit ProgramFolderScope(const QString& folder) { Admin::setProgramFolder(folder); }
    ~ProgramFolderScope() { Admin::setProgramFolder({}); }
};

// A folder of programs in a folder of root's, with a copy of our chown emulation.
struct Programs {
    QTemporaryDir dir{AdminPrompt::rootsOwnFolder() + "/programs-XXXXXX"};
    QString folder() const { return dir.path() + "/libexec"; }
    QString commands() const { return folder() + "/admin-commands"; }
    Programs()
    {
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        Fixture::mkdir(commands());
        chmod(QFile::encodeName(folder()).constData(), 0755);
        chmod(QFile::encodeName(commands()).constData(), 0755);
        QFile::copy(Admin::commandsFolder() + "/chown", commands() + "/chown");
        chmod(QFile::encodeName(commands() + "/chown").constData(), 0755);
    }
};

void own(const QString& path, uid_t user)
{
    ASSERT_EQ(lchown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
}

void mode(const QString& path, mode_t m)
{
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), m), 0) << path.toStdString();
}

QString sureRoot()
{
    if (getuid() != 0)
        return "makes folders of root's and of another user's, so it needs to run as root";
    return AdminPrompt::unavailable();
}

} // namespace

// Root runs what it finds on the script's search path. Every place there that
// someone other than root could change is named, and nothing runs.
TEST(AdminRunner, NamesWhatOthersCouldChangeOnTheSearchPath)
{
    if (const QString why = sureRoot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const uid_t nobody = AdminPrompt::userId();
    const struct {
        const char* what;
        std::function<QString(const Programs&)> spoil; // returns what is named
    } cases[] = {
        {"all root's", [](const Programs&) { return QString(); }},
        {"the folder is another user's",
         [&](const Programs& p) {
             own(p.commands(), nobody);
             return p.commands();
         }},
        {"the group may write the folder",
         [](const Programs& p) {
             mode(p.commands(), 0775);
             return p.commands();
         }},
        {"the folder above is open to all, sticky as /tmp",
         [](const Programs& p) {
             mode(p.folder(), 01777);
             return p.folder();
         }},
        {"a program is another user's",
         [&](const Programs& p) {
             own(p.commands() + "/chown", nobody);
             return p.commands() + "/chown";
         }},
        {"others may write a program",
         [](const Programs& p) {
             mode(p.commands() + "/chown", 0757);
             return p.commands() + "/chown";
         }},
        {"a link among the programs",
         [](const Programs& p) {
             Fixture::symlink("/bin/true", p.commands() + "/true");
             return p.commands() + "/true";
         }},
        {"the way there passes another user's link",
         [&](const Programs& p) {
             QDir().rename(p.folder(), p.dir.path() + "/real");
             Fixture::symlink(p.dir.path() + "/real", p.folder());
             own(p.folder(), nobody);
             return p.folder();
         }},
        {"the folder is missing",
         [](const Programs& p) {
             QDir(p.commands()).removeRecursively();
             return p.commands();
         }},
    };
    for (const auto& c : cases) {
        Programs p;
        const QString named = c.spoil(p);
        ProgramFolderScope scope(p.folder());
        EXPECT_EQ(Admin::unsafeCommandPath().value_or(QString()), named) << c.what;
    }
}

// A program of the user that owns the commands folder puts its own chown there
// while the password prompt is up: the step is refused and root runs nothing of it.
TEST(AdminRunner, RefusesCommandsAProgramOfTheUserCouldReplace)
{
    if (const QString why = sureRoot(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Fixture fx;
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    Programs p;
    Process::run("/bin/chown", {"-R", QString::number(AdminPrompt::userId()), p.folder()});
    const QString target = Fixture::write(fx.inRoot("/target"), "x");
    const int code = AdminPrompt::asUser(
        [&] {
            Admin::setProgramFolder(p.folder());
            const Admin::Result r = Admin::runner().run("chown 0:0 " + Admin::shellQuote(target));
            return r.refusal == Admin::Refusal::unsafeCommands && r.refusedPath == p.folder() ? 0 : 1;
        },
        [&] {
            AdminPrompt::userShell("cd " + Admin::shellQuote(p.commands())
                                   + " && printf '#!/bin/sh\\ntouch \"$QUELDA_SYSTEM_ROOT/ran-as-root\"\\n' > chown");
        });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(fx.inRoot("/ran-as-root")));
}

// An installed program takes the folder of its installation, found from its own
// folder; a program of a build, however deep in it, the build folder's (the one
// holding CMakeCache.txt); any other the installed layout, so a refusal names the
// folder that is missing.
TEST(AdminRunner, ProgramsAreFoundFromTheProgramsOwnFolder)
{
    QTemporaryDir top;
    const QString prefix = top.path() + "/usr";
    const QString build = top.path() + "/build";
    Fixture::mkdir(prefix + "/libexec/QueldaToolkit/admin-commands");
    Fixture::write(build + "/CMakeCache.txt");
    const struct {
        QString appFolder;
        QString expected;
    } cases[] = {
        {prefix + "/bin", prefix + "/libexec/QueldaToolkit"},
        {build + "/Tests/Platform/Admin", build + "/libexec/QueldaToolkit"},
        {build + "/libexec/QueldaToolkit/admin-commands", build + "/libexec/QueldaToolkit"},
        {top.path() + "/elsewhere/bin", top.path() + "/elsewhere/libexec/QueldaToolkit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Admin::programFolderFor(c.appFolder), c.expected) << c.appFolder.toStdString();

    // This test program lies in its build, whose emulations it finds.
    const QString own = Admin::programFolderFor(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(QFile::exists(own + "/admin-commands/launchctl")) << own.toStdString();
}

// Root reads the script from a sealed memory file: nothing another program opens
// on it can change a byte of what root reads.
TEST(AdminRunner, TheScriptIsSealedBeforeRootReadsIt)
{
    const QByteArray script = "echo one\n";
    const auto sealed = Admin::SealedScript::make(script);
    ASSERT_TRUE(sealed);
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(sealed->fd());
    const int appending = open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0) << "the file opens, as it would for another program of the user";
    EXPECT_LT(write(appending, "\necho two\n", 10), 0);
    close(appending);
    EXPECT_LT(open(path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC), 0);
    const int both = open(path.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(both, 0);
    EXPECT_NE(ftruncate(both, 0), 0);
    EXPECT_EQ(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, both, 0), MAP_FAILED);
    EXPECT_NE(fcntl(both, F_ADD_SEALS, 0), 0) << "nor can the seals be changed";
    close(both);

    const QStringList command = Admin::rootCommand();
    Process::Options options;
    options.inputFd = sealed->fd();
    EXPECT_EQ(Process::run(command.first(), command.mid(1), options).out, "one\n");
}

// Root's shell starts from a fixed environment and umask, whatever the
// application's: a test's system root or any other variable of the user's stays
// out, and what root makes is never open to others.
TEST(AdminRunner, RootStartsFromAFixedEnvironmentAndUmask)
{
    Fixture fx; // sets QUELDA_SYSTEM_ROOT in this process
    qputenv("QUELDA_SOMETHING", "x");
    const mode_t before = umask(0);
    const QStringList command = Admin::rootCommand();
    const auto sealed = Admin::SealedScript::make("umask; env");
    ASSERT_TRUE(sealed);
    Process::Options options;
    options.inputFd = sealed->fd();
    const QString out = QString::fromUtf8(Process::run(command.first(), command.mid(1), options).out);
    umask(before);
    qunsetenv("QUELDA_SOMETHING");
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), "0022");
    QStringList names;
    for (const QString& line : lines)
        names.append(line.section('=', 0, 0));
    names.removeAll("PWD"); // the shell's own
    names.sort();
    EXPECT_EQ(names, (QStringList{"HOME", "LANG", "LC_ALL", "PATH"}));
    EXPECT_TRUE(lines.contains("HOME=/root"));
    EXPECT_TRUE(lines.contains("PATH=" + Admin::commandsFolder()
                               + ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"));
}

// While the prompt is up, a program of the user writes a command into every
// descriptor the application holds, through /proc: root runs the script it was
// given and nothing else.
TEST(AdminRunner, ProgramsOfTheUserCannotAddToTheScript)
{
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Fixture fx;
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    const QString done = fx.inRoot("/done");
    const QString added = fx.inRoot("/added");
    const int code = AdminPrompt::asUser(
        [&] {
            // Long enough that a pipe's reader would still be waiting for its end.
            const QString script = "touch " + Admin::shellQuote(done) + "\n# " + QString(200000, 'x') + "\n";
            return Admin::runner().run(script).ok ? 0 : 1;
        },
        [&] {
            // Standard input and the outputs are left alone: they are the test's own.
            AdminPrompt::userShell(QString("for f in /proc/%1/fd/*; do case ${f##*/} in 0|1|2) continue;; esac; "
                                           "printf '\\ntouch %2\\n' >> \"$f\"; printf 'touch %2\\n' 1<> \"$f\"; "
                                           "done 2>/dev/null; true")
                                       .arg(getpid())
                                       .arg(Admin::shellQuote(added)));
        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QFile::exists(done));
    EXPECT_FALSE(QFile::exists(added));
}
