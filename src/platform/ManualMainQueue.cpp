/*
 * Runs queued work on the calling thread against a clock that moves only through advance() and
 * runNext(). popDue() takes the earliest heap entry and sets the clock to its deadline; the caller
 * runs the work after the lock is released, so that work may read now() or schedule more.
 */
#include "platform/ManualMainQueue.h"

#include <algorithm>

namespace ostrel {

ManualMainQueue::ManualMainQueue(Seconds start) : now_(start), owner_(std::this_thread::get_id()) {}

Seconds ManualMainQueue::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualMainQueue::isMainThread() const
{
    return std::this_thread::get_id() == owner_;
}

void ManualMainQueue::schedule(Seconds deadline, std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({deadline, nextSequence_++, std::move(work)});
    std::push_heap(entries_.begin(), entries_.end(), RunsLater{});
}

bool ManualMainQueue::popDue(Seconds limit, Entry& out)
{
    std::lock_guard lock(mutex_);
    if (entries_.empty() || entries_.front().deadline > limit)
        return false;
    // pop_heap moves the earliest entry to the back, where it can be moved out and removed
    // cheaply.
    std::pop_heap(entries_.begin(), entries_.end(), RunsLater{});
    out = std::move(entries_.back());
    entries_.pop_back();
    // Work queued in the past runs "now"; the clock never goes backwards.
    now_ = std::max(now_, out.deadline);
    return true;
}

size_t ManualMainQueue::advance(Seconds seconds)
{
    const Seconds target = now() + std::max(0.0, seconds);
    size_t ran = 0;
    Entry entry;
    // Work queued by a running item joins this loop if it is due by `target`: advance(1.0) runs a
    // new 0.25 second timer four times. Work that keeps queueing itself for now would never let it
    // end.
    while (popDue(target, entry)) {
        entry.work();
        ++ran;
    }
    std::lock_guard lock(mutex_);
    // An item may have called advance() itself and gone past `target`.
    now_ = std::max(now_, target);
    return ran;
}

bool ManualMainQueue::runNext()
{
    const auto deadline = nextDeadline();
    if (!deadline)
        return false;
    Entry entry;
    if (!popDue(*deadline, entry))
        return false;
    entry.work();
    return true;
}

size_t ManualMainQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::optional<Seconds> ManualMainQueue::nextDeadline() const
{
    std::lock_guard lock(mutex_);
    if (entries_.empty())
        return std::nullopt;
    return entries_.front().deadline;
}

} // namespace ostrel
