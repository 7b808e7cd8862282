#include "Admin.h"
#include "Fixture.h"
#include "Plist.h"
#include "Process.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

Process::Result launchctl(const QStringList& args)
{
    Process::Options options;
    options.captureErr = true;
    return Process::run(Admin::commandsFolder() + "/launchctl", args, options);
}

// A daemon that records its start and answers the stop signal by writing a file.
QString daemonPlist(const Fixture& fx, const QVariant& label, bool keepAlive = true)
{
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

QByteArray text(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Launchctl, BootstrapSupervisesAndBootoutStops)
{
    Fixture fx;
    const QString plist = daemonPlist(fx, "com.example.test");
    const auto loaded = launchctl({"bootstrap", "system", plist});
    ASSERT_EQ(loaded.exitStatus, 0) << loaded.err.constData();
    EXPECT_TRUE(waitFor([&] { return text(fx.inRoot("/starts")) == "started\n"; }));
    EXPECT_EQ(launchctl({"print", "system/com.example.test"}).exitStatus, 0);
    EXPECT_TRUE(QFile::exists(fx.inRoot("/var/lib/QueldaToolkit/launchd/com.example.test.pid")));
    EXPECT_EQ(launchctl({"bootstrap", "system", plist}).exitStatus, 5) << "already loaded";

    const auto stopped = launchctl({"bootout", "system/com.example.test"});
    EXPECT_EQ(stopped.exitStatus, 0) << stopped.err.constData();
    EXPECT_EQ(text(fx.inRoot("/stopped")), "stopped\n") << "the daemon had its stop signal before bootout returned";
    EXPECT_EQ(launchctl({"print", "system/com.example.test"}).exitStatus, 113);
    EXPECT_EQ(launchctl({"bootout", "system/com.example.test"}).exitStatus, 3);
    EXPECT_EQ(text(fx.inRoot("/starts")), "started\n") << "stopping does not restart it";
}

TEST(Launchctl, RefusesWhatItCannotLoad)
{
    Fixture fx;
    for (const QVariant& label : {QVariant("../escape"), QVariant("a/b"), QVariant(""), QVariant(42)})
        EXPECT_EQ(launchctl({"bootstrap", "system", daemonPlist(fx, label)}).exitStatus, 5)
            << label.toString().toStdString();
    Fixture::write(fx.inRoot("/broken.plist"), "<plist><dict><key>Label</key>");
    EXPECT_EQ(launchctl({"bootstrap", "system", fx.inRoot("/broken.plist")}).exitStatus, 5);
    EXPECT_EQ(launchctl({"bootstrap", "system", fx.inRoot("/missing.plist")}).exitStatus, 5);
    EXPECT_EQ(launchctl({"bootout", "user/com.example.test"}).exitStatus, 22);
    EXPECT_EQ(launchctl({"load", "-w", "x"}).exitStatus, 64);
    EXPECT_FALSE(QFile::exists(fx.inRoot("/starts")));
}

TEST(Launchctl, KeepAliveRestartsADaemonThatEnds)
{
    Fixture fx;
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
    EXPECT_TRUE(waitFor([&] { return text(fx.inRoot("/starts")) == "started\nstarted\nstarted\n"; }));
    EXPECT_EQ(launchctl({"bootout", "system/com.example.flaky"}).exitStatus, 0);
}
