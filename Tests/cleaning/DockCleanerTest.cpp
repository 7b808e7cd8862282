/*
 * Checks how dead Dock tiles are found and removed, first in the Dock's property list and then in
 * GNOME's favourites. Each test writes the tiles, calls the cleaner or the banner model, and reads
 * the stored list back, so what counts is the saved result as well as the returned number.
 * Restarts of the Dock are seen through a shared record of requests, which tests that inspect it
 * clear first. For favourites the fake desktop must exist before settings are written, and desktop
 * entries are files that removal may delete too.
 */
#include "DockCleaner.h"
#include "CleaningFixtures.h"
#include "DockBannerModel.h"
#include "FakeDesktop.h"
#include "GioSettings.h"
#include "Plist.h"
#include "Tools.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

using CleaningFixtures::pathTile;
using CleaningFixtures::urlTile;

namespace {

// A tile's id is its section followed directly by its path or entry name, with no separator:
// "recent-apps" and "/Applications/Old.app" give "recent-apps/Applications/Old.app".
QStringList ids(const QList<DockCleaner::Tile>& tiles)
{
    QStringList out;
    for (const auto& t : tiles)
        out << t.id() + "=" + t.label;
    return out;
}

// Reads the file anew at each call. A missing key, or a file that cannot be read, also gives an
// empty list, so emptiness alone does not prove a successful removal.
QVariantList section(const Fixture& fx, const QString& key)
{
    return Plist::readDictionary(CleaningFixtures::dockFile(fx)).value_or(QVariantMap()).value(key).toList();
}

} // namespace

TEST(DockCleaner, FindsBrokenFileTilesOnly)
{
    Fixture fx;
    // The tile names /Applications/Here.app while the folder is made below the fixture's root, so
    // the check for existence has to look there.
    Fixture::mkdir(fx.inRoot("/Applications/Here.app"));
    Fixture::mkdir(fx.inHome("Applications/Mine.app"));
    CleaningFixtures::writeDock(
        fx,
        {
            {"persistent-apps",
             QVariantList{pathTile("/Applications/Here.app", "Here"), pathTile("/Applications/Gone.app"),
                          urlTile("file:///Applications/Gone2.app/", "Gone Two"),
                          urlTile("https://example.com/Applications/Web.app", "Web"),
                          pathTile(fx.inHome("Applications/Mine.app"), "Mine")}},
            {"persistent-others",
             QVariantList{pathTile("/Volumes/Disk/Tool.app", "Tool"), QVariantMap{{"tile-data", 5}}}},
            {"recent-apps",
             QVariantList{urlTile("not a url at all ::", "Bad"), urlTile("file:///Applications/Old.app")}},
        });
    // The web address, the malformed URL and the tile whose data is a number are passed over. A
    // tile without a label is named after its file, Gone.app becoming Gone, and the final slash of
    // Gone2.app/ is dropped. The tile on /Volumes is reported as well; telling it apart is left to
    // the banner.
    EXPECT_EQ(ids(DockCleaner::broken()),
              (QStringList{
                  "persistent-apps/Applications/Gone.app=Gone",
                  "persistent-apps/Applications/Gone2.app=Gone Two",
                  "persistent-others/Volumes/Disk/Tool.app=Tool",
                  "recent-apps/Applications/Old.app=Old",
              }));
}

