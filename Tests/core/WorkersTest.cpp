#include "Workers.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

// Parallel work nested in parallel work shares the one budget: never more threads
// at once than the helpers plus the caller, every item done once, and the helpers
// free again the moment a team has ended.
TEST(Workers, NestedWorkNeverMultipliesThreads)
{
    const int capacity = Workers::capacity();
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> doneItems{0};
    const auto item = [&] {
        const int now = ++running;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {}
        QThread::usleep(200);
        --running;
        ++doneItems;
    };
    std::atomic<int> outer{0};
    Workers::run(capacity, [&] {
        while (outer++ < 16) {
            std::atomic<int> inner{0};
            Workers::run(capacity, [&] {
                while (inner++ < 8)
                    item();
            });
        }
    });
    EXPECT_EQ(doneItems.load(), 16 * 8);
    EXPECT_LE(most.load(), capacity + 1);

    for (int round = 0; round < 3; ++round) {
        Workers::Team team(capacity + 5, [] {});
        EXPECT_EQ(team.size(), capacity);
    }
}

// A single helper is granted only while the budget has one, and goes back to it
// when its task returns, so a walk that takes helpers as it grows leaves the budget
// whole.
TEST(Workers, OneHelperIsTakenOnlyWhenFreeAndGivenBack)
{
    const int capacity = Workers::capacity();
    if (capacity == 0)
        GTEST_SKIP() << "one processor: no helpers";
    {
        QSemaphore started;
        QSemaphore release;
        Workers::Team team(capacity, [&] {
            started.release();
            release.acquire();
        });
        started.acquire(capacity);
        EXPECT_FALSE(Workers::startOne([] {}));
        release.release(capacity);
    }
    QSemaphore ran;
    ASSERT_TRUE(Workers::startOne([&] { ran.release(); }));
    ran.acquire();
    // The helper is given back just after its task returns.
    while (Workers::Team(capacity, [] {}).size() != capacity)
        QThread::yieldCurrentThread();
}
