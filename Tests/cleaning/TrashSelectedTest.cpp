/*
 * Checks what moving ticked items to the Trash does: which paths go to Finder, which files leave
 * the disk, and what the model shows afterwards. Most tests build a Fixture, give a ScanModel
 * items whose files may or may not exist, tick some, start trashSelected and wait until working()
 * is false before they read failures, items and selection. Items with an adminReason go through a
 * Finder callback that a test can replace, either to choose the outcome or to hold the move open.
 * The TrashRun tests skip the model and check the batch and the outcome directly.
 */
#include "ByteCount.h"
#include "CleaningFixtures.h"
#include "DockCleaner.h"
#include "DuplicateScanner.h"
#include "FS.h"
#include "Localization.h"
#include "PreferenceDomain.h"
#include "ScanModel.h"
#include "Tools.h"
#include "TrashRun.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <semaphore>

using CleaningFixtures::candidate;

namespace {

// Stands in for Finder: records each batch, removes the paths it is told to, and
// gives the answer it is told to.
struct FakeFinder {
    // One entry per call, so a test can tell one request with two paths from two requests.
    QList<QStringList> batches;
    // Asked for each path on its own, so part of a batch can stay behind.
    std::function<bool(const QString&)> removes = [](const QString&) { return true; };
    // Empty means Finder reported no error, a text is the error. It is independent of removes, so
    // a path can stay although Finder says nothing.
    std::optional<QString> answer;
    TrashRun::FinderTrash function()
    {
        // The callback holds a pointer to this object, so the object has to live for as long as
        // the callback may be called.
        return [this](const QStringList& paths) {
            batches.append(paths);
            for (const QString& p : paths)
                if (removes(p))
                    removeTree(p);
            return answer;
        };
    }
};

// trashSelected returns while the work still runs, so results may be read only after this wait. A
// timeout ends this helper with a failure but does not stop the calling test.
void runTrash(ScanModel& model)
{
    model.trashSelected();
    ASSERT_TRUE(waitFor([&] { return !model.working(); }));
}

} // namespace

TEST(TrashRun, FinderBatchNamesExistingTargetsOnce)
{
    Fixture fx;
    const QString app = Fixture::mkdir(fx.inRoot("/Applications/Admin.app"));
    const QString lone = Fixture::mkdir(fx.inRoot("/Applications/Lone.localized/Lone.app"));
    Fixture::write(fx.inRoot("/Applications/Lone.localized/.localized"));
    const QString daemon = Fixture::write(fx.inRoot("/Library/LaunchDaemons/com.admin.plist"));
    const QString pref = Fixture::write(fx.inHome("Library/Preferences/com.admin.plist"));

    CleanItem admin = candidate(app);
    admin.adminReason = QString("系统位置");
    // Only daemon belongs in the batch: pref is in the home folder, where no administrator is
    // needed, and Gone.plist does not exist.
    admin.related = {pref, daemon, fx.inRoot("/Library/Gone.plist")};
    CleanItem second = candidate(lone);
    second.adminReason = QString("系统位置");
    second.related = {daemon}; // shared leftover: named once
    CleanItem vanished = candidate(fx.inRoot("/Applications/Vanished.app"));
    vanished.adminReason = QString("系统位置");
    const CleanItem ordinary = candidate(fx.inHome("Library/Caches/A"));

    // Targets follow the order of the items, each application before its leftovers. admin gives
    // app and daemon; second gives its folder Lone.localized, which holds nothing but Lone.app and
    // the .localized marker, and its daemon is already named. ordinary has no adminReason and
    // vanished is not on disk.
    EXPECT_EQ(TrashRun::finderBatch({admin, ordinary, vanished, second}),
              (QStringList{app, daemon, fx.inRoot("/Applications/Lone.localized")}));
    EXPECT_TRUE(TrashRun::finderBatch({ordinary, vanished}).isEmpty());
}

