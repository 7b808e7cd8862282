/*
 * Tests how startup items are switched, removed and listed, mostly through StartupManager and once
 * through the page's own button. Faked launchctl and systemctl programs log their calls under the
 * fixture's root, and administrator steps go to a recorder, to a runner with fixed answers, or to
 * a real prompt where one is available. Actions work on a LaunchItem built by hand and report
 * through error(), which is read right after the call. They also start a reload in the background,
 * so a test waits for loading() to end before its Fixture goes away.
 */
#include "AdminPrompt.h"
#include "AdminRecorder.h"
#include "EnvScope.h"
#include "FakeLaunchServices.h"
#include "Fixture.h"
#include "MiddleElidedLabel.h"
#include "Process.h"
#include "StartupManager.h"
#include "StartupView.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString uid()
{
    return QString::number(StartupManager::uid());
}

// Sets only the fields that switching and removing go by and leaves the others at their defaults.
// The item need not come from a list the model has loaded.
LaunchItem job(const QString& plist, const QString& label, LaunchItem::Scope scope)
{
    LaunchItem i;
    i.plist = plist;
    i.label = label;
    i.scope = scope;
    return i;
}

// The model's actions end with a reload; the test ends only after it.
void settle(StartupManager& m)
{
    EXPECT_TRUE(waitFor([&] { return !m.loading(); }));
}

