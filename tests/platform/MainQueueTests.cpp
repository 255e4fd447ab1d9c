/*
 * Drives a main queue whose clock moves only when a test advances it, so timers can be checked
 * exactly and without waiting. Work enters through async, asyncAfter or scheduleRepeating and runs
 * inside advance or runUntilIdle, with now() standing at the deadline of the item that is running.
 * The callbacks note labels or times in locals captured by reference, which the test compares
 * afterwards.
 */
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel;

TEST(ManualMainQueue, RunsWorkInDeadlineOrderWithFifoTies)
{
    ManualMainQueue queue;
    std::vector<std::string> ran;
    queue.asyncAfter(2.0, [&] { ran.push_back("late"); });
    queue.asyncAfter(1.0, [&] { ran.push_back("first at 1"); });
    queue.async([&] { ran.push_back("now"); });
    queue.asyncAfter(1.0, [&] { ran.push_back("second at 1"); });

    // advance returns the number of items it ran: those due at 0, 1 and 1, but not the one at 2.
    // The clock ends at the time asked for, 1.5, and not at the last deadline.
    EXPECT_EQ(queue.advance(1.5), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "first at 1", "second at 1"}));
    EXPECT_DOUBLE_EQ(queue.now(), 1.5);
    // 1.5 + 0.5 lands exactly on 2.0, and work due at the very end of the span still runs.
    queue.advance(0.5);
    EXPECT_EQ(ran.back(), "late");
}

// Many timers on a few deadlines, scheduled out of order: every deadline's work keeps the order it
// was scheduled in, however the queue keeps them.
TEST(ManualMainQueue, KeepsSchedulingOrderAmongManyEqualDeadlines)
{
    ManualMainQueue queue;
    std::vector<std::pair<double, int>> ran;
    for (int i = 0; i < 500; ++i) {
        // The deadlines go 0, 2, 4, 1, 3 and repeat, so each of the five gets 100 items, scheduled
        // in turn with the others.
        const double deadline = double((i * 7) % 5);
        queue.asyncAfter(deadline, [&ran, &queue, i] { ran.emplace_back(queue.now(), i); });
    }
    EXPECT_EQ(queue.nextDeadline(), 0.0);
    EXPECT_EQ(queue.advance(10.0), 500u);
    ASSERT_EQ(ran.size(), 500u);
    for (size_t k = 1; k < ran.size(); ++k) {
        EXPECT_LE(ran[k - 1].first, ran[k].first);
        if (ran[k - 1].first == ran[k].first) {
            EXPECT_LT(ran[k - 1].second, ran[k].second) << "at " << ran[k].first;
        }
    }
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_FALSE(queue.nextDeadline());
}

TEST(ManualMainQueue, WorkScheduledWhileAdvancingRunsAtItsOwnDeadline)
{
    ManualMainQueue queue;
    std::vector<std::pair<std::string, double>> ran;
    queue.asyncAfter(1.0, [&] {
        ran.emplace_back("outer", queue.now());
        // The delay counts from the running item's time, 1.0 + 0.5 = 1.5, not from the 10.0 that
        // advance is heading for. The item at 1.2 therefore comes first.
        queue.asyncAfter(0.5, [&] { ran.emplace_back("inner", queue.now()); });
        queue.async([&] { ran.emplace_back("immediate", queue.now()); });
    });
    queue.asyncAfter(1.2, [&] { ran.emplace_back("between", queue.now()); });

    queue.advance(10.0);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0], (std::pair<std::string, double>{"outer", 1.0}));
    EXPECT_EQ(ran[1], (std::pair<std::string, double>{"immediate", 1.0}));
    EXPECT_EQ(ran[2], (std::pair<std::string, double>{"between", 1.2}));
    EXPECT_EQ(ran[3], (std::pair<std::string, double>{"inner", 1.5}));
    EXPECT_DOUBLE_EQ(queue.now(), 10.0);
}

TEST(ManualMainQueue, CancelledWorkNeverRuns)
{
    ManualMainQueue queue;
    int runs = 0;
    WorkItem item = queue.asyncAfter(1.0, [&] { ++runs; });
    // The cancellation happens at 0.5, within the same advance that would reach 1.0, so it must
    // take effect after advancing has begun.
    queue.asyncAfter(0.5, [&] { item.cancel(); });
    queue.advance(2.0);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(item.isCancelled());
}

TEST(ManualMainQueue, StaleTokenWorkDoesNothing)
{
    // The shape every time-out in the system takes: a newer request replaces the token, and the
    // older request's timer finds it changed.
    ManualMainQueue queue;
    int token = 0;
    std::vector<int> timedOut;
    auto startRequest = [&] {
        const int mine = ++token;
        // mine is captured by value and token by reference, so the timer compares its own number
        // with the newest one.
        queue.asyncAfter(3.0, [&, mine] {
            if (mine == token)
                timedOut.push_back(mine);
        });
    };
    startRequest();
    queue.advance(1.0);
    startRequest();
    // The timers fall due at 3.0 and 4.0. The first holds 1 and finds token at 2, so it does
    // nothing; the second holds 2 and reports.
    queue.advance(10.0);
    EXPECT_EQ(timedOut, std::vector<int>{2});
}

TEST(ManualMainQueue, NegativeAndNonFiniteDelaysRunNow)
{
    // Starting at 5.0 makes a clock that ran backwards visible: a delay of -3 taken literally
    // would record 2.0.
    ManualMainQueue queue(5.0);
    std::vector<double> times;
    queue.asyncAfter(-3.0, [&] { times.push_back(queue.now()); });
    // NaN compares false with every number, so a deadline made from it would have no place in the
    // order.
    queue.asyncAfter(std::numeric_limits<double>::quiet_NaN(), [&] { times.push_back(queue.now()); });
    queue.runUntilIdle();
    EXPECT_EQ(times, (std::vector<double>{5.0, 5.0}));
}

TEST(StrictTimer, TicksOnAFixedScheduleUntilCancelled)
{
    ManualMainQueue queue;
    std::vector<double> ticks;
    StrictTimer timer = queue.scheduleRepeating(0.25, [&] { ticks.push_back(queue.now()); });
    queue.advance(1.0);
    // The first tick comes after one full interval, not at once. Multiples of 0.25 are exact in
    // binary, so the times can be compared for equality.
    EXPECT_EQ(ticks, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    timer.cancel();
    queue.advance(1.0);
    EXPECT_EQ(ticks.size(), 4u);
    EXPECT_FALSE(timer.isRunning());
}

TEST(StrictTimer, StopsWhenDestroyedAndMayCancelItselfFromItsTick)
{
    ManualMainQueue queue;
    int ticks = 0;
    {
        StrictTimer timer = queue.scheduleRepeating(1.0, [&] { ++ticks; });
        queue.advance(2.0);
    }
    // The handle's scope has ended, which stops the timer: the ticks at 1 and 2 stay the only
    // ones.
    queue.advance(5.0);
    EXPECT_EQ(ticks, 2);

    // Declared before it is assigned so that the tick can capture it. The timer is then cancelled
    // while its own callback is still running.
    StrictTimer selfStopping;
    int count = 0;
    selfStopping = queue.scheduleRepeating(1.0, [&] {
        if (++count == 3)
            selfStopping.cancel();
    });
    queue.advance(10.0);
    EXPECT_EQ(count, 3);
}
