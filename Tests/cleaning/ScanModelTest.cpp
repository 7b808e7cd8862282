#include "ScanModel.h"
#include "CleaningFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>

using CleaningFixtures::candidate;
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand; read from the scanner's thread.
struct ManualClock {
    std::atomic<long long> micros{1'000'000'000};
    ScanModel::Clock clock()
    {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::microseconds(micros.load())); };
    }
};

} // namespace

TEST(ScanModel, ThrottleShowsFirstTextAndDropsThoseWithinATenthOfASecond)
{
    ManualClock clock;
    // Each report advances the clock by the given microseconds before it is made.
    const struct {
        const char* name;
        std::vector<long long> steps;
        QStringList shown;
    } cases[] = {
        {"a hundred reports within 50 ms", std::vector<long long>(100, 500), {"t0"}},
        {"exactly 0.1 s is not enough", {0, 100'000, 1}, {"t0", "t2"}},
        {"two far apart", {0, 250'000}, {"t0", "t1"}},
    };
    for (const auto& c : cases) {
        ScanModel model(false);
        model.setClock(clock.clock());
        QStringList shown;
        QObject listening; // ends the connection before `shown` goes
        QObject::connect(&model, &ScanModel::progressChanged, &listening, [&] { shown << model.progress(); });
        model.setScanner([&](const ScanModel::Reporter& report) {
            for (size_t i = 0; i < c.steps.size(); ++i) {
                clock.micros += c.steps[i];
                report(QString("t%1").arg(i));
            }
            return QList<CleanItem>{};
        });
        model.scan();
        ASSERT_TRUE(waitFor([&] { return model.scanned(); })) << c.name;
        QStringList expected{"正在扫描…"};
        expected += c.shown;
        expected << "";
        EXPECT_EQ(shown, expected) << c.name;
    }
}

TEST(ScanModel, ScanPublishesResultAndFirstSelection)
{
    ScanModel model(false, [](const ScanModel::Reporter&) {
        CleanItem blocked = candidate("/x/blocked", 5);
        blocked.blocked = QString("正在运行");
        return QList<CleanItem>{candidate("/x/a", 10), blocked, candidate("/x/b", 7, {}, false)};
    });
    model.setSelected({"/x/stale"});
    EXPECT_FALSE(model.scanned());
    model.scan();
    EXPECT_TRUE(model.scanning());
    EXPECT_EQ(model.progress(), "正在扫描…");
    EXPECT_EQ(model.selected(), QSet<QString>{"/x/stale"}); // kept until the result arrives
    ASSERT_TRUE(waitFor([&] { return model.scanned(); }));
    EXPECT_FALSE(model.scanning());
    EXPECT_EQ(model.progress(), "");
    EXPECT_EQ(model.items().size(), 3);
    EXPECT_EQ(model.selected(), QSet<QString>{"/x/a"});
    EXPECT_EQ(model.totalSize(), 22);
    EXPECT_EQ(model.selectedSize(), 10);

    // An empty result clears the list and keeps scanned.
    model.setScanner([](const ScanModel::Reporter&) { return QList<CleanItem>{}; });
    model.scan();
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_TRUE(model.selected().isEmpty());
    EXPECT_TRUE(model.scanned());
}

TEST(ScanModel, SecondPressDuringAScanDoesNothingAndNewScannerWaitsForTheNextScan)
{
    std::binary_semaphore release(0);
    std::atomic<int> firstRuns{0};
    std::atomic<int> secondRuns{0};
    ScanModel model(false, [&](const ScanModel::Reporter&) {
        ++firstRuns;
        release.acquire();
        return QList<CleanItem>{candidate("/first")};
    });
    model.scan();
    model.setScanner([&](const ScanModel::Reporter&) {
        ++secondRuns;
        return QList<CleanItem>{candidate("/second")};
    });
    model.scan();
    release.release();
    ASSERT_TRUE(waitFor([&] { return model.scanned(); }));
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(model.items().first().url, "/first");

    model.scan();
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(model.items().first().url, "/second");
}

TEST(ScanModel, SelectAllAndFullySelectedGroups)
{
    CleanItem blocked = candidate("/g1/blocked", 1, "G1");
    blocked.blocked = QString("x");
    const QList<CleanItem> items{
        candidate("/g1/keep", 1, "G1", false), candidate("/g1/copy", 1, "G1"), blocked,
        candidate("/g2/keep", 1, "G2", false), candidate("/g2/copy", 1, "G2"), candidate("/none", 1),
    };

    ScanModel plain(false);
    plain.setItems(items);
    plain.selectAll();
    EXPECT_EQ(plain.selected(), (QSet<QString>{"/g1/keep", "/g1/copy", "/g2/keep", "/g2/copy", "/none"}));
    EXPECT_EQ(plain.fullySelectedGroups(), 0);

    ScanModel copies(true);
    copies.setItems(items);
    copies.selectAll();
    EXPECT_EQ(copies.selected(), (QSet<QString>{"/g1/copy", "/g2/copy", "/none"}));
    EXPECT_EQ(copies.fullySelectedGroups(), 1); // the group-less item is its own group
    copies.setSelected({"/g2/keep", "/g2/copy", "/g1/copy"});
    EXPECT_EQ(copies.fullySelectedGroups(), 1);
    copies.setSelected({"/g2/keep", "/g2/copy", "/none", "/g1/copy", "/g1/keep"});
    EXPECT_EQ(copies.fullySelectedGroups(), 2); // G1's blocked member is never selected

    // Two items with one path are one item for the selection.
    ScanModel twins(false);
    twins.setItems({candidate("/same", 3), candidate("/same", 4)});
    twins.setSelected({"/same"});
    EXPECT_EQ(twins.selectedSize(), 7);
}

TEST(ScanModel, GroupButtonTouchesOnlyUnblockedMembers)
{
    CleanItem blockedCopy = candidate("/g2", 1, "G");
    blockedCopy.blocked = QString("正在运行");
    ScanModel model(false);
    model.setItems({candidate("/g1", 1, "G"), blockedCopy, candidate("/h1", 1, "H")});
    model.setSelected({"/h1"});

    model.toggleGroup(0);
    EXPECT_EQ(model.selected(), (QSet<QString>{"/g1", "/h1"}));
    EXPECT_TRUE(model.isGroupFullySelected(0));
    model.toggleGroup(0);
    EXPECT_EQ(model.selected(), QSet<QString>{"/h1"});

    // A group of blocked items only is never fully selected and its button adds nothing.
    CleanItem blocked = candidate("/b", 1, "B");
    blocked.blocked = QString("正在运行");
    model.setItems({blocked, blockedCopy, candidate("/h1", 1, "H")});
    EXPECT_FALSE(model.isGroupFullySelected(0));
    model.toggleGroup(0);
    EXPECT_EQ(model.selected(), QSet<QString>{"/h1"});
    // Nor does a single click select a blocked item.
    model.setItemSelected(0, true);
    EXPECT_EQ(model.selected(), QSet<QString>{"/h1"});
}

namespace {

// What a model that counts everything afresh says about the same list and selection.
struct Totals {
    qint64 selectedSize;
    int fullGroups;
    QList<bool> groupsFull;
    bool operator==(const Totals&) const = default;
};

Totals totalsOf(const ScanModel& model)
{
    Totals t{model.selectedSize(), model.fullySelectedGroups(), {}};
    for (int g = 0; g < model.groups().size(); ++g)
        t.groupsFull << model.isGroupFullySelected(g);
    return t;
}

Totals recounted(const ScanModel& model)
{
    ScanModel fresh(model.protectGroups());
    fresh.setItems(model.items());
    fresh.setSelected(model.selected());
    EXPECT_TRUE(waitFor([&] { return !fresh.countingSelection(); }));
    return totalsOf(fresh);
}

} // namespace

TEST(ScanModel, TotalsFollowEveryKindOfSelectionChange)
{
    CleanItem blocked = candidate("/a/blocked", 100, "A");
    blocked.blocked = QString("正在运行");
    const QList<CleanItem> withBlocked{candidate("/a/1", 1, "A"),        blocked,
                                       candidate("/a/2", 2, "A", false), candidate("/b/1", 10, "B"),
                                       candidate("/b/2", 20, "B"),       candidate("/c", 1000)};
    // Two items of one path are selected together, and both count.
    const QList<CleanItem> twins{candidate("/t", 3, "T"), candidate("/u", 5, "T"), candidate("/t", 4, "U")};

    for (bool protect : {false, true}) {
        for (const QList<CleanItem>& items : {withBlocked, twins}) {
            ScanModel model(protect);
            model.setItems(items);
            QSignalSpy changes(&model, &ScanModel::selectedChanged);
            const std::function<void()> steps[] = {
                [&] { model.setItemSelected(0, true); },
                [&] { model.setItemSelected(2, true); },
                [&] { model.toggleGroup(0); },
                [&] { model.toggleGroup(1); },
                [&] { model.setItemSelected(0, false); },
                [&] { model.selectAll(); },
                [&] { model.toggleGroup(int(model.groups().size()) - 1); },
                [&] {
                    model.setSelected({"/a/blocked", "/b/1", "/t"});
                },
                [&] { model.setItems(QList<CleanItem>(items.begin() + 1, items.end())); },
                [&] { model.setItemSelected(1, false); },
                [&] { model.setSelected({}); },
            };
            int step = 0;
            for (const auto& apply : steps) {
                apply();
                EXPECT_EQ(totalsOf(model), recounted(model)) << "protect " << protect << ", step " << step;
                ++step;
            }
            EXPECT_GT(changes.size(), 0);
        }
    }
}

// A list too long to select on the main thread: "select all" is built on a worker,
// a selection set whole is taken at once and its totals follow, and a change made
// while they are counted is counted too.
TEST(ScanModel, ALongListIsSelectedOnAWorker)
{
    QList<CleanItem> items;
    const int n = int(ScanModel::workerSelectionItems) + 2000;
    for (int i = 0; i < n; ++i)
        items.append(
            candidate(QString("/copies/%1/%2").arg(i / 2).arg(i % 2), 10 + i % 7, QString::number(i / 2), i % 2 == 1));
    ScanModel model(true);
    model.setItems(items);
    QSignalSpy totalsSignals(&model, &ScanModel::selectionTotalsChanged);

    model.selectAll();
    ASSERT_TRUE(waitFor([&] { return !model.countingSelection(); }));
    EXPECT_EQ(model.selected().size(), n / 2);
    EXPECT_EQ(totalsOf(model), recounted(model));
    EXPECT_EQ(totalsSignals.size(), 1);

    // Restoring a saved selection: the paths at once, the totals when counted.
    QSet<QString> saved;
    for (int i = 0; i < n; i += 3)
        saved.insert(items[i].url);
    model.setSelected(saved);
    EXPECT_EQ(model.selected(), saved);
    // A tick while they are counted is counted with them.
    model.setItemSelected(1, !saved.contains(items[1].url));
    ASSERT_TRUE(waitFor([&] { return !model.countingSelection(); }));
    EXPECT_EQ(model.selected().size(), saved.size() + 1);
    EXPECT_EQ(totalsOf(model), recounted(model));

    // A "select all" of a list replaced meanwhile is not taken over.
    model.setSelected({});
    model.selectAll();
    model.setItems(QList<CleanItem>(items.begin(), items.end() - 2));
    ASSERT_TRUE(waitFor([&] { return !model.countingSelection(); }));
    EXPECT_TRUE(model.selected().isEmpty());
}

TEST(ScanModel, AnUnchangedRescanPublishesNothingNewButASelectionMadeMeanwhileIsReplaced)
{
    const QList<CleanItem> items{candidate("/x/a", 10), candidate("/x/b", 7, {}, false)};
    ScanModel model(false, [&](const ScanModel::Reporter&) { return items; });
    model.scan();
    ASSERT_TRUE(waitFor([&] { return model.scanned(); }));
    QSignalSpy itemChanges(&model, &ScanModel::itemsChanged);
    QSignalSpy selectionChanges(&model, &ScanModel::selectedChanged);

    model.scan();
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
    EXPECT_EQ(itemChanges.size(), 0);
    EXPECT_EQ(selectionChanges.size(), 0);

    // The user ticks an item while the same list is found again: the scan's first
    // selection is what the list shows afterwards, as with any new result.
    std::binary_semaphore release(0);
    model.setScanner([&](const ScanModel::Reporter&) {
        release.acquire();
        return items;
    });
    model.scan();
    model.setItemSelected(1, true);
    EXPECT_EQ(model.selectedSize(), 17);
    selectionChanges.clear();
    release.release();
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
    EXPECT_EQ(itemChanges.size(), 0);
    EXPECT_EQ(selectionChanges.size(), 1);
    EXPECT_EQ(model.selected(), QSet<QString>{"/x/a"});
    EXPECT_EQ(model.selectedSize(), 10);
}
