#include "DeferredWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Writes overtaken before they start are dropped; the newest always lands, and
// flush() waits for it.
TEST(DeferredWriter, NewestWinsAndFlushWaits)
{
    std::mutex m;
    std::vector<int> ran;
    std::atomic<bool> release = false;
    DeferredWriter writer;
    writer.submit([&] {
        while (!release)
            std::this_thread::yield();
        std::lock_guard lock(m);
        ran.push_back(0);
    });
    // Whether or not the first write has started, these queue behind it: only the
    // newest of them runs.
    for (int i = 1; i <= 5; ++i) {
        writer.submit([&, i] {
            std::lock_guard lock(m);
            ran.push_back(i);
        });
    }
    release = true;
    writer.flush();
    std::lock_guard lock(m);
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), 5);
    EXPECT_LE(ran.size(), 2u);
}