// The script run in a shell whose commands print each argument they get in brackets.
QStringList commandsOf(const QString& script)
{
    // Each command becomes a shell function that prints its name and arguments, so "mv -T -- a b"
    // yields "mv[-T][--][a][b]". Brackets show where one argument ends and the next begins, which
    // reveals a value split by the shell. The functions succeed, so a chain of commands runs on to
    // its end, and mktemp gives the fixed folder /own so that later paths can be predicted.
    const QString stubs =
        "for c in launchctl systemctl mv chown test stat base64 rm; do eval \"$c() { printf '%s' $c; printf '[%s]' \\\"\\$@\\\"; "
        "echo; }\"; done; mktemp() { echo /own; }; ";
    // The definitions must precede the script, since a function shadows a command only once it is
    // defined.
    const Process::Result r = Process::run("/bin/sh", {"-c", stubs + script});
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(StartupActions, UserItemsStopBeforeDisablingAndEnableBeforeLoading)
{
    Fixture fx;
    // Logs only the four verbs that change something. The reload after an action also asks
    // launchctl for lists, at a moment of its own, and would otherwise mix into the expected text.
    fx.fakeTool("/bin/launchctl",
                "case $1 in bootout|disable|enable|bootstrap) echo \"$*\" >> \"$QUELDA_SYSTEM_ROOT/calls\";; esac");
    const QString plist = fx.inHome("Library/LaunchAgents/com.user.a.plist");
    Fixture::writePlist(plist, QVariantMap{{"Label", "com.user.a"}, {"Program", "/bin/true"}});
    StartupManager m;
    // A machine-wide agent runs in the user's domain just as the user's own does, so both scopes
    // must produce the same four commands.
    for (LaunchItem::Scope scope : {LaunchItem::Scope::user, LaunchItem::Scope::global}) {
        // The fake tool appends, so the log of the previous scope has to go first.
        QFile::remove(fx.inRoot("/calls"));
        const LaunchItem item = job(plist, "com.user.a", scope);
        m.setDisabled(item, true);
        m.setDisabled(item, false);
        // The order matters on the way back: launchd does not load a service that is still
        // disabled, so enable comes before bootstrap. The log is complete here without waiting, so
        // the commands have ended when setDisabled() returns.
        EXPECT_EQ(Fixture::read(fx.inRoot("/calls")),
                  ("bootout gui/" + uid() + " " + plist + "\ndisable gui/" + uid()
                   + "/com.user.a\n"
                     "enable gui/"
                   + uid() + "/com.user.a\nbootstrap gui/" + uid() + " " + plist + "\n")
                      .toUtf8());
        EXPECT_EQ(m.error(), std::nullopt);
        settle(m);
    }
    EXPECT_TRUE(QFile::exists(plist)) << "disabling keeps the file";
}

TEST(StartupActions, ValuesReachTheCommandsAsOneWord)
{
    // Holds a quote, spaces, a semicolon, a variable and backquotes. Unquoted, these would split
    // the path, end the command or be expanded.
    const QString odd = "/Library/LaunchDaemons/it's a ;$HOME `x`.plist";
    const LaunchItem global = job(odd, "it's ;$HOME", LaunchItem::Scope::global);
    // The common tail of both removals. The file is first moved into a fresh folder and only there
    // checked again for being a regular file and no link, because the path may have changed since
    // the first check. Then its mode and its content in base64 are printed, and the folder is
    // deleted.
    const QStringList moved{"mv[-T][--][" + odd + "][/own/item]",
                            "test[-f][/own/item]",
                            "test[!][-L][/own/item]",
                            "stat[-c][%a][/own/item]",
                            "base64[-w][0][/own/item]",
                            "rm[-rf][--][/own]"};
    EXPECT_EQ(commandsOf(StartupManager::removeScript(global)),
              QStringList({"test[!][-L][" + odd + "]", "test[-f][" + odd + "]"}) + moved)
        << "a machine-wide agent runs in the user's domain: root does not stop it";
    // With system scope the same removal gains a bootout. It stands after the checks and before
    // the move, so a refused file leaves the job running.
    const LaunchItem daemon = job(odd, "it's ;$HOME", LaunchItem::Scope::system);
    EXPECT_EQ(
        commandsOf(StartupManager::removeScript(daemon)),
        QStringList({"test[!][-L][" + odd + "]", "test[-f][" + odd + "]", "launchctl[bootout][system/it's ;$HOME]"})
            + moved);
    EXPECT_EQ(commandsOf(StartupManager::setDisabledScript(daemon, true)),
              (QStringList{"launchctl[bootout][system/it's ;$HOME]", "launchctl[disable][system/it's ;$HOME]"}));
    EXPECT_EQ(commandsOf(StartupManager::setDisabledScript(daemon, false)),
              (QStringList{"launchctl[enable][system/it's ;$HOME]", "launchctl[bootstrap][system][" + odd + "]"}));
}

TEST(StartupActions, MachineWideRemovalMovesIntoTheTrashBesideWhatIsThere)
{
    Fixture fx;
    RecorderScope admin;
    ASSERT_EQ(Trash::makeHomeTrash(), 0);
    const QString files = Trash::homeTrash() + "/files/";
    // The name is already taken in both Trash folders, so the new item has to become "it's a ;$x
    // 2.plist", with the number before the extension, and the older file must keep its content.
    Fixture::write(files + "it's a ;$x.plist", "older");
    Fixture::write(Trash::homeTrash() + "/info/it's a ;$x.plist.trashinfo", "[Trash Info]\n");
    const QString plist = fx.inRoot("/Library/LaunchDaemons/it's a ;$x.plist");
    Fixture::writePlist(plist, QVariantMap{{"Label", "com.sys.odd"}, {"Program", "/bin/true"}});
    // Only its owner may read it, and so it stays in the Trash, whatever the umask.
    QFile::setPermissions(plist, QFile::ReadOwner | QFile::WriteOwner);
    // With a umask of 0 nothing is taken off the mode of new files, so the 0600 expected below
    // must have been set on purpose. The old value is put back right after the removal, ahead of
    // the assertion that can leave the test early.
    const mode_t umaskBefore = umask(0);

    StartupManager m;
    m.remove(job(plist, "com.sys.odd", LaunchItem::Scope::system));
    umask(umaskBefore);
    EXPECT_EQ(m.error(), std::nullopt);
    // The reload has been started before remove() returns, though not finished.
    EXPECT_TRUE(m.loading());
    EXPECT_FALSE(QFile::exists(plist));
    EXPECT_EQ(Fixture::read(files + "it's a ;$x.plist"), "older");
    EXPECT_TRUE(Fixture::read(files + "it's a ;$x 2.plist").contains("com.sys.odd"));
    EXPECT_TRUE(Fixture::read(Trash::homeTrash() + "/info/it's a ;$x 2.plist.trashinfo").contains("Path="));
    struct stat st {};
    // lstat() looks at the entry itself, so a link in its place would not pass for the file.
    ASSERT_EQ(lstat(QFile::encodeName(files + "it's a ;$x 2.plist").constData(), &st), 0);
    EXPECT_EQ(st.st_uid, StartupManager::uid());
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so none of
    // these may have been added.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    settle(m);
}

// A program of the user that swaps the Trash's files/ folder for a link to a root
// folder while the password prompt is up: nothing lands there, nothing there becomes
// the user's, and the item still reaches the user's Trash.
TEST(StartupActions, ProgramsOfTheUserCannotRedirectARemoval)
{
    // The test needs a real prompt and a second user. Where that cannot be had, the reason is
    // given and the test is skipped.
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Fixture fx;
    ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
    const QString daemons = Fixture::mkdir(fx.inRoot("/Library/LaunchDaemons"));
    const QString plist = fx.inRoot("/Library/LaunchAgents/com.sys.agent.plist");
    Fixture::writePlist(plist, QVariantMap{{"Label", "com.sys.agent"}, {"Program", "/bin/true"}});
    const QByteArray bytes = Fixture::read(plist);
    // The first function does the removal as the user and its return value becomes the code; the
    // second runs while the prompt waits, which is after the removal has begun and before root has
    // acted.
    const int code = AdminPrompt::asUser(
        [&] {
            StartupManager m;
            m.remove(job(plist, "com.sys.agent", LaunchItem::Scope::global));
            return m.error() ? 1 : 0;
        },
        [] {
            // The real folder is renamed and not deleted, so the test can tell whether the item
            // went to the folder or to whatever now bears its name.
            AdminPrompt::userShell("cd \"$HOME/.local/share/Trash\" && mv files files.kept && ln -s "
                                   "\"$QUELDA_SYSTEM_ROOT/Library/LaunchDaemons\" files");
        });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(plist));
    // Hidden entries are listed too, so that a temporary file left behind in the daemons folder
    // would also show.
    EXPECT_EQ(QDir(daemons).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Finding the item under the new name shows that the removal kept hold of the folder itself
    // and did not look up its path again.
    const QString trashed = fx.inHome(".local/share/Trash/files.kept/com.sys.agent.plist");
    EXPECT_EQ(Fixture::read(trashed), bytes);
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(trashed).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, AdminPrompt::userId());
}

