#pragma once

#include "../FakeSessionContext.h"
#include "platform/ManualMainQueue.h"

namespace ostrel {

// A pass on one virtual clock: the context's delays and the lane's timers run on the same queue.
struct QueueContext : FakeSessionContext {
    explicit QueueContext(ManualMainQueue& q) : queue(q) {}
    ManualMainQueue& queue;
    Seconds now() const override { return queue.now(); }
    void after(Seconds delay, std::function<void()> work) override { queue.asyncAfter(delay, std::move(work)); }
    WorkItem afterCancellable(Seconds delay, std::function<void()> work) override
    {
        return queue.asyncAfter(delay, std::move(work));
    }
};

} // namespace ostrel
