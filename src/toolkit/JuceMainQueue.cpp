#include "toolkit/JuceMainQueue.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace ostrel {

namespace {

JuceMainQueue::Clock steadyClockFromNow()
{
    const auto origin = std::chrono::steady_clock::now();
    return [origin] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count(); };
}

// A timer further out than this is re-armed when it fires, so any delay fits JUCE's int milliseconds.
constexpr double longestTimerMs = 3'600'000.0;

} // namespace

// The queue's state, shared with the messages it posts to the message thread: a message that
// arrives after the queue is gone finds nothing to lock and does nothing.
//
// Invariant while entries are queued: a wake-up message is posted, the timer is armed no later
// than the earliest deadline, or runDue() is running and will arm for what remains.
class JuceMainQueue::Core final : public juce::Timer, public std::enable_shared_from_this<Core> {
public:
    explicit Core(Clock clock) : clock_(std::move(clock)) {}
    ~Core() override { stopTimer(); }

    Seconds now() const { return clock_(); }

    void add(Seconds deadline, std::function<void()> work)
    {
        bool post = false;
        {
            std::lock_guard lock(mutex_);
            const uint64_t sequence = nextSequence_++;
            entries_.push_back({deadline, sequence, std::move(work)});
            std::push_heap(entries_.begin(), entries_.end(), Later{});
            // Only a new earliest entry can need an earlier wake-up than the one already arranged.
            post = entries_.front().sequence == sequence && claimWakeLocked();
        }
        if (post)
            postWake();
    }

    // Drops the queued work while the queue still exists, in case a closure's destructor queues more.
    void dropAll()
    {
        std::vector<Entry> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(entries_);
        }
    }

private:
    struct Entry {
        Seconds deadline;
        uint64_t sequence;
        std::function<void()> work;
    };
    // Heap order: the earliest deadline on top, the first queued among equal deadlines.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.deadline > b.deadline || (a.deadline == b.deadline && a.sequence > b.sequence);
        }
    };

    void timerCallback() override
    {
        // The work may destroy the queue; its state stays alive until this call returns.
        const auto self = shared_from_this();
        stopTimer();
        runDue();
    }

    // Message thread. Runs what was due when it started; work queued meanwhile, even for "now",
    // waits for the next message so that a chain of async calls cannot starve painting and input.
    void runDue()
    {
        struct ArmOnExit {
            Core& core;
            ~ArmOnExit() { core.arm(); }
        } armOnExit{*this};

        const Seconds limit = now();
        uint64_t sequenceLimit = 0;
        {
            std::lock_guard lock(mutex_);
            sequenceLimit = nextSequence_;
        }
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (entries_.empty() || entries_.front().deadline > limit || entries_.front().sequence >= sequenceLimit)
                    break;
                std::pop_heap(entries_.begin(), entries_.end(), Later{});
                work = std::move(entries_.back().work);
                entries_.pop_back();
            }
            work();
        }
    }

    // Message thread: wake up for the earliest deadline.
    void arm()
    {
        const Seconds current = now();
        std::optional<Seconds> earliest;
        bool post = false;
        {
            std::lock_guard lock(mutex_);
            if (!entries_.empty()) {
                earliest = entries_.front().deadline;
                if (*earliest <= current)
                    post = claimWakeLocked();
            }
        }
        if (!earliest || *earliest <= current) {
            // Nothing queued, or due already: a wake-up message is (now) posted.
            stopTimer();
            if (post)
                postWake();
            return;
        }
        // JUCE counts whole milliseconds; rounding up never wakes before the deadline, and a
        // wake-up that comes early anyway finds nothing due and re-arms.
        const double ms = std::ceil((*earliest - current) * 1000.0);
        startTimer(static_cast<int>(std::clamp(ms, 1.0, longestTimerMs)));
    }

    bool claimWakeLocked()
    {
        if (wakePosted_)
            return false;
        wakePosted_ = true;
        return true;
    }

    void postWake()
    {
        juce::MessageManager::callAsync([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                {
                    std::lock_guard lock(self->mutex_);
                    self->wakePosted_ = false;
                }
                self->runDue();
            }
        });
    }

    const Clock clock_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextSequence_ = 0;
    bool wakePosted_ = false;
};

JuceMainQueue::JuceMainQueue() : JuceMainQueue(steadyClockFromNow()) {}

JuceMainQueue::JuceMainQueue(Clock clock) : core_(std::make_shared<Core>(std::move(clock))) {}

JuceMainQueue::~JuceMainQueue()
{
    core_->dropAll();
}

Seconds JuceMainQueue::now() const
{
    return core_->now();
}

bool JuceMainQueue::isMainThread() const
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void JuceMainQueue::schedule(Seconds deadline, std::function<void()> work)
{
    core_->add(deadline, std::move(work));
}

} // namespace ostrel
