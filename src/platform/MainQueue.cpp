/*
 * Builds cancellable work and repeating timers on the two primitives a queue supplies, now() and
 * schedule(). Cancelling removes nothing from the queue: the closure stays until its deadline,
 * then finds its flag set and does nothing. A StrictTimer keeps its State alive, while queued
 * ticks hold weak pointers, so destroying the timer ends the chain.
 */
#include "platform/MainQueue.h"

#include <cmath>

namespace ostrel {

struct StrictTimer::State {
    Seconds start = 0;
    Seconds interval = 0;
    long long tickCount = 0;
    std::function<void()> tick;
    std::atomic<bool> cancelled{false};
};

WorkItem MainQueue::asyncAfter(Seconds delay, std::function<void()> work)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // A negative, NaN or infinite delay counts as zero, so such work runs as soon as it can.
    const Seconds deadline = now() + (std::isfinite(delay) && delay > 0 ? delay : 0.0);
    schedule(deadline, [flag, work = std::move(work)] {
        if (!flag->load())
            work();
    });
    return WorkItem(flag);
}

StrictTimer MainQueue::scheduleRepeating(Seconds interval, std::function<void()> tick)
{
    StrictTimer timer;
    auto state = std::make_shared<StrictTimer::State>();
    state->start = now();
    // A zero interval would break the division below and make every tick due at the same moment.
    state->interval = std::isfinite(interval) && interval > 0 ? interval : 0.001;
    state->tick = std::move(tick);
    timer.state_ = state;
    std::weak_ptr<StrictTimer::State> weak = state;
    // Each tick schedules the next one from the start time, so lateness does not accumulate.
    struct Ticker {
        static void arm(MainQueue& q, std::weak_ptr<StrictTimer::State> weakState)
        {
            auto s = weakState.lock();
            if (!s || s->cancelled)
                return;
            const Seconds deadline = s->start + s->interval * double(s->tickCount + 1);
            q.asyncAfter(deadline - q.now(), [&q, weakState] {
                auto current = weakState.lock();
                if (!current || current->cancelled)
                    return;
                ++current->tickCount;
                // Catch up without a burst: skip ticks whose time has already passed.
                const Seconds elapsed = q.now() - current->start;
                // With interval 1, a first tick that runs at 3.2 seconds counts as tick 3, and the
                // next is due at 4. The small addition keeps a quotient just under a whole number
                // from rounding down.
                const auto due = static_cast<long long>(std::floor(elapsed / current->interval + 1e-9));
                if (due > current->tickCount)
                    current->tickCount = due;
                // The tick may cancel or destroy its own timer, so it runs from a copy with the
                // state released; arm() then finds the state gone and stops.
                auto tickCopy = current->tick;
                current.reset();
                tickCopy();
                arm(q, weakState);
            });
        }
    };
    Ticker::arm(*this, weak);
    return timer;
}

void StrictTimer::cancel()
{
    if (state_) {
        state_->cancelled = true;
        state_.reset();
    }
}

bool StrictTimer::isRunning() const
{
    return state_ && !state_->cancelled;
}

} // namespace ostrel
