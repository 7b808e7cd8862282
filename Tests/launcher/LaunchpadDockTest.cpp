#include "LaunchFixtures.h"

#include "DesktopEntries.h"
#include "FakeDesktop.h"
#include "GioSettings.h"
#include "LaunchpadDock.h"
#include "Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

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

// The dock entry is a desktop entry alone, starting this program: no application
// bundle is written, and the one earlier versions wrote goes.
TEST(LaunchpadDock, TheEntryStartsThisProgramAndAnOldStubGoes)
{
    LaunchWorld w;
    QVariantMap old = appInfo("com.quelda.toolkit.launchpad");
    makeApp(w.fx.inHome("Applications/My Launcher.app"), old);
    const QString other = makeApp(stubPath(w.fx), appInfo("com.example.other"));
    for (int i = 0; i < 2; ++i) {
        const auto installed = LaunchpadDock::install();
        ASSERT_TRUE(installed.error.isEmpty()) << installed.error.toStdString();
        EXPECT_EQ(installed.path, w.fx.inHome(".local/share/applications/" + entryId));
    }
    EXPECT_EQ(QDir(w.fx.inHome("Applications")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"启动台.app"})
        << "the old stub is gone; another application under the same name stays";
    EXPECT_TRUE(QFile::exists(other + "/Contents/MacOS/main"));
    EXPECT_EQ(LaunchpadDock::existing(), LaunchpadDock::entryPath());

    const QString app = QCoreApplication::applicationFilePath();
    const auto group = DesktopEntries::readGroup(LaunchpadDock::entryPath());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->value("Name"), "启动器");
    EXPECT_EQ(DesktopEntries::execWords(group->value("Exec")), (QStringList{app, "--launchpad"}));
    EXPECT_EQ(group->value("TryExec"), app);
    EXPECT_EQ(group->value("Icon"), LaunchpadDock::iconPath());
    EXPECT_EQ(QImage(group->value("Icon")).size(), QSize(512, 512));
    EXPECT_FALSE(QFile::exists(w.fx.inHome(".local/share/applications/com.quelda.toolkit.desktop")));
    // The model never lists it, only the other application.
    w.reload();
    EXPECT_EQ(w.paths(), QStringList{other});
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

// Elsewhere no dock takes the entry: adding says why and touches nothing but the entry.
TEST(LaunchpadDock, ElsewhereAddingSaysWhy)
{
    struct Case {
        const char* desktop;
        const char* why;
    };
    const Case cases[] = {
        {"XFCE", "Xfce 的面板不能由本应用添加图标；“启动器”已在应用列表里，可以从那里把它固定到面板上。"},
        // Budgie reads GNOME's settings, but its panel is not GNOME Shell's favourites.
        {"Budgie:GNOME", "Budgie 的面板不能由本应用添加图标；“启动器”已在应用列表里，可以从那里把它固定到面板上。"},
        {"", "没有识别出正在运行的桌面，不知道把启动器放进哪个程序坞。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        Fixture fx;
        FakeDesktop d(fx, c.desktop, FakeDesktop::gnome());
        Tools::clearRecordedRequests();
        EXPECT_EQ(LaunchpadDock::dockUnavailable(), QString::fromUtf8(c.why));
        EXPECT_EQ(LaunchpadDock::addToDock(), QString::fromUtf8(c.why));
        EXPECT_FALSE(LaunchpadDock::inDock());
        EXPECT_EQ(LaunchpadDock::existing(), LaunchpadDock::entryPath());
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