// Removing a machine-wide agent stops it in the user's own domain, whose state the
// user keeps. What a program of the user puts there — a pid of a root service, or a
// link to the system domain's state — must never make root stop that service.
TEST(StartupActions, TheUsersLaunchdStateNeverStopsARootService)
{
    if (const QString why = AdminPrompt::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Both rows try to make the service's pid appear under the agent's label. The first copies the
    // pid into a file named after the agent. The second gives the agent the service's own label
    // and links the whole state folder, so a lookup through it would find the service's file.
    const struct {
        const char* what;
        QString agentLabel;
        QString plant; // as the user, before the removal
    } cases[] = {
        {"a pid of the service in the user's state", "com.sys.agent",
         "mkdir -p \"$HOME/.local/state/QueldaToolkit/launchd\" && cat "
         "\"$QUELDA_SYSTEM_ROOT/var/lib/QueldaToolkit/launchd/com.vendor.helper.pid\" > "
         "\"$HOME/.local/state/QueldaToolkit/launchd/com.sys.agent.pid\""},
        {"the user's state is a link to the system's", "com.vendor.helper",
         "mkdir -p \"$HOME/.local/state/QueldaToolkit\" && ln -s \"$QUELDA_SYSTEM_ROOT/var/lib/QueldaToolkit/launchd\" "
         "\"$HOME/.local/state/QueldaToolkit/launchd\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        ASSERT_TRUE(AdminPrompt::giveHomeToUser(fx));
        // Runs until it gets TERM. The sleep is short because the shell acts on the signal only
        // once the current sleep has ended.
        const QString program = fx.fakeTool("/usr/sbin/helperd", "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n");
        const QString daemon = fx.inRoot("/Library/LaunchDaemons/com.vendor.helper.plist");
        Fixture::writePlist(daemon, QVariantMap{{"Label", "com.vendor.helper"}, {"Program", program}}, false);
        const auto launchctl = [](const QStringList& args) {
            return Process::run(Admin::commandsFolder() + "/launchctl", args).exitStatus;
        };
        // Starting the service writes its pid file. The first row copies that file, so planting
        // has to come afterwards.
        ASSERT_EQ(launchctl({"bootstrap", "system", daemon}), 0);
        const QByteArray pid = Fixture::read(fx.inRoot("/var/lib/QueldaToolkit/launchd/com.vendor.helper.pid"));
        ASSERT_EQ(AdminPrompt::userShell(c.plant), 0);
        const QString agent = fx.inRoot("/Library/LaunchAgents/" + c.agentLabel + ".plist");
        Fixture::writePlist(agent, QVariantMap{{"Label", c.agentLabel}, {"Program", program}});

        const int code = AdminPrompt::asUser([&] {
            StartupManager m;
            m.remove(job(agent, c.agentLabel, LaunchItem::Scope::global));
            return m.error() ? 1 : 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(QFile::exists(agent));
        EXPECT_EQ(Fixture::read(fx.inRoot("/var/lib/QueldaToolkit/launchd/com.vendor.helper.pid")), pid);
        // Signal 0 delivers nothing and only reports whether the process exists.
        EXPECT_EQ(kill(pid_t(pid.trimmed().toInt()), 0), 0) << "the service's supervisor still runs";
        // That the service can still be stopped the regular way shows its state was left intact,
        // and it keeps the process from outliving this row.
        EXPECT_EQ(launchctl({"bootout", "system/com.vendor.helper"}), 0);
    }
}

// The link leads to a file outside the startup folders. Moving or reading through it would bring
// that content into the user's Trash, so the removal must stop, leave the link in place and say
// why.
TEST(StartupActions, APropertyListThatIsALinkIsRefused)
{
    Fixture fx;
    RecorderScope admin;
    const QString secret = Fixture::write(fx.inRoot("/etc/secret"), "root only");
    const QString link = fx.inRoot("/Library/LaunchAgents/com.planted.plist");
    Fixture::mkdir(fx.inRoot("/Library/LaunchAgents"));
    Fixture::symlink(secret, link);

    StartupManager m;
    m.remove(job(link, "com.planted", LaunchItem::Scope::global));
    // An assertion and not an expectation, because the next line dereferences the error.
    ASSERT_TRUE(m.error().has_value());
    EXPECT_TRUE(m.error()->contains("符号链接")) << m.error()->toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QDir(Trash::homeTrash() + "/info").isEmpty()) << "the name taken in the Trash is given back";
    EXPECT_TRUE(QDir(Trash::homeTrash() + "/files").isEmpty());
    settle(m);
}

TEST(StartupActions, CancelledPromptAndTheEnableThatAlwaysSucceeds)
{
    Fixture fx;
    RecorderScope admin;
    const QString plist = fx.inRoot("/Library/LaunchDaemons/com.sys.a.plist");
    Fixture::writePlist(plist, QVariantMap{{"Label", "com.sys.a"}});
    const LaunchItem daemon = job(plist, "com.sys.a", LaunchItem::Scope::system);
    StartupManager m;

    // The recorder now answers as if the prompt had been dismissed. The file must stay, and the
    // name already taken in the Trash must be given back.
    admin.runner->cancel = true;
    m.remove(daemon);
    EXPECT_EQ(m.error(), "已取消");
    EXPECT_TRUE(m.loading()) << "the list is reloaded";
    EXPECT_TRUE(QFile::exists(plist));
    EXPECT_TRUE(QDir(Trash::homeTrash() + "/info").isEmpty());

    // A job without a program cannot be loaded, yet enabling reports no failure.
    admin.runner->cancel = false;
    // The property list has a label but no program, so there is nothing to start. Disabling only
    // has to mark it.
    m.setDisabled(daemon, true);
    EXPECT_EQ(m.error(), std::nullopt);
    settle(m);
    // Checked with an assertion because first() must not be called on an empty list.
    ASSERT_EQ(m.items().size(), 1);
    EXPECT_TRUE(m.items().first().disabled);
    // Loading the job fails for want of a program, but the mark is lifted all the same, and that
    // is what counts as success.
    m.setDisabled(daemon, false);
    EXPECT_EQ(m.error(), std::nullopt);
    settle(m);
    EXPECT_FALSE(m.items().first().disabled);
    // The cancelled removal, the disable and the enable. The recorder notes a script even when it
    // then answers with a cancel.
    EXPECT_EQ(admin.runner->scripts.size(), 3);
}

TEST(StartupActions, UserItemGoesToTheTrash)
{
    Fixture fx;
    const QString plist = fx.inHome("Library/LaunchAgents/com.user.gone.plist");
    Fixture::writePlist(plist, QVariantMap{{"Label", "com.user.gone"}, {"Program", "/bin/true"}});
    StartupManager m;
    m.remove(job(plist, "com.user.gone", LaunchItem::Scope::user));
    EXPECT_EQ(m.error(), std::nullopt);
    EXPECT_TRUE(QFile::exists(Trash::homeTrash() + "/files/com.user.gone.plist"));
    settle(m);
    EXPECT_TRUE(m.items().isEmpty());

    // The same item once more, now without a file. The message opens with the path, its home
    // folder shortened to "~".
    m.remove(job(plist, "com.user.gone", LaunchItem::Scope::user));
    ASSERT_TRUE(m.error().has_value()) << "a file that is gone cannot be moved";
    EXPECT_TRUE(m.error()->startsWith("~/Library/LaunchAgents/com.user.gone.plist：")) << m.error()->toStdString();
    settle(m);
}

// Like job(), but flagged as a systemd unit, which sends the model to systemctl instead of
// launchctl. The label is the unit's full name with its suffix.
LaunchItem unit(const QString& file, const QString& name, LaunchItem::Scope scope)
{
    LaunchItem i = job(file, name, scope);
    i.unit = true;
    return i;
}

TEST(StartupActions, ServicesAreSwitchedAndRemovedThroughSystemd)
{
    Fixture fx;
    RecorderScope admin;
    // A cancelled administrator step would show up as an error, so the user's own services
    // succeeding below proves that none was asked for. The system service at the end relies on the
    // same setting.
    admin.runner->cancel = true;
    // Each action ends with a reload whose scan asks the manager for its lists on a
    // worker, at a moment of its own; only the switches are recorded.
    fx.fakeTool("/usr/bin/systemctl",
                "case \"$*\" in *list-unit*|*show*|*is-enabled*|*is-system-running*) exit 0 ;; esac\n"
                "echo \"$*\" >> \"$QUELDA_SYSTEM_ROOT/calls\"\n"
                "case \"$*\" in *static.service) echo 'Unit static.service is static.' >&2; exit 1 ;; esac\n");
    const QString mine = Fixture::write(fx.inHome(".config/systemd/user/sync.service"), "[Service]\n");
    const QString packaged = Fixture::write(fx.inRoot("/usr/lib/systemd/user/pipewire.service"), "[Service]\n");
    const LaunchItem sync = unit(mine, "sync.service", LaunchItem::Scope::user);
    StartupManager m;

    m.setDisabled(sync, true);
    m.setDisabled(sync, false);
    EXPECT_EQ(m.error(), std::nullopt);
    // This unit makes the fake tool exit with 1, and its message on standard error becomes the
    // model's error word for word.
    m.setDisabled(unit(packaged, "static.service", LaunchItem::Scope::user), true);
    EXPECT_EQ(m.error(), "Unit static.service is static.") << "a switch that does nothing says why";
    // Refused because of where the file lies, before systemctl is called: the log below holds no
    // line for pipewire.
    m.remove(unit(packaged, "pipewire.service", LaunchItem::Scope::user));
    EXPECT_EQ(m.error(), "“pipewire.service”的单元文件属于软件包或由系统生成，不能删除；可以停用它。");
    EXPECT_TRUE(QFile::exists(packaged));
    m.remove(sync);
    EXPECT_EQ(m.error(), std::nullopt);
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(Trash::homeTrash() + "/files/sync.service"));
    // Removing the user's own service stops and disables it and has the manager read its files
    // again, so that it forgets the unit. The "--" ends the options, so a unit name beginning with
    // a dash is not taken for one.
    EXPECT_EQ(Fixture::read(fx.inRoot("/calls")),
              "--user disable --now -- sync.service\n--user enable --now -- sync.service\n"
              "--user disable --now -- static.service\n"
              "--user disable --now -- sync.service\n--user daemon-reload\n");
    EXPECT_TRUE(admin.runner->scripts.isEmpty()) << "the user's own services need no password";
    settle(m);

    // A system service: one administrator step, the unit's name one word.
    const QString odd = fx.inRoot("/etc/systemd/system/it's ;$x.service");
    const LaunchItem daemon = unit(odd, "it's ;$x.service", LaunchItem::Scope::system);
    EXPECT_EQ(commandsOf(StartupManager::setDisabledScript(daemon, true)),
              QStringList{"systemctl[disable][--now][--][it's ;$x.service]"});
    EXPECT_EQ(commandsOf(StartupManager::setDisabledScript(daemon, false)),
              QStringList{"systemctl[enable][--now][--][it's ;$x.service]"});
    // The manager is told to reload only after the unit file has been moved away, since it would
    // otherwise read the file again.
    EXPECT_EQ(commandsOf(StartupManager::removeScript(daemon)),
              (QStringList{"test[!][-L][" + odd + "]", "test[-f][" + odd + "]",
                           "systemctl[disable][--now][--][it's ;$x.service]", "mv[-T][--][" + odd + "][/own/item]",
                           "test[-f][/own/item]", "test[!][-L][/own/item]", "systemctl[daemon-reload]",
                           "stat[-c][%a][/own/item]", "base64[-w][0][/own/item]", "rm[-rf][--][/own]"}));
    Fixture::write(odd, "[Service]\n");
    m.remove(daemon);
    EXPECT_EQ(m.error(), "已取消");
    ASSERT_EQ(admin.runner->scripts.size(), 1);
    EXPECT_EQ(admin.runner->scripts.first(), StartupManager::removeScript(daemon));
    settle(m);
}

namespace {

// An administrator step that answers as given, without running anything.
struct AnsweringRunner : Admin::Runner {
    // Changed by the test between calls: message stands for what the commands printed, ok for
    // whether they succeeded.
    Admin::Result answer;
    Admin::Result run(const QString&) override { return answer; }
};

} // namespace

// A switch is judged by systemctl's exit status and by the unit's state afterwards:
// the links systemctl reports on standard error are no error, and a switch that
// changed nothing says so.
TEST(StartupActions, SwitchesAreJudgedByTheUnitsStateAfterwards)
{
    // The fake tool takes the verb after --user and the unit from the last argument, so "--user
    // disable --now -- sync.service" is logged as "disable sync.service". A unit without a state
    // file counts as enabled, which is why unmask deletes the file.
    Fixture fx;
    // A service manager that keeps each unit's switch in a file and reports the
    // links it changes as systemctl does; pulseaudio is enabled for every user, so
    // this user's disable leaves it as it is.
    fx.fakeTool(
        "/usr/bin/systemctl",
        "case \"$*\" in *list-unit*|*show*) exit 0 ;; *is-system-running) echo running; exit 0 ;; esac\n"
        "[ \"$1\" = --user ] && shift\n"
        "verb=$1; eval unit=\\${$#}\n"
        "state=\"$QUELDA_SYSTEM_ROOT/state-$unit\"\n"
        "echo \"$verb $unit\" >> \"$QUELDA_SYSTEM_ROOT/calls\"\n"
        "case $verb in\n"
        "is-enabled) cat \"$state\" 2>/dev/null || echo enabled ;;\n"
        "disable) [ $unit = pulseaudio.service ] || { echo disabled > \"$state\"; "
        "echo \"Removed \\\"$HOME/.config/systemd/user/default.target.wants/$unit\\\".\" >&2; } ;;\n"
        "enable) echo enabled > \"$state\"; "
        "echo \"Created symlink $HOME/.config/systemd/user/default.target.wants/$unit → /usr/lib/$unit.\" >&2\n"
        "  if [ $unit = broken.service ]; then echo \"Job for $unit failed because the control process "
        "exited with error code.\" >&2; exit 1; fi ;;\n"
        "mask) echo masked > \"$state\"; echo \"Created symlink $HOME/.config/systemd/user/$unit → /dev/null.\" "
        ">&2 ;;\n"
        "unmask) rm -f \"$state\"; echo \"Removed \\\"$HOME/.config/systemd/user/$unit\\\".\" >&2 ;;\n"
        "esac\n");
    // Only named, never written: switching goes by the unit's name.
    const QString file = fx.inRoot("/usr/lib/systemd/user/x.service");
    StartupManager m;
    // Reads the log and deletes it, so that each comparison covers only the commands since the
    // previous one.
    const auto calls = [&] {
        const QString text = Fixture::read(fx.inRoot("/calls"));
        QFile::remove(fx.inRoot("/calls"));
        return text;
    };

    m.setDisabled(unit(file, "sync.service", LaunchItem::Scope::user), true);
    EXPECT_EQ(m.error(), std::nullopt) << "“Removed …” is how systemctl reports success";
    // The unit's links are made but its job fails and systemctl exits with 1. The line about the
    // symlink is dropped from the message, leaving the one that explains the failure.
    m.setDisabled(unit(file, "broken.service", LaunchItem::Scope::user), false);
    EXPECT_EQ(m.error(), "Job for broken.service failed because the control process exited with error code.");
    // The state is asked for after the disable, which succeeded, but not after the failed enable,
    // whose exit status already settles it.
    EXPECT_EQ(calls(), "disable sync.service\nis-enabled sync.service\nenable broken.service\n");

    // Enabled for every user: this user's switch is a mask, and lifting it.
    const LaunchItem pulse = unit(file, "pulseaudio.service", LaunchItem::Scope::global);
    // Disabling would change nothing for a unit enabled for every user, so with global scope the
    // model masks it. Unmasking does not start a unit, hence the separate start on the way back.
    m.setDisabled(pulse, true);
    EXPECT_EQ(m.error(), std::nullopt);
    EXPECT_EQ(Fixture::read(fx.inRoot("/state-pulseaudio.service")), "masked\n");
    m.setDisabled(pulse, false);
    EXPECT_EQ(m.error(), std::nullopt);
    EXPECT_EQ(calls(),
              "mask pulseaudio.service\nis-enabled pulseaudio.service\n"
              "unmask pulseaudio.service\nstart pulseaudio.service\nis-enabled pulseaudio.service\n");
    // Taken for the user's own, its disable succeeds and changes nothing: the page says so.
    m.setDisabled(unit(file, "pulseaudio.service", LaunchItem::Scope::user), true);
    EXPECT_EQ(m.error(), "“pulseaudio.service”没有被停用：systemctl 执行完后它的状态仍是“enabled”。");

    // A system service: root's systemctl reports its links too.
    const auto runner = std::make_shared<AnsweringRunner>();
    Admin::setRunner(runner);
    // Its destructor takes the runner away again however the test is left, so later tests do not
    // get these fixed answers.
    const struct Restore {
        ~Restore() { Admin::setRunner(nullptr); }
    } restore;
    const LaunchItem daemon =
        unit(fx.inRoot("/lib/systemd/system/cups.service"), "cups.service", LaunchItem::Scope::system);
    // With ok left unset this is a failed step. The first line only reports a link, so the second
    // alone must become the error.
    runner->answer.message = "Created symlink /etc/systemd/system/multi-user.target.wants/cups.service → "
                             "/lib/systemd/system/cups.service.\nJob for cups.service failed.";
    m.setDisabled(daemon, false);
    EXPECT_EQ(m.error(), "Job for cups.service failed.");
    // Clears the message as well, which would otherwise carry over into the successful answer.
    runner->answer = {};
    runner->answer.ok = true;
    // The runner executes nothing, so the state the model asks for afterwards is planted by hand.
    // "disabled" agrees with the first switch below and contradicts the second, which therefore
    // reports that nothing changed although the step itself succeeded.
    Fixture::write(fx.inRoot("/state-cups.service"), "disabled\n");
    m.setDisabled(daemon, true);
    EXPECT_EQ(m.error(), std::nullopt);
    m.setDisabled(daemon, false);
    EXPECT_EQ(m.error(), "“cups.service”没有被启用：systemctl 执行完后它的状态仍是“disabled”。");
    settle(m);
}

// Without a running user manager (systemd not this machine's init) systemctl
// changes the unit files and then fails to stop or start anything for want of a
// bus: the switch is made by the files alone, and no such failure is shown.
TEST(StartupActions, WithoutAManagerASwitchChangesTheUnitFilesAlone)
{
    // This systemctl says "offline" when asked whether the system runs, and fails on --now, start
    // or stop with a bus error. An error in the model would thus mean that it had tried to start
    // or stop something without a manager.
    Fixture fx;
    fx.fakeTool("/usr/bin/systemctl",
                "case \"$*\" in *list-unit*|*show*) exit 0 ;; *is-system-running) echo offline; exit 1 ;; esac\n"
                "echo \"$*\" >> \"$QUELDA_SYSTEM_ROOT/calls\"\n"
                "[ \"$1\" = --user ] && shift\n"
                "verb=$1; eval unit=\\${$#}\n"
                "state=\"$QUELDA_SYSTEM_ROOT/state-$unit\"\n"
                "case $verb in\n"
                "is-enabled) cat \"$state\" 2>/dev/null || echo enabled; exit 0 ;;\n"
                "disable) echo disabled > \"$state\" ;;\n"
                "enable) echo enabled > \"$state\" ;;\n"
                "mask) echo masked > \"$state\" ;;\n"
                "unmask) rm -f \"$state\" ;;\n"
                "esac\n"
                "case \"$*\" in *--now*|start*|stop*) echo 'Failed to connect to bus: No medium found' >&2; exit 1 ;; "
                "esac\n");
    const QString file = fx.inRoot("/usr/lib/systemd/user/x.service");
    StartupManager m;
    const LaunchItem pulse = unit(file, "pulseaudio.service", LaunchItem::Scope::global);
    const LaunchItem sync = unit(file, "sync.service", LaunchItem::Scope::user);
    // The rows run in order on one set of state files, each second row undoing the one before it.
    // The empty state after unmasking is the deleted file, which reads as nothing.
    const struct {
        LaunchItem item;
        bool disabled;
        const char* state;
    } cases[] = {{pulse, true, "masked\n"}, {pulse, false, ""}, {sync, true, "disabled\n"}, {sync, false, "enabled\n"}};
    for (const auto& c : cases) {
        m.setDisabled(c.item, c.disabled);
        EXPECT_EQ(m.error(), std::nullopt) << c.item.label.toStdString() << ' ' << c.disabled;
        EXPECT_EQ(Fixture::read(fx.inRoot("/state-" + c.item.label)), c.state) << c.item.label.toStdString();
    }
    // Compared with a running manager, --now and the start after unmask are gone, while the state
    // is still asked for after each switch.
    EXPECT_EQ(Fixture::read(fx.inRoot("/calls")),
              "--user mask -- pulseaudio.service\n--user is-enabled -- pulseaudio.service\n"
              "--user unmask -- pulseaudio.service\n--user is-enabled -- pulseaudio.service\n"
              "--user disable -- sync.service\n--user is-enabled -- sync.service\n"
              "--user enable -- sync.service\n--user is-enabled -- sync.service\n");
    settle(m);
}

TEST(StartupLoginItems, ReadsAutostartEntriesAndDeletesByExactName)
{
    Fixture fx;
    const EnvScope config("XDG_CONFIG_HOME", fx.inHome(".config").toUtf8());
    // A colon-separated list, so entries limited to GNOME or excluding it must be matched against
    // each name in it and not against the whole string.
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // A bare program name in TryExec is looked up along this path, which is how "present" is found
    // in /usr/bin and "missing" is not.
    const EnvScope path("PATH", "/usr/bin:/bin");
    const QString mine = fx.inHome(".config/autostart/");
    const QString system = fx.inRoot("/etc/xdg/autostart/");
    // The command is quoted because of its space and must lose the quotes and the flag. The name
    // holds an escaped backslash, two in the file and one in the result.
    Fixture::write(mine + "a.desktop",
                   "[Desktop Entry]\nType=Application\nName=Quote \"x\" \\\\ back\n"
                   "Exec=\"/opt/my app/run\" --flag\n");
    // An entry in the user's folder replaces the system's of the same file name, so this one hides
    // the system's b.desktop without having a name or command itself.
    Fixture::write(mine + "b.desktop", "[Desktop Entry]\nHidden=true\n");
    Fixture::write(system + "b.desktop", "[Desktop Entry]\nName=Hidden one\nExec=/usr/bin/b\n");
    Fixture::write(system + "c.desktop", "[Desktop Entry]\nName=System C\nExec=/usr/bin/c\n");
    // Also replaces the system's entry. The program shown is /usr/bin/c2: env, the assignment
    // after it and the %u placeholder are not part of it.
    Fixture::write(mine + "c.desktop", "[Desktop Entry]\nName=Mine C\nExec=env A=1 /usr/bin/c2 %u\n");
    Fixture::write(system + "s.desktop", "[Desktop Entry]\nName=System Thing\nExec=/usr/bin/sys\n");
    Fixture::write(system + "off.desktop",
                   "[Desktop Entry]\nName=Off\nExec=/usr/bin/off\nX-GNOME-Autostart-enabled=false\n");
    // Entries for other desktops, or whose program is missing, are not started here.
    Fixture::write(system + "kde.desktop", "[Desktop Entry]\nName=KDE only\nExec=/usr/bin/k\nOnlyShowIn=KDE;\n");
    Fixture::write(system + "notgnome.desktop", "[Desktop Entry]\nName=Not GNOME\nExec=/usr/bin/n\nNotShowIn=GNOME;\n");
    Fixture::write(system + "tryexec.desktop", "[Desktop Entry]\nName=Missing\nExec=missing\nTryExec=missing\n");
    fx.fakeTool("/usr/bin/present", "true");
    Fixture::write(system + "present.desktop",
                   "[Desktop Entry]\nName=Present\nExec=present\nTryExec=present\nOnlyShowIn=GNOME;\n");

    StartupManager m;
    m.loadLoginItems();
    EXPECT_EQ(m.error(), std::nullopt);
    // Sorted by file name and not by title: a, c, present, s.
    EXPECT_EQ(m.loginItems(),
              (QList<LoginItemEntry>{{"Quote \"x\" \\ back", "/opt/my app/run", mine + "a.desktop"},
                                     {"Mine C", "/usr/bin/c2", mine + "c.desktop"},
                                     {"Present", "present", system + "present.desktop"},
                                     {"System Thing", "/usr/bin/sys", system + "s.desktop"}}));

    m.removeLoginItem(m.loginItems()[0]);
    EXPECT_FALSE(QFile::exists(mine + "a.desktop")) << "an entry of the user alone is removed";
    EXPECT_TRUE(QFile::exists(fx.inHome(".local/share/Trash/files/a.desktop"))) << "to the Trash";
    // The list has already been refreshed by the first removal: Mine C, Present, System Thing.
    // Index 2 is therefore the system entry, whose own file must stay.
    m.removeLoginItem(m.loginItems()[2]);
    EXPECT_EQ(m.error(), std::nullopt);
    EXPECT_TRUE(QFile::exists(system + "s.desktop"));
    EXPECT_TRUE(Fixture::read(mine + "s.desktop").contains("Hidden=true")) << "a system entry is hidden for this user";
    EXPECT_EQ(m.loginItems(),
              (QList<LoginItemEntry>{{"Mine C", "/usr/bin/c2", mine + "c.desktop"},
                                     {"Present", "present", system + "present.desktop"}}));

    // The user's entry that replaced a system one goes to the Trash before the
    // system's is hidden; an item whose entry is no longer listed is not guessed at.
    m.removeLoginItem(m.loginItems()[0]);
    EXPECT_TRUE(Fixture::read(mine + "c.desktop").contains("Hidden=true"));
    EXPECT_TRUE(Fixture::read(fx.inHome(".local/share/Trash/files/c.desktop")).contains("Mine C"));
    m.removeLoginItem({"Gone", "/usr/bin/gone", mine + "gone.desktop"});
    EXPECT_TRUE(m.error().has_value());
    EXPECT_EQ(m.loginItems(), (QList<LoginItemEntry>{{"Present", "present", system + "present.desktop"}}));
}

// Two entries of one name: "移除" on a row removes that row's own entry, to the
// Trash, and leaves the other.
TEST(StartupLoginItems, RemovingARowRemovesItsOwnEntryWhateverItsName)
{
    Fixture fx;
    const EnvScope config("XDG_CONFIG_HOME", fx.inHome(".config").toUtf8());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "GNOME");
    const QString mine = fx.inHome(".config/autostart/");
    Fixture::write(mine + "dropbox.desktop",
                   "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=/usr/bin/dropbox\n");
    Fixture::write(mine + "zz-unwanted.desktop",
                   "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=/opt/unwanted/run\n");
    StartupManager m;
    StartupView view(m);
    // Loading after the page exists makes the page build its rows from the new list.
    m.loadLoginItems();
    const QList<QWidget*> rows = view.findChildren<QWidget*>("loginItemRow");
    ASSERT_EQ(rows.size(), 2);
    QPushButton* remove = nullptr;
    // Both rows bear the name Dropbox, so the wanted one is recognised by its program path.
    for (QWidget* row : rows) {
        if (!row->findChildren<MiddleElidedLabel*>().isEmpty()
            && row->findChildren<MiddleElidedLabel*>().first()->fullText() == "/opt/unwanted/run")
            remove = row->findChild<QPushButton*>();
    }
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_EQ(m.error(), std::nullopt);
    // Compared in full, so the other entry must not even have been rewritten.
    EXPECT_EQ(Fixture::read(mine + "dropbox.desktop"),
              "[Desktop Entry]\nType=Application\nName=Dropbox\nExec=/usr/bin/dropbox\n");
    EXPECT_FALSE(QFile::exists(mine + "zz-unwanted.desktop"));
    EXPECT_TRUE(Fixture::read(fx.inHome(".local/share/Trash/files/zz-unwanted.desktop")).contains("/opt/unwanted/run"));
    EXPECT_EQ(m.loginItems(), (QList<LoginItemEntry>{{"Dropbox", "/usr/bin/dropbox", mine + "dropbox.desktop"}}));
}

TEST(StartupLoginItems, ScriptTextsAndTheShapeOfTheAnswer)
{
    EXPECT_EQ(StartupManager::loginItemsSource(),
              "tell application \"System Events\" to get {name, path} of every login item");

    // The number stands between two texts to show that skipping it does not shift the paths: "One"
    // is paired with "/one", while "Three" keeps its third place, for which there is no path.
    const QVariantList names{"One", 7, "Three"};
    EXPECT_EQ(StartupManager::parseLoginItems(QVariantList{names, QVariantList{"/one"}}),
              (QList<LoginItemEntry>{{"One", "/one", {}}, {"Three", "", {}}}))
        << "a shorter path list gives empty paths; a name that is not text is skipped";
    EXPECT_EQ(StartupManager::parseLoginItems(QVariantList{QVariantList{}, QVariantList{}}), QList<LoginItemEntry>{});
    // Not two lists: nothing at all, a text, names without paths, and paths that are not a list.
    // These give no value, unlike two empty lists, which mean that there are no login items.
    for (const QVariant& other :
         {QVariant(), QVariant("text"), QVariant(QVariantList{names}), QVariant(QVariantList{names, "x"})})
        EXPECT_EQ(StartupManager::parseLoginItems(other), std::nullopt);
}

TEST(StartupLoad, OnlyTheNewestOfOverlappingLoadsPublishes)
{
    Fixture fx;
    // The first load to ask launchd is held up, and reads the folder only after
    // the second load has published.
    Fixture::write(fx.inRoot("/slow"), "");
    // Deleting /slow succeeds for one caller only, so exactly one "list" call is held until /go
    // appears and later ones pass straight through.
    fx.fakeTool("/bin/launchctl",
                "if [ \"$1\" = list ] && rm \"$QUELDA_SYSTEM_ROOT/slow\" 2>/dev/null; then\n"
                "  while [ ! -e \"$QUELDA_SYSTEM_ROOT/go\" ]; do sleep 0.02; done\nfi\n");
    const QString agents = fx.inHome("Library/LaunchAgents/");
    Fixture::writePlist(agents + "a.plist", QVariantMap{{"Label", "com.a"}});
    StartupManager m;
    m.load();
    // Once /slow is gone the first load is known to be waiting, so the second one is sure to
    // overtake it.
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(fx.inRoot("/slow")); }));
    m.load();
    ASSERT_TRUE(waitFor([&] { return !m.loading(); }));
    ASSERT_EQ(m.items().size(), 1);

    // Added after the second load has published, so only the held-up load can see it. A second
    // item in the model would therefore come from the older load.
    Fixture::writePlist(agents + "b.plist", QVariantMap{{"Label", "com.b"}});
    Fixture::write(fx.inRoot("/go"), "");
    // The held-up load ends with two items, which it must not publish.
    settle();
    // loading() has been false since the second load ended, so it could not tell when the first
    // one was through; the general wait above serves for that.
    EXPECT_EQ(m.items().size(), 1);
    EXPECT_FALSE(m.loading());
}

