#include "LaunchFixtures.h"

#include "LaunchpadDock.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

PreferenceDomain& dock()
{
    return PreferenceDomain::named(QStringLiteral("com.apple.dock"));
}

QVariantMap tile(const QString& url)
{
    return {{"tile-type", "file-tile"},
            {"tile-data", QVariantMap{{"file-data", QVariantMap{{"_CFURLString", url}, {"_CFURLStringType", 15}}}}}};
}

QString stubPath(const Fixture& fx)
{
    return fx.inHome("Applications/启动台.app");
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

    QFile script(stubPath(w.fx) + "/Contents/MacOS/launchpad");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(),
              QByteArray("#!/bin/sh\n"
                         "# Quelda Toolkit launchpad stub: notify Quelda if running, otherwise launch it\n"
                         "if /usr/bin/pgrep -x -u \"$(id -u)\" QueldaToolkit >/dev/null; then\n"
                         "  /usr/bin/notifyutil -p com.quelda.toolkit.launchpad\n"
                         "else\n"
                         "  /usr/bin/open -b com.quelda.toolkit --args --launchpad\n"
                         "fi\n"));
    EXPECT_EQ(int(script.permissions() & 0x7777),
              int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                  | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // The model never lists it.
    w.reload();
    EXPECT_TRUE(w.lp->apps().isEmpty());
}

TEST(LaunchpadDock, SomethingElseAtTheStubsPlaceIsRefusedAPartialWriteIsRedone)
{
    Fixture fx;
    makeApp(stubPath(fx), appInfo("com.example.other"));
    const auto refused = LaunchpadDock::install();
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(LaunchpadDock::addToDock(), refused.error);
    EXPECT_TRUE(QFile::exists(stubPath(fx) + "/Contents/MacOS/main"));
    EXPECT_FALSE(dock().object("persistent-apps"));

    QDir(stubPath(fx)).removeRecursively();
    Fixture::mkdir(stubPath(fx) + "/Contents/MacOS"); // an interrupted write: no Info.plist yet
    EXPECT_TRUE(LaunchpadDock::install().error.isEmpty());
    EXPECT_EQ(LaunchpadDock::existing(), stubPath(fx));
}

TEST(LaunchpadDock, AddingPutsOneTileFirstAndRestartsTheDockOnce)
{
    Fixture fx;
    Tools::clearRecordedRequests();
    const QVariantList before{tile("file:///Applications/Mail.app/"), tile("file:///Applications/Notes.app/"),
                              QVariantMap{{"tile-type", "spacer-tile"}}};
    dock().set("persistent-apps", before);
    EXPECT_FALSE(LaunchpadDock::inDock()); // no stub yet

    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    QVariantList after = dock().array("persistent-apps").value_or(QVariantList());
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(1), before);
    const QVariantMap data = after.front().toMap().value("tile-data").toMap();
    EXPECT_EQ(data.value("file-label").toString(), "启动台");
    EXPECT_EQ(QUrl(data.value("file-data").toMap().value("_CFURLString").toString()).toLocalFile(), stubPath(fx));
    EXPECT_TRUE(LaunchpadDock::inDock());
    EXPECT_EQ(killalls(), 1);

    // Already there: the stub is rewritten, the Dock left alone.
    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    EXPECT_EQ(dock().array("persistent-apps")->size(), 4);
    EXPECT_EQ(killalls(), 1);
}

TEST(LaunchpadDock, TilesNamingTheStubByAnotherSpellingCount)
{
    Fixture fx;
    LaunchpadDock::install();
    const QString url = QUrl::fromLocalFile(stubPath(fx)).toString();
    const QString other = QUrl::fromLocalFile(fx.inHome("Applications/Other.app")).toString();
    const struct {
        QVariant record;
        bool inDock;
    } cases[] = {
        {QVariantList{tile(url + "/")}, true},
        {QVariantList{tile(QUrl::fromLocalFile(fx.inHome("Applications/./x/../启动台.app")).toString())}, true},
        {QVariantList{tile(other)}, false},
        {QVariantList{QVariantMap{{"tile-data", QVariantMap{{"file-data", url}}}}}, false},
        {QVariantList{tile(url), QVariant(3)}, false},
        {QVariant("persistent"), false},
    };
    for (const auto& c : cases) {
        dock().set("persistent-apps", c.record);
        EXPECT_EQ(LaunchpadDock::inDock(), c.inDock) << c.record.toString().toStdString();
    }
}

TEST(LaunchpadDock, RecordsItCannotReadAreLeftAlone)
{
    Fixture fx;
    Tools::clearRecordedRequests();
    // Missing: the stub tile alone.
    dock().setPersistentDomain({{"autohide", true}});
    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    EXPECT_EQ(dock().array("persistent-apps")->size(), 1);
    EXPECT_TRUE(dock().boolValue("autohide"));
    EXPECT_EQ(killalls(), 1);

    // Not a list of dictionaries: untouched, no restart.
    const QVariantList mixed{tile("file:///Applications/Mail.app/"), QVariant("x")};
    dock().set("persistent-apps", mixed);
    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    EXPECT_EQ(dock().array("persistent-apps"), mixed);
    EXPECT_EQ(killalls(), 1);

    // A domain file that does not parse: untouched, no restart.
    Fixture::write(dock().filePath(), "not a property list");
    EXPECT_EQ(LaunchpadDock::addToDock(), QString());
    QFile file(dock().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "not a property list");
    EXPECT_EQ(killalls(), 1);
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
