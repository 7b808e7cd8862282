#include "LaunchFixtures.h"

#include "Admin.h"
#include "DesktopEntries.h"
#include "FakeDesktop.h"
#include "GioSettings.h"
#include "LaunchpadDock.h"
#include "Plist.h"
#include "Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString shell = QStringLiteral("org.gnome.shell");
const QString entryId = QStringLiteral("com.quelda.toolkit.launchpad.desktop");

QString stubPath(const Fixture& fx)
{
    return fx.inHome("Applications/启动台.app");
}

QStringList favourites()
{
    return GioSettings::get(shell, "favorite-apps").value_or(QVariant()).toStringList();
}

int killalls()
{
    return int(Tools::recordedRequests().count(QStringLiteral("killall Dock")));
}

} // namespace

TEST(LaunchpadDock, StubIsWrittenExactlyAndOnlyOnce)
{
    LaunchWorld w;
    ASSERT_FALSE(QDir(w.fx.inHome("Applications")).exists());
    // A stub the user renamed is found by its identifier and written again under its title.
    makeApp(w.fx.inHome("Applications/My Launcher.app"), LaunchpadDock::infoPlist());
    for (int i = 0; i < 2; ++i) {
        const auto installed = LaunchpadDock::install();
        ASSERT_TRUE(installed.error.isEmpty()) << installed.error.toStdString();
        EXPECT_EQ(installed.path, stubPath(w.fx));
    }
    EXPECT_EQ(QDir(w.fx.inHome("Applications")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"启动台.app"});
    EXPECT_EQ(LaunchpadDock::existing(), stubPath(w.fx));

    QFile info(stubPath(w.fx) + "/Contents/Info.plist");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QByteArray xml = info.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_EQ(Plist::parse(xml)->toMap(), LaunchpadDock::infoPlist());
    EXPECT_EQ(LaunchpadDock::infoPlist().size(), 9);
    EXPECT_EQ(LaunchpadDock::infoPlist().value("CFBundleIdentifier").toString(), "com.quelda.toolkit.launchpad");

    // The script names only programs this machine has: pgrep, and this program.
    const QString pgrep = QStandardPaths::findExecutable("pgrep");
    ASSERT_FALSE(pgrep.isEmpty()) << "procps is part of the setup";
    const QString app = Admin::shellQuote(QCoreApplication::applicationFilePath());
    QFile script(stubPath(w.fx) + "/Contents/MacOS/launchpad");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(script.readAll()),
              "#!/bin/sh\n"
              "# Quelda Toolkit launchpad stub: notify Quelda if running, otherwise launch it\n"
              "if "
                  + Admin::shellQuote(pgrep) + " -x -u \"$(id -u)\" QueldaToolkit >/dev/null; then\n  exec " + app
                  + " --toggle-launchpad\nelse\n  exec " + app + " --launchpad\nfi\n");
    EXPECT_EQ(int(script.permissions() & 0x7777),
              int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));

    // Its own desktop entry, never the application's, starts the script.
    const auto group = DesktopEntries::readGroup(w.fx.inHome(".local/share/applications/" + entryId));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->value("Name"), "启动台");
    EXPECT_EQ(DesktopEntries::execProgram(group->value("Exec")), stubPath(w.fx) + "/Contents/MacOS/launchpad");
    EXPECT_EQ(group->value("Icon"), stubPath(w.fx) + "/Contents/Resources/Icon.png");
    EXPECT_TRUE(QFile::exists(group->value("Icon")));
    EXPECT_FALSE(QFile::exists(w.fx.inHome(".local/share/applications/com.quelda.toolkit.desktop")));
    // The model never lists it.
    w.reload();
    EXPECT_TRUE(w.lp->apps().isEmpty());
}