TEST(StartupLoad, ExtensionsFindTheirApplicationInTheApplicationDatabase)
{
    Fixture fx;
    FakeLaunchServices apps;
    // The identifier is a leading part of the extension's, com.vpn.client.tunnel, and differs from
    // it in case, so the match has to ignore case. No application fits net.gone.ext, which
    // therefore has no host.
    apps.add("com.VPN.client", "/Applications/VPN.app");
    fx.fakeTool("/usr/bin/systemextensionsctl",
                "printf '*\\t*\\tAB12\\tcom.vpn.client.tunnel (1.2)\\tVPN Tunnel\\t[activated enabled]\\n'\n"
                "printf '*\\t*\\tAB12\\tnet.gone.ext (1)\\tGone\\t[activated enabled]\\n'\n");
    StartupManager m;
    m.load();
    ASSERT_TRUE(waitFor([&] { return !m.loading(); }));
    ASSERT_EQ(m.extensions().size(), 2);
    EXPECT_EQ(m.extensions()[0].hostApp, "/Applications/VPN.app");
    EXPECT_EQ(m.extensions()[1].hostApp, std::nullopt);
}

// A login item is named in the interface language, as the launcher names applications.
TEST(StartupLoginItems, NamesAreThoseOfTheInterfaceLanguage)
{
    Fixture fx;
    const EnvScope config("XDG_CONFIG_HOME", fx.inHome(".config").toUtf8());
    const EnvScope desktop("XDG_CURRENT_DESKTOP", "GNOME");
    // The first entry has a name for zh_CN, which is preferred to the plain one. The second has
    // only zh, which must serve as the fallback before the untranslated name does.
    const QString im =
        Fixture::write(fx.inRoot("/etc/xdg/autostart/im.desktop"),
                       "[Desktop Entry]\nName=Input Method\nName[zh_CN]=输入法\nName[de]=Eingabe\nExec=/usr/bin/im\n");
    const QString sync = Fixture::write(fx.inHome(".config/autostart/sync.desktop"),
                                        "[Desktop Entry]\nName=Sync\nName[zh]=同步\nExec=/usr/bin/sync\n");
    StartupManager m;
    m.loadLoginItems();
    EXPECT_EQ(m.loginItems(), (QList<LoginItemEntry>{{"输入法", "/usr/bin/im", im}, {"同步", "/usr/bin/sync", sync}}));
}
