#pragma once

#include "platform/MainQueue.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ostrel {

// A main queue with a virtual clock, driven by hand in tests. Nothing runs until the test calls
// advance() or runUntilIdle(); work then runs in deadline order, first-in-first-out for equal
// deadlines, including work scheduled while advancing.
class ManualMainQueue final : public MainQueue {
public:
    explicit ManualMainQueue(Seconds start = 0.0);

    Seconds now() const override;
    bool isMainThread() const override;

    // Moves the clock forward by `seconds`, running everything due on the way, each at its own
    // deadline. Returns how many items ran.
    size_t advance(Seconds seconds);
    // Runs everything due now, including what that work queues for now.
    size_t runUntilIdle() { return advance(0.0); }
    // Advances to the next deadline and runs the work due there; false when nothing is queued.
    bool runNext();

    size_t pendingCount() const;
    // The earliest queued deadline on this clock, if any.
    std::optional<Seconds> nextDeadline() const;

protected:
    void schedule(Seconds deadline, std::function<void()> work) override;

private:
    struct Entry {
        Seconds deadline;
        uint64_t sequence;
        std::function<void()> work;
    };
    // Orders the heap so that its front is the earliest deadline, the first scheduled among equals.
    struct RunsLater {
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.deadline > b.deadline || (a.deadline == b.deadline && a.sequence > b.sequence);
        }
    };
    bool popDue(Seconds limit, Entry& out);

    mutable std::mutex mutex_;
    // A binary heap: long sessions of device traffic queue tens of thousands of timers.
    std::vector<Entry> entries_;
    uint64_t nextSequence_ = 0;
    Seconds now_;
    std::thread::id owner_;
};

} // namespace ostrel