TEST(LaunchpadDock, SomethingElseAtTheStubsPlaceIsRefusedAPartialWriteIsRedone)
{
    Fixture fx;
    FakeDesktop gnome(fx, "GNOME", FakeDesktop::gnome());
    const QStringList before = favourites();
    makeApp(stubPath(fx), appInfo("com.example.other"));
    const auto refused = LaunchpadDock::install();
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(LaunchpadDock::addToDock(), refused.error);
    EXPECT_TRUE(QFile::exists(stubPath(fx) + "/Contents/MacOS/main"));
    EXPECT_EQ(favourites(), before);

    QDir(stubPath(fx)).removeRecursively();
    Fixture::mkdir(stubPath(fx) + "/Contents/MacOS"); // an interrupted write: no Info.plist yet
    EXPECT_TRUE(LaunchpadDock::install().error.isEmpty());
    EXPECT_EQ(LaunchpadDock::existing(), stubPath(fx));
}

// On GNOME the Dock is GNOME Shell's favourites: the stub's entry goes first, once.
TEST(LaunchpadDock, AddingPutsTheStubFirstAmongGnomesFavouritesOnce)
{
    Fixture fx;
    FakeDesktop gnome(fx, "GNOME", FakeDesktop::gnome());
    Tools::clearRecordedRequests();
    GioSettings::set(shell, "favorite-apps", QStringList{"org.gnome.Nautilus.desktop", "firefox-esr.desktop"});
    EXPECT_EQ(LaunchpadDock::dockUnavailable(), QString());
    EXPECT_FALSE(LaunchpadDock::inDock()); // no stub yet

    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    EXPECT_EQ(favourites(), (QStringList{entryId, "org.gnome.Nautilus.desktop", "firefox-esr.desktop"}));
    EXPECT_TRUE(LaunchpadDock::inDock());
    EXPECT_EQ(killalls(), 1);

    // Already there: the stub is rewritten, the Dock left alone.
    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    EXPECT_EQ(favourites().size(), 3);
    EXPECT_EQ(killalls(), 1);

    // A favourite whose entry is gone shows nothing in the dock.
    QFile::remove(LaunchpadDock::entryPath());
    EXPECT_FALSE(LaunchpadDock::inDock());
}

// Elsewhere no dock takes the stub: adding says why and touches nothing but the stub.
TEST(LaunchpadDock, ElsewhereAddingSaysWhy)
{
    struct Case {
        const char* desktop;
        const char* why;
    };
    const Case cases[] = {
        {"XFCE", "Xfce 的面板不能由本应用添加图标；“启动台”已在应用列表里，可以从那里把它固定到面板上。"},
        // Budgie reads GNOME's settings, but its panel is not GNOME Shell's favourites.
        {"Budgie:GNOME", "Budgie 的面板不能由本应用添加图标；“启动台”已在应用列表里，可以从那里把它固定到面板上。"},
        {"", "没有识别出正在运行的桌面，不知道把启动台放进哪个程序坞。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        Fixture fx;
        FakeDesktop d(fx, c.desktop, FakeDesktop::gnome());
        Tools::clearRecordedRequests();
        EXPECT_EQ(LaunchpadDock::dockUnavailable(), QString::fromUtf8(c.why));
        EXPECT_EQ(LaunchpadDock::addToDock(), QString::fromUtf8(c.why));
        EXPECT_FALSE(LaunchpadDock::inDock());
        EXPECT_EQ(LaunchpadDock::existing(), stubPath(fx));
        EXPECT_TRUE(QFile::exists(LaunchpadDock::entryPath()));
        EXPECT_EQ(killalls(), 0);
    }
}

TEST(LaunchpadDock, IconIsNineColouredSquaresOnADarkTile)
{
    const QImage icon = LaunchpadDock::icon();
    EXPECT_EQ(icon.size(), QSize(512, 512));
    EXPECT_EQ(icon.pixelColor(10, 10).alpha(), 0);                         // outside the tile
    EXPECT_EQ(icon.pixelColor(152, 152).rgb(), QColor(255, 59, 48).rgb()); // square 0, top left: red
    EXPECT_EQ(icon.pixelColor(360, 360).rgb(), QColor(255, 45, 85).rgb()); // square 8, bottom right: pink
    EXPECT_LT(icon.pixelColor(256, 70).lightness(), 100);                  // the dark tile between
}
