/*
 * Checks the serial queues: one that runs work in order on a thread of its own, and a manual one
 * that runs it when stepped or at once. The results need no lock because they are read only after
 * drain, the destructor or a step has finished the work.
 */
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace ostrel;

TEST(ThreadSerialQueue, RunsWorkInOrderOffTheCallingThread)
{
    std::vector<int> order;
    std::thread::id worker;
    {
        ThreadSerialQueue queue("com.cantorel.test");
        for (int i = 0; i < 100; ++i)
            queue.async([&, i] {
                order.push_back(i);
                worker = std::this_thread::get_id();
            });
        // Returns once the queued work has run, which makes it sound to read the unguarded vector
        // on this thread.
        queue.drain();
        EXPECT_EQ(order.size(), 100u);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(order[size_t(i)], i);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(ThreadSerialQueue, DestructorFinishesQueuedWork)
{
    std::atomic<int> done{0};
    {
        ThreadSerialQueue queue("com.cantorel.test");
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 50);
}

TEST(ManualSerialQueue, SteppedModeHoldsWorkUntilStepped)
{
    ManualSerialQueue queue("com.cantorel.test");
    std::vector<int> ran;
    queue.async([&] { ran.push_back(1); });
    queue.async([&] {
        ran.push_back(2);
        queue.async([&] { ran.push_back(3); });
    });
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(queue.runNext());
    EXPECT_EQ(ran, std::vector<int>{1});
    // Two, not one: item 2 queues item 3 while running, and runAll goes on until nothing is left.
    EXPECT_EQ(queue.runAll(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue.runNext());

    ManualSerialQueue inlined("com.cantorel.inline", ManualSerialQueue::Mode::inlined);
    inlined.async([&] { ran.push_back(4); });
    EXPECT_EQ(ran.back(), 4);
}
