#include "Pools.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

// Work that hands work on from pool to pool is all done when the drain returns, and
// the pools' threads have ended: none is left to run while the process exits.
TEST(Pools, DrainWaitsForWorkThatStartsMoreWorkAndEndsTheThreads)
{
    ASSERT_TRUE(Pools::drain());
    const int before = Pools::threadCount();
    QThreadPool& first = Pools::make(2);
    QThreadPool& second = Pools::make(2);
    std::atomic<int> done{0};
    QSemaphore go;
    for (int i = 0; i < 4; ++i) {
        first.start([&] {
            go.acquire();
            second.start([&] {
                QThreadPool::globalInstance()->start([&] { ++done; });
                ++done;
            });
            ++done;
        });
    }
    go.release(4);
    ASSERT_TRUE(Pools::drain());
    EXPECT_EQ(done.load(), 12);
    EXPECT_EQ(Pools::threadCount(), before);
}

TEST(Pools, ABoundedDrainReportsWorkStillRunning)
{
    QThreadPool& pool = Pools::make(1);
    QSemaphore release;
    pool.start([&] { release.acquire(); });
    EXPECT_FALSE(Pools::drain(20));
    release.release();
    EXPECT_TRUE(Pools::drain());
}