TEST(TrashSelected, AdministratorAndOrdinaryItemsWithFinderOutcomes)
{
    // What really leaves the disk, whatever Finder answers: both paths, neither, or the
    // application without its daemon.
    enum Removes { All, Nothing, OnlyApp };
    const struct {
        const char* name;
        Removes removes;
        std::optional<QString> answer;
        QStringList adminLines; // after "<path>："
        // The cache is moved in every case, so 1 means the cache alone and 2 the cache and the
        // application. Gone never counts.
        int removed;
        bool dock;
    } cases[] = {
        {"Finder succeeds", All, std::nullopt, {}, 2, true},
        {"password cancelled",
         Nothing,
         QString("已取消输入管理员密码，应用未卸载"),
         {"app：已取消输入管理员密码，应用未卸载"},
         1,
         false},
        {"leftover stays, Finder failed",
         OnlyApp,
         QString("访达出错"),
         {"daemon：系统级残留未能移除（访达出错）"},
         2,
         true},
        {"leftover stays, Finder silent", OnlyApp, std::nullopt, {"daemon：系统级残留未能移除"}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        // Recorded requests outlive the fixture, so those of the previous case would otherwise be
        // counted in this one.
        Tools::clearRecordedRequests();
        // Cutting the last three parts, Contents/MacOS/Admin, leaves the path of Admin.app itself.
        const QString app =
            Fixture::writeSized(fx.inRoot("/Applications/Admin.app/Contents/MacOS/Admin"), 8192).section('/', 0, -4);
        const QString daemon = Fixture::writeSized(fx.inRoot("/Library/LaunchDaemons/com.admin.plist"), 4096);
        const QString pref = Fixture::writeSized(fx.inHome("Library/Preferences/com.admin.plist"), 4096);
        const QString cacheA = Fixture::writeSized(fx.inHome("Library/Caches/A/blob"), 4096).section('/', 0, -2);
        const QString gone = fx.inHome("Library/Caches/Gone");
        CleaningFixtures::writeDock(fx,
                                    {{"persistent-apps",
                                      QVariantList{CleaningFixtures::pathTile("/Applications/Admin.app", "Admin"),
                                                   CleaningFixtures::pathTile("/Applications/Other.app")}}});

        // 16384 is the application with its leftovers: 8192 + 4096 for daemon + 4096 for pref.
        CleanItem admin = candidate(app, 16384);
        admin.adminReason = QString("位于系统的应用程序文件夹");
        admin.related = {pref, daemon};
        ScanModel model(false);
        FakeFinder finder;
        finder.answer = c.answer;
        finder.removes = [&](const QString& p) { return c.removes == All || (c.removes == OnlyApp && p == app); };
        model.setFinderTrash(finder.function());
        model.setItems({admin, candidate(cacheA, 4096), candidate(gone, 100)});
        model.selectAll();
        runTrash(model);

        // The application and its system leftover share one request. Checking the size first keeps
        // first() from reading an empty list.
        ASSERT_EQ(finder.batches.size(), 1);
        EXPECT_EQ(finder.batches.first(), (QStringList{app, daemon}));

        QStringList expectedFailures;
        // The table is written before the fixture exists, so its short names are replaced here by
        // the full paths of this case.
        for (QString line : c.adminLines)
            expectedFailures << line.replace("app：", app + "：").replace("daemon：", daemon + "：");
        expectedFailures << "~/Library/Caches/Gone：文件不存在";
        EXPECT_EQ(model.failures(), expectedFailures);

        // With everything moved this is 16384 + 4096 = 20480. A daemon that stayed is taken off
        // again, measured where it still stands, and when the application stays only the 4096 of
        // the cache remain.
        const qint64 freed = (c.removed == 2 ? 16384 - (c.removes == OnlyApp ? FS::size(daemon) : 0) : 0) + 4096;
        EXPECT_EQ(model.message(),
                  L("已将 {0} 项（{1}）移到废纸篓，清空废纸篓后才会释放空间", c.removed, ByteCount::file(freed)));
        EXPECT_FALSE(FS::exists(cacheA));
        EXPECT_EQ(FS::exists(pref), c.removed == 1); // the leftover in the home folder went with its app

        QStringList left;
        for (const CleanItem& i : model.items())
            left << i.url;
        // A leftover that could not be moved does not keep its application in the list; only items
        // that are themselves still there, or were never found, stay.
        EXPECT_EQ(left, c.removed == 2 ? (QStringList{gone}) : (QStringList{app, gone}));
        EXPECT_EQ(model.selected(), QSet<QString>(left.begin(), left.end()));

        const QStringList requests = Tools::recordedRequests();
        // The Dock is restarted only if the application really went, so a cancelled password
        // leaves both tiles and sends no request.
        EXPECT_EQ(requests, c.dock ? QStringList{"killall Dock"} : QStringList{});
        // Only the removed application's tile leaves the Dock.
        const QVariantList tiles =
            PreferenceDomain::named("com.apple.dock").array("persistent-apps").value_or(QVariantList());
        EXPECT_EQ(tiles.size(), c.dock ? 1 : 2);
    }
}

TEST(TrashSelected, GroupProtectionDropsGroupsUnderTwoItems)
{
    Fixture fx;
    QList<CleanItem> items;
    for (const QString name : {"p1", "p2", "t1", "t2", "t3"}) {
        // p2 is gone already, so its move fails and it stays selected.
        const QString path = fx.inHome("Pictures/" + name);
        // The first letter of the name is the group, so p has two members and t has three. p2 gets
        // a path but no file.
        items << candidate(name == "p2" ? path : Fixture::write(path, "x"), 1, name.left(1), true);
    }
    ScanModel model(true);
    model.setFinderTrash(FakeFinder().function());
    model.setItems(items);
    // Ticks p1, p2 and t1: the whole of group p, but one of three in group t.
    model.setSelected({items[0].url, items[1].url, items[2].url});
    model.trashSelected();
    ASSERT_TRUE(waitFor([&] { return !model.working(); }));

    // p2 lost its partner and leaves the list and the selection; the group of three
    // that lost one keeps its two rows and their files.
    QStringList left;
    for (const CleanItem& i : model.items())
        left << i.url.section('/', -1);
    EXPECT_EQ(left, (QStringList{"t2", "t3"}));
    EXPECT_TRUE(model.selected().isEmpty());
    // The failure is still reported although the row it belongs to has left the list.
    EXPECT_EQ(model.failures(), QStringList{"~/Pictures/p2：文件不存在"});
    EXPECT_FALSE(FS::exists(items[0].url));
    EXPECT_TRUE(FS::exists(items[3].url));
}

// After a run the groups that remain get new titles: the name comes from the oldest copy left, and
// the count and the size that can be freed from how many are left.
TEST(TrashSelected, DuplicateGroupsLeftAreTitledAfterTheCopiesLeft)
{
    struct Case {
        const char* name;
        QStringList trashed;
        QStringList titles; // the groups left, in order
        QStringList kept;   // the members left that are not preselected
    };
    // What can be freed is the size of all copies but one. Three copies of 3000 give 6000 at first
    // and 3000 once one is gone; two copies of 2000 give 2000.
    const QString three = ByteCount::file(3000);
    const QString two = ByteCount::file(2000);
    // The number is kept, not counted anew: when the first group disappears in "all but one", this
    // one is still #2.
    const QString second = "#2  one · 2 份 · 可释放 " + two;
    const QList<Case> cases = {
        {"one copy of three", {"late"}, {"#1  early · 2 份 · 可释放 " + three, second}, {"early", "one"}},
        {"the kept copy", {"early"}, {"#1  mid · 2 份 · 可释放 " + three, second}, {"mid", "one"}},
        {"all but one", {"early", "late"}, {second}, {"one"}},
        {"one of each group", {"mid", "other"}, {"#1  early · 2 份 · 可释放 " + three}, {"early"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        const QString r = fx.inHome("Documents");
        // Each file is dated a day after the one before it in the list, so early is the oldest of
        // its group, then mid, then late, and one is older than other.
        const QDateTime t0(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        QHash<QString, QDateTime> dates;
        // Files in the same folder get the same size and the same letter, which makes them copies
        // of each other and of nothing in the other folder.
        const QList<std::pair<QString, char>> files = {
            {"three/early", 'a'}, {"three/mid", 'a'}, {"three/late", 'a'}, {"two/one", 'b'}, {"two/other", 'b'}};
        for (int i = 0; i < files.size(); ++i) {
            const QString& name = files[i].first;
            dates.insert(Fixture::writeSized(r + '/' + name, name.startsWith("three") ? 3000 : 2000, files[i].second),
                         t0.addDays(i));
        }
        // Dates come from the table and not from the disk, so which copy is the oldest does not
        // depend on how fast the files were written.
        const QList<CleanItem> found =
            DuplicateScanner::scan({r}, 1, {}, [&](const QString& path) { return std::optional(dates.value(path)); });
        ASSERT_EQ(found.size(), 5);
        ASSERT_EQ(*found[0].group, "#1  early · 3 份 · 可释放 " + ByteCount::file(6000));

        ScanModel model(true);
        model.setRetitle(&DuplicateScanner::retitle);
        model.setFinderTrash(FakeFinder().function());
        model.setItems(found);
        QSet<QString> selection;
        // "one" and "other" are in two/, the rest in three/, and the first letter tells them
        // apart.
        for (const QString& name : c.trashed)
            selection << r + (name.startsWith('o') ? "/two/" : "/three/") + name;
        model.setSelected(selection);
        runTrash(model);
        // The expected titles hold only if the chosen copies really went, so a failed move ends
        // the test here.
        ASSERT_EQ(model.failures(), QStringList());

        QStringList titles;
        for (const CleanGroup& group : model.groups())
            titles << group.name;
        EXPECT_EQ(titles, c.titles);
        QStringList kept;
        for (const CleanItem& item : model.items()) {
            // The mark in the detail and the preselected flag have to change together. When early
            // goes, mid gets the mark and loses its preselection, or a later run could take the
            // last copy.
            EXPECT_EQ(item.detail.startsWith("【保留·最早】"), !item.preselected) << qPrintable(item.url);
            if (!item.preselected)
                kept << item.title;
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(model.selected().isEmpty());
    }
}

TEST(TrashSelected, NothingMovedMeansNoMessage)
{
    Fixture fx;
    ScanModel model(false);
    // Neither file exists yet, so both moves fail.
    model.setItems({candidate(fx.inHome("a"), 5), candidate(fx.inHome("b"), 5)});
    model.selectAll();
    runTrash(model);
    EXPECT_FALSE(model.message().has_value());
    EXPECT_EQ(model.failures(), (QStringList{"~/a：文件不存在", "~/b：文件不存在"}));
    EXPECT_EQ(model.items().size(), 2);

    // A new run replaces the failures of the last one.
    Fixture::write(fx.inHome("a"), "x");
    Fixture::write(fx.inHome("b"), "x");
    // No new selection is needed: rows that failed stay ticked, so this run takes up the same two
    // items.
    runTrash(model);
    EXPECT_TRUE(model.failures().isEmpty());
    EXPECT_TRUE(model.message().has_value());
}

TEST(TrashSelected, OnlyBlockedOrNothingSelectedChangesNothing)
{
    Fixture fx;
    CleanItem blocked = candidate(Fixture::write(fx.inHome("running"), "x"));
    blocked.blocked = QString("正在运行");
    ScanModel model(false);
    model.setItems({blocked});
    QSignalSpy working(&model, &ScanModel::workingChanged);
    // Nothing is ticked yet, so this call must return without starting a run.
    model.trashSelected();
    // The second path matches no row, and the only real row is blocked, so again nothing is left
    // to move.
    model.setSelected({blocked.url, "/not/an/item"});
    model.trashSelected();
    // Delivers signals that may still be queued, so that the count of zero means no run began.
    QCoreApplication::processEvents();
    EXPECT_EQ(working.count(), 0);
    EXPECT_TRUE(FS::exists(blocked.url));
}

TEST(TrashSelected, SecondCallWhileWorkingIsIgnored)
{
    Fixture fx;
    const QString app = Fixture::mkdir(fx.inRoot("/Applications/Slow.app"));
    CleanItem admin = candidate(app, 10);
    admin.adminReason = QString("系统位置");
    // Holds the first run inside the callback, so the second call is certain to arrive while the
    // model works. Being declared before the model, it also outlives it.
    std::binary_semaphore release(0);
    std::atomic<int> calls{0};
    ScanModel model(false);
    model.setFinderTrash([&](const QStringList& paths) {
        ++calls;
        release.acquire();
        for (const QString& p : paths)
            removeTree(p);
        return std::optional<QString>();
    });
    model.setItems({admin});
    model.selectAll();
    model.trashSelected();
    EXPECT_TRUE(model.working());
    model.trashSelected();
    // A second batch would be counted before it waits for a permit, so calls would show it
    // although only one permit is given.
    release.release();
    ASSERT_TRUE(waitFor([&] { return !model.working(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(model.failures().isEmpty());
    EXPECT_TRUE(model.items().isEmpty());
}

TEST(TrashRun, UnmovableItemsAndLeftoversAsAnOrdinaryUser)
{
    Fixture fx;
    // The user's own cache with a leftover in a folder the user may not change, and
    // an item in such a folder.
    const QString locked = Fixture::mkdir(fx.inHome("locked"));
    const QString leftover = Fixture::writeSized(locked + "/leftover", 8192);
    const QString stuck = Fixture::writeSized(locked + "/stuck", 4096);
    const QString own = Fixture::writeSized(fx.inHome("own/cache"), 4096);
    Fixture::mkdir(fx.inHome(".local/share/Trash"));
    // The run below uses an account that does not own these folders. It needs read and execute
    // rights to reach the home folder, but no right to write here.
    for (const QString& d : {fx.base(), fx.base() + "/home"})
        QFile::setPermissions(
            d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    for (const QString& d : {fx.home(), fx.inHome("own"), fx.inHome(".local"), fx.inHome(".local/share"),
                             fx.inHome(".local/share/Trash"), own})
        QFile::setPermissions(d, QFileDevice::Permissions(0x7777));
    // Without write permission on the folder the other account can see the files in it but cannot
    // move them out, whatever the rights of the files.
    QFile::setPermissions(locked,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    CleanItem withLeftover = candidate(own, 4096 + 8192);
    withLeftover.related = {leftover};
    const CleanItem unmovable = candidate(stuck, 4096);
    const qint64 leftoverSize = FS::size(leftover);
    // The result comes back as a number that names the failed check: 1 the removed set, 2 the
    // failures, 3 the freed size. A negative value means the rights could not be dropped.
    const int code = runAsNobody([&] {
        const TrashRun::Outcome out = TrashRun::perform({withLeftover, unmovable}, FakeFinder().function(), false);
        // An item counts as removed once its own path is gone, even if a leftover stayed.
        if (out.removed != QSet<QString>{own})
            return 1;
        if (out.failures.size() != 2 || !out.failures[0].startsWith("~/locked/leftover：")
            || !out.failures[1].startsWith("~/locked/stuck：") || !out.failures[1].contains("管理员"))
            return 2;
        // The leftover stayed, so its measured size is taken off the 12288 the item claimed.
        if (out.freed != 4096 + 8192 - leftoverSize)
            return 3;
        return 0;
    });
    if (code < 0)
        GTEST_SKIP() << "cannot drop rights here";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(FS::exists(leftover));
    EXPECT_FALSE(FS::exists(own));
}

TEST(TrashSelected, ItemsTickedWhileTheMoveRunsStayTickedAndTheTotalsFollow)
{
    Fixture fx;
    CleanItem admin = candidate(Fixture::mkdir(fx.inRoot("/Applications/Slow.app")), 10);
    admin.adminReason = QString("系统位置");
    const QString other = Fixture::write(fx.inHome("other"), "x");
    const QString third = Fixture::write(fx.inHome("third"), "x");
    // Keeps the move of Slow.app open until the selection has been changed.
    std::binary_semaphore release(0);
    ScanModel model(false);
    model.setFinderTrash([&](const QStringList& paths) {
        release.acquire();
        for (const QString& p : paths)
            removeTree(p);
        return std::optional<QString>();
    });
    model.setItems({admin, candidate(other, 5), candidate(third, 7)});
    model.setSelected({admin.url});
    model.trashSelected();
    // Row 1 is still other, since the application leaves the list only when the run ends.
    model.setItemSelected(1, true);
    release.release();
    ASSERT_TRUE(waitFor([&] { return !model.working(); }));

    QStringList left;
    for (const CleanItem& i : model.items())
        left << i.url;
    EXPECT_EQ(left, (QStringList{other, third}));
    // The run works on what was ticked when it began, so other is neither moved nor unticked.
    EXPECT_EQ(model.selected(), QSet<QString>{other});
    EXPECT_EQ(model.selectedSize(), 5);
    // The 10 of the moved application is gone from the total, which leaves 5 + 7.
    EXPECT_EQ(model.totalSize(), 12);
}
