/*
 * Checks how SecurityCenter loads its records in the background and how it removes those of
 * uninstalled applications. load() runs the sources off the main thread and publishes the newest
 * result, orphanClients() is derived from the grants, and cleanOrphans() resets those clients,
 * reloads and then sets a message. Some tests pass in lambdas as sources; others use the system
 * sources on fixture databases, with fake tools that log their arguments. A clean-up test has to
 * wait for the load first and for the message afterwards, since both run asynchronously.
 */
#include "Admin.h"
#include "AdminRecorder.h"
#include "LaunchServices.h"
#include "Pools.h"
#include "SecurityFixtures.h"
#include "Tools.h"

#include <QDir>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString cameraService = "kTCCServiceCamera";

// Only the grants vary between tests; the check and the empty tool list are fixed. The list is
// captured by value because the reader runs on another thread, possibly after the caller's copy is
// gone.
SecurityCenter::Sources grantSources(QList<PrivacyGrant> grants)
{
    SecurityCenter::Sources s;
    s.readTCC = [grants] { return SecurityCenter::Records{grants, std::nullopt}; };
    s.runChecks = [] { return QList<SecurityCheck>{{"a", true, "d", std::nullopt}}; };
    s.detectRemoteTools = [] { return QList<RemoteTool>(); };
    return s;
}

// No application location is given, which is what makes such a client count as uninstalled unless
// it is a path.
PrivacyGrant grant(const QString& client, bool systemDB = false)
{
    return {cameraService, client, true, std::nullopt, client, systemDB};
}

// Recording stand-ins for the registration and reset tools in the fixture; each
// logs its arguments and, when `real`, hands them to our own program.
void recordingTools(const Fixture& fx, bool real)
{
    // Every argument is followed by a bar, so a reset is logged as "reset|All|com.example.one|"
    // and arguments with spaces stay distinguishable.
    const QByteArray log = "{ printf '%s|' \"$@\"; echo; } >> \"$QUELDA_SYSTEM_ROOT/tools.log\"\n";
    // With exec our program takes the shell's place and its exit status becomes the tool's.
    // Without `real` the script ends after logging, and the records stay as they are.
    fx.fakeTool(Tools::lsregisterPath,
                log + (real ? "exec '" + Admin::commandsFolder().toUtf8() + "/lsregister' \"$@\"" : ""));
    fx.fakeTool("/usr/bin/tccutil",
                log + (real ? "exec '" + Admin::commandsFolder().toUtf8() + "/tccutil' \"$@\"" : ""));
}

QStringList toolLog(const Fixture& fx)
{
    QStringList lines = QString::fromUtf8(Fixture::read(fx.inRoot("/tools.log"))).split('\n', Qt::SkipEmptyParts);
    // Arguments are logged as "a|b|"; the placeholders' private folder has a random name.
    for (QString& line : lines) {
        // Removes the bar after the last argument.
        line.chop(1);
        line.replace(QRegularExpression("/\\.QueldaPermissionStubs-[^/]+/"), "/<private>/");
    }
    return lines;
}

// The message is empty until a clean-up has finished, so its presence marks the end of the whole
// run.
bool waitForMessage(SecurityCenter& c)
{
    return waitFor([&] { return c.cleanMessage().has_value(); });
}

} // namespace

TEST(SecurityCenter, EmptyBeforeTheFirstLoad)
{
    // The source has a grant to offer, so the empty lists show that construction alone reads
    // nothing.
    SecurityCenter c(grantSources({grant("com.example.a")}));
    EXPECT_TRUE(c.grants().isEmpty());
    EXPECT_TRUE(c.checks().isEmpty());
    EXPECT_TRUE(c.remote().isEmpty());
    EXPECT_FALSE(c.loading());
    EXPECT_EQ(c.grantsError(), std::nullopt);
    EXPECT_EQ(c.cleanMessage(), std::nullopt);
    EXPECT_TRUE(c.orphanClients().isEmpty());
}

TEST(SecurityCenter, WithoutDatabasesChecksAndToolsStillFill)
{
    Fixture fx;
    // A folder in place of the user's database makes the records unreadable, unlike a missing
    // file, which would give no error.
    Fixture::mkdir(userTcc(fx));
    installApp(fx.inRoot("/Applications/RustDesk.app"));
    SecurityCenter c(SecurityCenter::Sources::system());
    c.load();
    // load() marks itself as running before it returns, so a wait for the end cannot succeed too
    // early.
    EXPECT_TRUE(c.loading());
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    EXPECT_TRUE(c.grants().isEmpty());
    EXPECT_EQ(c.grantsError(), "需要“完全磁盘访问权限”才能读取系统的权限记录。");
    EXPECT_EQ(c.checks().size(), 7);
    ASSERT_EQ(c.remote().size(), 1);
    EXPECT_EQ(c.remote()[0].name, "RustDesk");
}

