#pragma once

#include "platform/MainQueue.h"

#include <functional>
#include <memory>

namespace ostrel {

// The main queue of the application and the plug-in: work runs on the JUCE message thread, each
// item once its deadline has passed on the queue's monotonic clock, in deadline order and
// first-in-first-out for equal deadlines. Work may be queued from any thread.
//
// Create and destroy it on the message thread, and keep it alive while anything may still queue
// work on it. Work still queued when it is destroyed is dropped without running.
class JuceMainQueue final : public MainQueue {
public:
    using Clock = std::function<Seconds()>;

    // Seconds on the steady clock since the queue was created.
    JuceMainQueue();
    // A clock of the caller's own, e.g. one that a test holds still. It must be monotonic and
    // callable from any thread.
    explicit JuceMainQueue(Clock clock);
    ~JuceMainQueue() override;

    JuceMainQueue(const JuceMainQueue&) = delete;
    JuceMainQueue& operator=(const JuceMainQueue&) = delete;

    Seconds now() const override;
    bool isMainThread() const override;

protected:
    void schedule(Seconds deadline, std::function<void()> work) override;

private:
    class Core;
    std::shared_ptr<Core> core_;
};

} // namespace ostrel
