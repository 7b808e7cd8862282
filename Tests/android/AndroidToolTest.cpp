#include "AndroidTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString tool(const QString& path, QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner)
{
    Fixture::write(path, "#!/bin/sh\n");
    QFile::setPermissions(path, permissions);
    return path;
}

} // namespace

// The candidates in their order: the downloaded copy, the two package-manager
// copies, the SDK in the home folder, then the distribution's. A file that may
// not be run, and a folder, are passed over.
TEST(AndroidTool, FindAdbOrder)
{
    Fixture f;
    EXPECT_EQ(AndroidManager::findADB(), std::nullopt);

    const QString debian = tool(f.inRoot("/usr/bin/adb"));
    EXPECT_EQ(AndroidManager::findADB(), debian);
    const QString sdk = tool(f.inHome("Library/Android/sdk/platform-tools/adb"));
    EXPECT_EQ(AndroidManager::findADB(), sdk);
    const QString local = tool(f.inRoot("/usr/local/bin/adb"));
    EXPECT_EQ(AndroidManager::findADB(), local);
    const QString brew = tool(f.inRoot("/opt/homebrew/bin/adb"));
    EXPECT_EQ(AndroidManager::findADB(), brew);
    const QString own = tool(AndroidManager::toolsDir() + "/adb", QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(AndroidManager::findADB(), brew); // not executable
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(AndroidManager::findADB(), own);
    EXPECT_EQ(AndroidManager::toolsDir(), f.inHome("Library/Application Support/QueldaToolkit/platform-tools"));

    QFile::remove(brew);
    Fixture::mkdir(brew);
    QFile::remove(own);
    EXPECT_EQ(AndroidManager::findADB(), local);
}

TEST(AndroidTool, ScrcpyCandidates)
{
    Fixture f;
    Fixture::mkdir(f.inHome("bin"));
    const EnvScope path("PATH", QFile::encodeName(f.inRoot("/nowhere") + ":relative:" + f.inHome("bin")));
    EXPECT_EQ(AndroidManager::scrcpy(), std::nullopt);
    const QString onPath = tool(f.inHome("bin/scrcpy"));
    EXPECT_EQ(AndroidManager::scrcpy(), onPath);
    const QString local = tool(f.inRoot("/usr/local/bin/scrcpy"));
    EXPECT_EQ(AndroidManager::scrcpy(), local);
    const QString brew = tool(f.inRoot("/opt/homebrew/bin/scrcpy"));
    EXPECT_EQ(AndroidManager::scrcpy(), brew);
}

// Mirroring starts the program for the selected phone with ADB naming the tool,
// and starts nothing without a phone.
TEST(AndroidTool, MirrorStartsTheProgramForTheSelectedPhone)
{
    AndroidWorld w;
    const QString record = w.fixture.inHome("mirror.txt");
    const QString scrcpy = w.fixture.inRoot("/opt/homebrew/bin/scrcpy");
    Fixture::write(scrcpy, "#!/bin/sh\necho \"$* ADB=$ADB\" >> '" + record.toUtf8() + "'\n");
    QFile::setPermissions(scrcpy, QFile::ReadOwner | QFile::ExeOwner);
    w.manager->setAdb(w.adbPath());

    w.manager->mirror();
    settle();
    EXPECT_FALSE(QFile::exists(record));

    w.manager->setSerial(QStringLiteral("R58M"));
    w.manager->mirror();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(record) && QFileInfo(record).size() > 0; }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "-s R58M ADB=" + w.adbPath().toUtf8() + "\n");
}

// Debian's own adb (version 29): it answers "version" and lists no phone on this
// machine. It runs with its own home and server port and stops its server after.
TEST(AndroidTool, DebiansAdb)
{
    if (!QFileInfo("/usr/bin/adb").isExecutable())
        GTEST_SKIP() << "Debian's adb is not installed (scripts/setup installs it)";
    Fixture f;
    const QMap<QString, QString> env{{"HOME", f.home()}, {"ANDROID_ADB_SERVER_PORT", "15737"}};
    const auto version = AndroidManager::run("/usr/bin/adb", {"version"}, env);
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.text().startsWith("Android Debug Bridge")) << version.text().toStdString();
    const auto list = AndroidManager::run("/usr/bin/adb", {"devices", "-l"}, env, AndroidManager::queryLimit);
    AndroidManager::run("/usr/bin/adb", {"kill-server"}, env, AndroidManager::queryLimit);
    EXPECT_EQ(list.status, 0);
    EXPECT_FALSE(list.timedOut);
    EXPECT_TRUE(AndroidManager::parseDevices(list.text()).isEmpty()) << list.text().toStdString();
}
