#include "toolkit/JuceMainQueue.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

TEST(JuceMainQueue, RunsDueWorkInDeadlineOrderAndEqualDeadlinesFirstInFirstOut)
{
    // A clock that stands still until the test moves it: every deadline below is exact, and the
    // delayed items all fall due in one step, so only the queue's own ordering decides.
    std::atomic<double> clock{0.0};
    std::atomic<int> clockReads{0};
    JuceMainQueue queue([&clock, &clockReads] {
        ++clockReads;
        return clock.load();
    });
    std::vector<std::string> ran;
    queue.asyncAfter(0.3, [&] { ran.push_back("0.3"); });
    queue.asyncAfter(0.1, [&] { ran.push_back("0.1 first"); });
    queue.asyncAfter(0.2, [&] { ran.push_back("0.2"); });
    queue.asyncAfter(0.1, [&] { ran.push_back("0.1 second"); });
    queue.async([&] { ran.push_back("now"); });

    ASSERT_TRUE(runMessageLoopUntil([&] { return !ran.empty(); }));
    // The queue's timer wakes in real time and looks at its clock, twice a wake-up; after two
    // wake-ups that found the clock unmoved, none of the delayed work may have run.
    const int readsAfterNow = clockReads;
    ASSERT_TRUE(runMessageLoopUntil([&] { return clockReads >= readsAfterNow + 4; }));
    EXPECT_EQ(ran, std::vector<std::string>{"now"});

    clock = 1.0;
    ASSERT_TRUE(runMessageLoopUntil([&] { return ran.size() == 5; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "0.1 first", "0.1 second", "0.2", "0.3"}));
}

TEST(JuceMainQueue, DelayedWorkRunsOnTheMessageThreadNotBeforeItsDeadline)
{
    JuceMainQueue queue;
    struct Run {
        Seconds due;
        Seconds at;
        bool onMainThread;
    };
    std::vector<Run> runs;
    for (const Seconds delay : {0.06, 0.0, 0.02}) {
        const Seconds due = queue.now() + delay;
        queue.asyncAfter(delay, [&, due] { runs.push_back({due, queue.now(), queue.isMainThread()}); });
    }
    ASSERT_TRUE(runMessageLoopUntil([&] { return runs.size() == 3; }));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_GE(runs[i].at, runs[i].due) << "item " << i << " ran early";
        EXPECT_TRUE(runs[i].onMainThread);
        if (i > 0) {
            EXPECT_LT(runs[i - 1].due, runs[i].due);
        }
    }
}

TEST(JuceMainQueue, WorkQueuedOnOtherThreadsReachesTheMessageThreadInEachThreadsOrder)
{
    JuceMainQueue queue;
    constexpr int perThread = 500;
    std::vector<std::pair<int, int>> ran; // (thread, index)
    bool allOnMainThread = true;
    std::atomic<bool> workerSawMainThread{false};
    bool delayedRan = false;

    auto produce = [&](int thread) {
        workerSawMainThread = workerSawMainThread || queue.isMainThread();
        if (thread == 0)
            queue.asyncAfter(0.03, [&] { delayedRan = true; });
        for (int i = 0; i < perThread; ++i)
            queue.async([&, thread, i] {
                ran.emplace_back(thread, i);
                allOnMainThread = allOnMainThread && queue.isMainThread();
            });
    };
    std::thread first(produce, 0);
    std::thread second(produce, 1);
    first.join();
    second.join();

    ASSERT_TRUE(runMessageLoopUntil([&] { return ran.size() == 2 * perThread && delayedRan; }));
    EXPECT_TRUE(allOnMainThread);
    EXPECT_FALSE(workerSawMainThread);
    int next[2] = {0, 0};
    for (const auto& [thread, index] : ran)
        ASSERT_EQ(index, next[thread]++) << "thread " << thread;
}

TEST(JuceMainQueue, CancelledWorkNeverRunsAndARepeatingTimerStopsWhenCancelled)
{
    JuceMainQueue queue;
    bool cancelledRan = false;
    queue.asyncAfter(0.0, [&] { cancelledRan = true; }).cancel();
    queue.asyncAfter(0.02, [&] { cancelledRan = true; }).cancel();

    int ticks = 0;
    StrictTimer timer;
    timer = queue.scheduleRepeating(0.01, [&] {
        if (++ticks == 3)
            timer.cancel();
    });
    bool laterRan = false;
    queue.asyncAfter(0.1, [&] { laterRan = true; });

    // Work runs in deadline order: by the time the later item has run, the cancelled items and
    // the timer's further ticks would have run before it.
    ASSERT_TRUE(runMessageLoopUntil([&] { return laterRan; }));
    EXPECT_FALSE(cancelledRan);
    EXPECT_EQ(ticks, 3);
}

TEST(JuceMainQueue, DestroyingTheQueueDropsItsWork)
{
    bool ran = false;
    auto queue = std::make_unique<JuceMainQueue>();
    queue->async([&] { ran = true; });
    queue->asyncAfter(0.01, [&] { ran = true; });
    // A wake-up posted from another thread is still on its way when the queue goes.
    std::thread([&] { queue->async([&] { ran = true; }); }).join();
    queue.reset();
    // Another queue's work, posted after the wake-ups the first one left and due after its delayed
    // work, shows that their turn has passed.
    JuceMainQueue witness;
    bool witnessRanNow = false;
    bool witnessRanLater = false;
    witness.async([&] { witnessRanNow = true; });
    witness.asyncAfter(0.03, [&] { witnessRanLater = true; });
    ASSERT_TRUE(runMessageLoopUntil([&] { return witnessRanNow && witnessRanLater; }));
    EXPECT_FALSE(ran);
}

TEST(JuceMainQueue, WorkMayDestroyTheQueueItRunsOn)
{
    // The application's shutdown can run as queued work and take the queue with it.
    auto queue = std::make_unique<JuceMainQueue>();
    JuceMainQueue witness;
    bool droppedRan = false;
    bool witnessRan = false;
    queue->asyncAfter(0.02, [&] { queue.reset(); });
    queue->asyncAfter(0.02, [&] { droppedRan = true; });
    witness.asyncAfter(0.04, [&] { witnessRan = true; });
    ASSERT_TRUE(runMessageLoopUntil([&] { return queue == nullptr && witnessRan; }));
    EXPECT_FALSE(droppedRan);
}

} // namespace
} // namespace ostrel