TEST(SecurityCenter, OnlyTheNewestOfOverlappingLoadsPublishes)
{
    QSemaphore release;
    std::atomic<int> calls = 0;
    SecurityCenter::Sources s = grantSources({});
    // Both loads can be in this reader at once on different threads. The atomic counter gives
    // exactly one of them the blocking path.
    s.readTCC = [&] {
        // The first load is held back until the second has published.
        if (calls.fetch_add(1) == 0) {
            release.acquire();
            return SecurityCenter::Records{{grant("old")}, std::nullopt};
        }
        return SecurityCenter::Records{{grant("new")}, std::nullopt};
    };
    SecurityCenter c(s);
    c.load();
    // The first load must be inside the reader before the second starts. Otherwise the second
    // could draw number 0 and be the one held back.
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    c.load();
    // Loading ends with the newest load, although the older one is still blocked.
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    EXPECT_EQ(c.orphanClients(), QStringList{"new"});

    // Attached after the second load has published, so it counts only what the older one causes.
    QSignalSpy published(&c, &SecurityCenter::grantsChanged);
    release.release();
    // The late result has to get its chance to arrive: first the worker finishes, then the event
    // loop delivers what it queued for the main thread. Without both steps the checks below would
    // pass before anything could go wrong.
    Pools::tasks().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.orphanClients(), QStringList{"new"}) << "the older load arrived last and was dropped";
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(c.loading());
}

TEST(SecurityCenter, OrphansAreSortedOnceAndExcludePathsAndInstalledApps)
{
    // com.b is recorded for the user and the system but counts once. /usr/bin/x is a path and
    // com.c has an application, so neither is an orphan.
    SecurityCenter::Sources s = grantSources({grant("com.b"),
                                              grant("com.a", true),
                                              grant("com.b", true),
                                              grant("/usr/bin/x"),
                                              {cameraService, "com.c", true, "/Applications/C.app", "C", false}});
    SecurityCenter c(s);
    c.load();
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    EXPECT_EQ(c.orphanClients(), (QStringList{"com.a", "com.b"}));
}

