#include "ScanModel.h"
#include "CleaningFixtures.h"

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
        QObject::connect(&model, &ScanModel::progressChanged, [&] { shown << model.progress(); });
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
