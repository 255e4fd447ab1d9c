/*
 * Runs queued work in order, either on a dedicated thread or under the caller's control. In the
 * threaded queue, mutex_ guards work_, busy_ and stopping_; async() and the destructor signal
 * wake_, and run() signals idle_ once nothing is left for drain() to wait on.
 */
#include "platform/SerialQueue.h"

namespace ostrel {

// worker_ is the last member declared, so the mutex, conditions and flags exist before run() uses
// them.
ThreadSerialQueue::ThreadSerialQueue(std::string label) : label_(std::move(label)), worker_([this] { run(); }) {}

ThreadSerialQueue::~ThreadSerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ThreadSerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

// Must not be called from an item on this queue: busy_ stays true until that item returns.
void ThreadSerialQueue::drain()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return work_.empty() && !busy_; });
}

void ThreadSerialQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        if (work_.empty()) {
            if (stopping_)
                return;
            continue;
        }
        auto work = std::move(work_.front());
        work_.pop_front();
        busy_ = true;
        // Unlocked while the item runs, so that it can call async() on this queue.
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
        if (work_.empty())
            idle_.notify_all();
    }
}

ManualSerialQueue::ManualSerialQueue(std::string label, Mode mode) : label_(std::move(label)), mode_(mode) {}

void ManualSerialQueue::async(std::function<void()> work)
{
    if (mode_ == Mode::inlined) {
        work();
        return;
    }
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
}

bool ManualSerialQueue::runNext()
{
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (work_.empty())
            return false;
        work = std::move(work_.front());
        work_.pop_front();
    }
    work();
    return true;
}

size_t ManualSerialQueue::runAll()
{
    size_t ran = 0;
    // Also runs and counts items that the work itself adds.
    while (runNext())
        ++ran;
    return ran;
}

size_t ManualSerialQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return work_.size();
}

} // namespace ostrel