TEST(SecurityCenter, ThreeUserOrphansAreClearedWithoutAPrompt)
{
    Fixture fx;
    RecorderScope admin;
    recordingTools(fx, true);
    // Four rows but three clients: com.example.one has a camera and a microphone record, and one
    // reset has to clear both.
    writeTcc(userTcc(fx),
             {{cameraService, "com.example.one", 0, 2},
              {cameraService, "com.example.two", 0, 2},
              {"kTCCServiceMicrophone", "com.example.three", 0, 2},
              {"kTCCServiceMicrophone", "com.example.one", 0, 0}});
    // A folder of the user's own that bears a placeholder's name is no business of the clean-up.
    const QString own =
        Fixture::write(fx.inHome("Applications/" + SecurityCenter::placeholderName(0) + "/mine"), "keep");

    SecurityCenter c(SecurityCenter::Sources::system());
    c.load();
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    ASSERT_EQ(c.orphanClients(), (QStringList{"com.example.one", "com.example.three", "com.example.two"}));
    c.cleanOrphans();
    // Set before cleanOrphans() returns, which is what lets the next call be turned away.
    EXPECT_TRUE(c.cleaning());
    c.cleanOrphans(); // a second press while the first runs does nothing
    ASSERT_TRUE(waitForMessage(c));

    // Counts clients, not records: 3, although four rows were removed.
    EXPECT_EQ(c.cleanMessage(), "已清除 3 个已卸载应用的权限记录");
    EXPECT_FALSE(c.cleaning());
    EXPECT_TRUE(c.orphanClients().isEmpty());
    EXPECT_TRUE(tccClients(userTcc(fx)).isEmpty());
    EXPECT_TRUE(admin.runner->scripts.isEmpty()) << "no record of the system database, no prompt";
    const QString stubs = fx.inHome("Applications/<private>/");
    // All placeholders are registered before the first reset and unregistered after the last, so
    // they stay in place while the resets run. A second run started by the repeated press would
    // show up here as extra lines.
    EXPECT_EQ(toolLog(fx),
              (QStringList{
                  "-f|" + stubs + "QueldaPermissionStub0.app",
                  "-f|" + stubs + "QueldaPermissionStub1.app",
                  "-f|" + stubs + "QueldaPermissionStub2.app",
                  "reset|All|com.example.one",
                  "reset|All|com.example.three",
                  "reset|All|com.example.two",
                  "-u|" + stubs + "QueldaPermissionStub0.app",
                  "-u|" + stubs + "QueldaPermissionStub1.app",
                  "-u|" + stubs + "QueldaPermissionStub2.app",
              }));
    // Hidden entries are listed because the private folder of the placeholders has a name starting
    // with a dot.
    EXPECT_EQ(QDir(fx.inHome("Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{SecurityCenter::placeholderName(0)})
        << "nothing left behind";
    EXPECT_EQ(Fixture::read(own), "keep");
    EXPECT_TRUE(LaunchServices::registeredBundles().isEmpty());
}

TEST(SecurityCenter, SystemRecordsAreResetAgainInOneAdministratorScript)
{
    Fixture fx;
    RecorderScope admin;
    recordingTools(fx, true);
    // Identifiers that a shell would misread if unquoted: a quote, a space, a second command and a
    // variable.
    const QStringList hostile{"com.example.it's", "com.example.a b", "com.example.x;touch pwned", "com.example.$HOME"};
    QList<TccRow> system;
    for (const QString& id : hostile)
        system.append({cameraService, id, 0, 2});
    writeTcc(systemTcc(fx), system);
    // com.example.it's is now in both databases and com.example.user only in this one, which makes
    // five clients, four of them with system records.
    writeTcc(userTcc(fx), {{cameraService, "com.example.it's", 0, 0}, {cameraService, "com.example.user", 0, 2}});

    SecurityCenter c(SecurityCenter::Sources::system());
    c.load();
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    ASSERT_EQ(c.orphanClients().size(), 5) << "one identifier in both databases counts once";
    c.cleanOrphans();
    ASSERT_TRUE(waitForMessage(c));

    ASSERT_EQ(admin.runner->scripts.size(), 1);
    const QString script = admin.runner->scripts[0];
    EXPECT_EQ(script.count("tccutil reset All "), 4) << script.toStdString();
    // A client with only user records is cleared without administrator rights and must not appear
    // in the script.
    EXPECT_FALSE(script.contains("com.example.user"));
    // Inside single quotes an apostrophe is written by closing the quotes, adding an escaped one
    // and opening them again: 'com.example.it'\''s'.
    EXPECT_TRUE(script.contains("tccutil reset All 'com.example.it'\\''s'")) << script.toStdString();
    EXPECT_FALSE(script.contains("lsregister")) << "root keeps no registration of the placeholders";
    // The user's side reset its own records; the recorder ran the script, whose
    // reset is our own tool: it clears the system's records, and it cleared exactly
    // the four words it was given.
    const QStringList log = toolLog(fx);
    for (const QString& id : hostile)
        EXPECT_EQ(log.count("reset|All|" + id), 1) << id.toStdString() << ": the user-level reset";
    EXPECT_EQ(log.filter(QRegularExpression("^-f\\|")).size(), 5) << "registered once, by the user's side";
    // Had the part after the semicolon been run as a command, it would have left this file in the
    // home or the working directory.
    EXPECT_FALSE(QFile::exists(fx.inHome("pwned")));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
    // What was checked so far holds for any user. The rest needs the system records to be really
    // gone.
    if (geteuid() != 0)
        GTEST_SKIP() << "the script's resets need root";
    EXPECT_TRUE(tccClients(systemTcc(fx)).isEmpty());
    EXPECT_TRUE(tccClients(userTcc(fx)).isEmpty());
    EXPECT_EQ(c.cleanMessage(), "已清除 5 个已卸载应用的权限记录");
}

TEST(SecurityCenter, ACancelledPromptEndsTheMessage)
{
    Fixture fx;
    RecorderScope admin;
    admin.runner->cancel = true;
    // The tools only log here. With the prompt cancelled as well, nothing removes the record and
    // the message must count it as left.
    recordingTools(fx, false);
    writeTcc(systemTcc(fx), {{cameraService, "com.example.left", 0, 2}});
    SecurityCenter c(SecurityCenter::Sources::system());
    c.load();
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    c.cleanOrphans();
    ASSERT_TRUE(waitForMessage(c));
    // The one client is still there after the reload, so the counts are 0 cleared and 1 left,
    // followed by the reason.
    EXPECT_EQ(c.cleanMessage(), "已清除 0 个，还有 1 个没清掉（已取消）");
}

TEST(SecurityCenter, TheMessageWaitsForAReloadThatStartedAfterTheCleanup)
{
    Fixture fx;
    RecorderScope admin;
    recordingTools(fx, true);
    writeTcc(userTcc(fx), {{cameraService, "com.example.one", 0, 2}});
    // Declared before the center because the reader refers to it, and atomic because the reader
    // runs on another thread.
    std::atomic<bool> slow = false;
    SecurityCenter::Sources s = SecurityCenter::Sources::system();
    // The original reader is copied out first. Calling s.readTCC inside its replacement would make
    // the lambda call itself.
    const auto read = s.readTCC;
    s.readTCC = [read, &slow] {
        if (slow)
            QThread::msleep(2500);
        return read();
    };
    SecurityCenter c(s);
    c.load();
    ASSERT_TRUE(waitFor([&] { return !c.loading(); }));
    // Switched on after the first load, so only the reload that follows the clean-up is delayed.
    slow = true;
    c.cleanOrphans();
    ASSERT_TRUE(waitForMessage(c));
    // A message made from the grants of the first load would still count com.example.one as left.
    // Only the delayed reload shows that it is gone.
    EXPECT_EQ(c.cleanMessage(), "已清除 1 个已卸载应用的权限记录") << "counted from the reload, however slow";
}
