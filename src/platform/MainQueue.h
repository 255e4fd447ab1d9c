#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace ostrel {

using Seconds = double;

// A handle to one piece of delayed work. Cancelling is idempotent and safe from the main thread
// at any time; work that already ran is unaffected.
class WorkItem {
public:
    WorkItem() = default;
    void cancel() const
    {
        if (cancelled_)
            cancelled_->store(true);
    }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }
    bool isValid() const { return cancelled_ != nullptr; }

private:
    friend class MainQueue;
    explicit WorkItem(std::shared_ptr<std::atomic<bool>> flag) : cancelled_(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

class MainQueue;

// A repeating timer on the main queue. Ticks are scheduled from the start time, so they do not
// drift however late one tick runs. It stops when cancelled or destroyed.
class StrictTimer {
public:
    StrictTimer() = default;
    StrictTimer(StrictTimer&&) noexcept = default;
    StrictTimer& operator=(StrictTimer&& other) noexcept
    {
        cancel();
        state_ = std::move(other.state_);
        return *this;
    }
    StrictTimer(const StrictTimer&) = delete;
    StrictTimer& operator=(const StrictTimer&) = delete;
    ~StrictTimer() { cancel(); }

    void cancel();
    bool isRunning() const;

private:
    friend class MainQueue;
    struct State;
    std::shared_ptr<State> state_;
};

// The main thread's queue and its clock. The programs run it on the JUCE message thread; tests use
// ManualMainQueue, whose virtual clock makes minutes of device traffic run in milliseconds.
// One clock serves the timers and every "now" comparison.
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Runs work on the main thread, after what is already queued. Callable from any thread.
    void async(std::function<void()> work) { asyncAfter(0.0, std::move(work)); }
    // Runs work on the main thread once `delay` seconds have passed. Callable from any thread.
    WorkItem asyncAfter(Seconds delay, std::function<void()> work);
    // Calls tick every `interval` seconds, starting one interval from now.
    StrictTimer scheduleRepeating(Seconds interval, std::function<void()> tick);

    // Monotonic seconds since an arbitrary origin.
    virtual Seconds now() const = 0;
    virtual bool isMainThread() const = 0;

protected:
    // Runs `work` at `deadline` (on the now() clock); equal deadlines run in the order scheduled.
    virtual void schedule(Seconds deadline, std::function<void()> work) = 0;
};

} // namespace ostrel
