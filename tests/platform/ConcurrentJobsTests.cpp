#include "platform/ConcurrentJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel;

TEST(ConcurrentJobs, RunsEveryJobOnceAndReturnsWhenAllHaveEnded)
{
    for (const size_t threads : {size_t(1), size_t(4)}) {
        std::vector<std::atomic<int>> runs(500);
        ConcurrentJobs jobs;
        for (auto& count : runs)
            jobs.add([&count] {
                std::this_thread::yield();
                ++count;
            });
        jobs.run(threads);
        EXPECT_EQ(jobs.size(), 0u);
        for (const auto& count : runs)
            ASSERT_EQ(count.load(), 1) << threads << " threads";
    }
}

// Whichever job fails first in time, the caller is told the failure of the earliest job that
// failed, as if the jobs had run in turn; no job is begun after run() has returned.
TEST(ConcurrentJobs, ReportsTheEarliestJobsFailure)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> begun{0};
        std::atomic<bool> returned{false};
        std::atomic<bool> beganLate{false};
        std::atomic<bool> laterFailed{false};
        ConcurrentJobs jobs;
        for (int i = 0; i < 40; ++i)
            jobs.add([&, i] {
                ++begun;
                if (returned)
                    beganLate = true;
                if (i == 30) {
                    laterFailed = true;
                    throw std::runtime_error("30");
                }
                if (i == 7) {
                    // Fails after job 30 where another thread gets that far.
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                    while (!laterFailed && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::yield();
                    throw std::runtime_error("7");
                }
            });
        std::string failure;
        try {
            jobs.run(4);
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        returned = true;
        EXPECT_EQ(failure, "7");
        EXPECT_GE(begun.load(), 8);
        EXPECT_FALSE(beganLate);
    }
}