TEST(DockCleaner, RemoveTakesOutGivenTilesAndKeepsEverythingElse)
{
    Fixture fx;
    // The record is shared by the whole process, so requests of earlier tests have to go before
    // this one counts its own.
    Tools::clearRecordedRequests();
    // Keep.app does not exist on disk either. It survives below because removal goes by the paths
    // it is given, not by what is broken.
    const QVariantList apps{pathTile("/Applications/Gone.app", "Gone"), pathTile("/Applications/Keep.app", "Keep"),
                            urlTile("file:///Applications/Gone2.app/"), urlTile("https://x.org/Applications/Gone.app")};
    const QVariantList others{pathTile("/Users/Shared/doc")};
    const QVariantList recent{pathTile("/Applications/Gone.app")};
    CleaningFixtures::writeDock(fx,
                                {{"persistent-apps", apps}, {"persistent-others", others}, {"recent-apps", recent}});
    // Raw bytes are compared, because a rewrite with equal values could still change the file.
    const QByteArray before = [&] {
        QFile f(CleaningFixtures::dockFile(fx));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    EXPECT_EQ(DockCleaner::remove({}), 0);
    EXPECT_EQ(DockCleaner::remove({"/Applications/Nothing.app"}), 0);
    const QByteArray after = [&] {
        QFile f(CleaningFixtures::dockFile(fx));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Tools::recordedRequests().isEmpty());

    // The path with "/./" is normalised before it is matched. The count is of tiles, not paths:
    // Gone.app in persistent-apps and in recent-apps, plus Gone2.app, make 3.
    EXPECT_EQ(DockCleaner::remove({"/Applications/./Gone.app", "/Applications/Gone2.app"}), 3);
    EXPECT_EQ(section(fx, "persistent-apps"), (QVariantList{apps[1], apps[3]})); // web tile and unknown keys kept
    EXPECT_EQ(section(fx, "persistent-others"), others);
    EXPECT_TRUE(section(fx, "recent-apps").isEmpty());
    const QVariantMap domain = Plist::readDictionary(CleaningFixtures::dockFile(fx)).value();
    EXPECT_EQ(domain.value("tilesize").toLongLong(), 48);
    EXPECT_EQ(domain.value("wvous-tl-corner"), (QVariantMap{{"keep", "me"}}));
    // One restart serves all three tiles, though they lie in two sections.
    EXPECT_EQ(Tools::recordedRequests(), QStringList{"killall Dock"});
}

TEST(DockCleaner, UnreadableDomainOrSectionIsNeverRewritten)
{
    Fixture fx;
    Tools::clearRecordedRequests();
    // A file that cannot be parsed must not be taken for an empty Dock: writing that back would
    // lose the user's settings.
    Fixture::write(CleaningFixtures::dockFile(fx), "<?xml garbage");
    EXPECT_TRUE(DockCleaner::broken().isEmpty());
    EXPECT_EQ(DockCleaner::remove({"/Applications/Gone.app"}), 0);
    QFile f(CleaningFixtures::dockFile(fx));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<?xml garbage"));

    // A list holding something that is not a tile dictionary is left as it is.
    const QVariantList mixed{pathTile("/Applications/Gone.app"), QString("odd")};
    CleaningFixtures::writeDock(fx, {{"persistent-apps", mixed}});
    EXPECT_EQ(DockCleaner::remove({"/Applications/Gone.app"}), 0);
    // The matching tile stays too, since the section is left alone as a whole once one element is
    // not a dictionary.
    EXPECT_EQ(section(fx, "persistent-apps"), mixed);
    EXPECT_TRUE(Tools::recordedRequests().isEmpty());
}

// Each removal reads the complete list, changes it and writes it back. If two overlapped, the
// later write would bring back the tile the other had just taken out.
TEST(DockCleaner, ConcurrentRemovalsKeepEachOthersChanges)
{
    Fixture fx;
    QVariantList apps;
    QStringList paths;
    for (int i = 0; i < 16; ++i) {
        paths << QString("/Applications/App%1.app").arg(i);
        apps << pathTile(paths.last());
    }
    CleaningFixtures::writeDock(fx, {{"persistent-apps", apps}});
    std::vector<std::thread> threads;
    std::atomic<int> total{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The threads take separate paths, thread 1 for instance 1, 5, 9 and 13, so each call
            // should remove exactly one tile and the sum is 16.
            for (int i = t; i < 16; i += 4)
                total += DockCleaner::remove({paths[i]});
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(total, 16);
    EXPECT_TRUE(section(fx, "persistent-apps").isEmpty());
}

TEST(DockBanner, ListsRemovableAndExternalTilesAndRemovesOnlyTheFirst)
{
    Fixture fx;
    Tools::clearRecordedRequests();
    CleaningFixtures::writeDock(
        fx,
        {
            {"persistent-apps",
             QVariantList{pathTile("/Applications/Gone.app", "Gone"), pathTile("/Volumes/Disk/Tool.app", "Tool")}},
            {"recent-apps", QVariantList{pathTile("/Applications/Old.app")}},
        });
    DockBannerModel banner;
    // A short delay keeps the wait for the second reading brief.
    banner.setRefreshDelay(10);
    banner.refresh();
    ASSERT_TRUE(banner.hasRow());
    // Three tiles point nowhere, but the one on /Volumes is not counted here and gets its own
    // note, because its disk may merely be unplugged.
    EXPECT_EQ(banner.headline(), "程序坞里有 2 个失效图标");
    EXPECT_EQ(banner.detail(), "它们指向的应用已经不在了（显示成问号）：Gone、Old");
    EXPECT_EQ(banner.externalNote(), "外接磁盘上的 Tool 只是磁盘没连接，不会移除。");

    banner.removeBroken();
    EXPECT_EQ(banner.done(), QString("已从程序坞移除 2 个失效图标"));
    EXPECT_TRUE(banner.hasRow()); // until the Dock is read again
    ASSERT_TRUE(waitFor([&] { return !banner.hasRow(); }));
    EXPECT_EQ(banner.tiles().size(), 1); // the external tile stays, and no row is shown for it
    // What remains in the file is the external tile, which shows that the removal skipped it.
    EXPECT_EQ(section(fx, "persistent-apps").size(), 1);
    EXPECT_EQ(Tools::recordedRequests(), QStringList{"killall Dock"});

    // Nothing left to take out: the count is 0 and the Dock is not restarted again.
    banner.removeBroken();
    EXPECT_EQ(banner.done(), QString("已从程序坞移除 0 个失效图标"));
    EXPECT_EQ(Tools::recordedRequests().size(), 1);
}

namespace {

// An absent setting reads as an empty list.
QStringList dockFavourites()
{
    return GioSettings::get("org.gnome.shell", "favorite-apps").value_or(QVariant()).toStringList();
}

// The name must end in ".desktop": its 8 characters are cut off for the Name key, so
// "editor.desktop" gives "editor". The given keys follow in the same group and have to bring their
// own line ends.
QString entryFile(const QString& folder, const QString& name, const QByteArray& keys)
{
    return Fixture::write(folder + "/" + name,
                          "[Desktop Entry]\nType=Application\nName=" + name.chopped(8).toUtf8() + "\n" + keys);
}

} // namespace

// The desktop's dock: GNOME Shell's favourites, whose tiles are desktop entries.
TEST(DockFavourites, BrokenFavouritesAreFoundAndCleanedThere)
{
    Fixture fx;
    FakeDesktop gnome(fx, "GNOME", FakeDesktop::gnome());
    Tools::clearRecordedRequests();
    const QString own = fx.inHome(".local/share/applications");
    const QString system = fx.inRoot("/usr/share/applications");
    Fixture::write(fx.inRoot("/usr/bin/editor"), "#!/bin/sh\n");
    QFile::setPermissions(fx.inRoot("/usr/bin/editor"), QFile::ReadOwner | QFile::ExeOwner);
    // A bare program name has to be looked up in the search path, whereas the next entry gives a
    // quoted absolute path with an argument.
    entryFile(system, "editor.desktop", "Exec=editor %F\n");
    entryFile(system, "abs.desktop", "Exec=\"/usr/bin/editor\" --new\n");
    entryFile(system, "noexec.desktop", "Exec=/usr/bin/gone-program\n");
    // Exec would work here, but a TryExec program that is missing makes the entry count as not
    // installed.
    entryFile(system, "tryexec.desktop", "TryExec=gone-tool\nExec=editor\n");
    entryFile(system, "hidden.desktop", "Hidden=true\nExec=editor\n");
    entryFile(own, "mine.desktop", "Exec=/opt/mine/run\n"); // the user's own, for a program elsewhere
    // The launcher's stub whose bundle the user deleted.
    const QString stub = fx.inHome("Applications/Launch.app");
    const QString stubEntry =
        entryFile(own, "stub.desktop", "Exec=\"" + stub.toUtf8() + "/Contents/MacOS/launchpad\"\n");
    ASSERT_TRUE(GioSettings::set("org.gnome.shell", "favorite-apps",
                                 QStringList{"editor.desktop", "gone.desktop", "abs.desktop", "noexec.desktop",
                                             "tryexec.desktop", "hidden.desktop", "mine.desktop", "stub.desktop"}));

    // The order is that of the favourites list. Neighbouring literals join into one string, so the
    // first is "favorite-appsgone.desktop=gone". gone.desktop has no entry file at all, and its
    // name comes from the id.
    EXPECT_EQ(ids(DockCleaner::broken()),
              (QStringList{
                  "favorite-apps"
                  "gone.desktop=gone",
                  "favorite-apps"
                  "noexec.desktop=noexec",
                  "favorite-apps"
                  "tryexec.desktop=tryexec",
                  "favorite-apps"
                  "hidden.desktop=hidden",
                  "favorite-apps"
                  "mine.desktop=mine",
                  "favorite-apps"
                  "stub.desktop=stub",
              }));

    DockBannerModel banner;
    banner.refresh();
    EXPECT_EQ(banner.headline(), "程序坞里有 6 个失效图标");
    banner.removeBroken();
    EXPECT_EQ(banner.done(), QString("已从程序坞移除 6 个失效图标"));
    // The working entries remain in their former order.
    EXPECT_EQ(dockFavourites(), (QStringList{"editor.desktop", "abs.desktop"}));
    // The stub's entry starts nothing any more and goes; every other entry stays.
    EXPECT_FALSE(QFile::exists(stubEntry));
    // Losing its place in the favourites does not cost an entry its file: the missing program lies
    // outside an application bundle, so there is no stub to clear away.
    EXPECT_TRUE(QFile::exists(own + "/mine.desktop"));
    EXPECT_TRUE(QFile::exists(system + "/noexec.desktop"));
}

TEST(DockFavourites, RemovingABundleTakesItsFavouriteAndItsOwnEntry)
{
    Fixture fx;
    FakeDesktop gnome(fx, "GNOME", FakeDesktop::gnome());
    const QString own = fx.inHome(".local/share/applications");
    const QString stub = fx.inHome("Applications/Launch.app");
    // The bundle exists and its program can be executed, so its favourite is not broken. It is
    // removed below because its path is given.
    Fixture::write(stub + "/Contents/MacOS/launchpad", "#!/bin/sh\n");
    QFile::setPermissions(stub + "/Contents/MacOS/launchpad", QFile::ReadOwner | QFile::ExeOwner);
    const QString stubEntry =
        entryFile(own, "stub.desktop", "Exec=\"" + stub.toUtf8() + "/Contents/MacOS/launchpad\" --launchpad\n");
    const QString other = entryFile(own, "other.desktop", "Exec=/usr/bin/other\n");
    ASSERT_TRUE(GioSettings::set("org.gnome.shell", "favorite-apps", QStringList{"stub.desktop", "other.desktop"}));
    // /usr/bin/other was not created in this fixture, which makes the second favourite the broken
    // one.
    EXPECT_EQ(ids(DockCleaner::broken()), QStringList{"favorite-appsother.desktop=other"});

    // No favourite starts a program inside this bundle. The similar name other.desktop must not be
    // enough for a match.
    EXPECT_EQ(DockCleaner::remove({fx.inHome("Applications/Other.app")}), 0);
    // The favourite is tied to the bundle through its Exec line, in spite of the quotes and the
    // argument after the program. Only one goes: other.desktop is broken but was not asked for.
    EXPECT_EQ(DockCleaner::remove({stub}), 1);
    EXPECT_EQ(dockFavourites(), QStringList{"other.desktop"});
    EXPECT_FALSE(QFile::exists(stubEntry));
    EXPECT_TRUE(QFile::exists(other));
}
