#include "SerialQueue.h"

#include <QMutex>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// Jobs run in the order they were posted and never two at once, also when they are
// posted faster than they run and the pool has threads to spare; jobs still waiting
// when the queue goes run all the same.
TEST(SerialQueue, RunsJobsOneAtATimeInOrderEvenAfterTheQueueIsGone)
{
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    std::vector<int> order;
    QMutex orderMutex;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    {
        SerialQueue queue(&pool);
        for (int i = 0; i < 200; ++i) {
            queue.post([&, i] {
                if (running.fetch_add(1) != 0)
                    ++overlaps;
                {
                    QMutexLocker lock(&orderMutex);
                    order.push_back(i);
                }
                running.fetch_sub(1);
            });
            // Now and then the drain catches up and a new one starts.
            if (i % 50 == 0)
                pool.waitForDone();
        }
    }
    pool.waitForDone();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(overlaps.load(), 0);
}
