#include "editor/benchmarks/SessionPublishTrace.h"

namespace ostrel {

std::shared_ptr<SessionPublishTrace> SessionPublishTrace::create(MainQueue& queue, Sink sink)
{
    return std::make_shared<SessionPublishTrace>(ConstructionKey{}, queue, std::move(sink));
}

SessionPublishTrace::SessionPublishTrace(ConstructionKey, MainQueue& queue, Sink sink)
    : queue_(queue), sink_(std::move(sink))
{
}

void SessionPublishTrace::recordPublish(const void* session)
{
    const uint64_t id = nextID_++;
    const Seconds begun = queue_.now();
    if (sink_)
        sink_({true, id, begun});
    // The session announces before it changes; the interval lasts until the queue comes round.
    queue_.async([weak = weak_from_this(), session, id, begun] {
        auto self = weak.lock();
        if (!self)
            return;
        const Seconds ended = self->queue_.now();
        // Tracking that began after the publish still counts it, if it is the tracked session's.
        if (self->tracked_ != nullptr && self->tracked_ == session)
            self->durations_.push_back(ended - begun);
        if (self->sink_)
            self->sink_({false, id, ended});
    });
}

void SessionPublishTrace::beginTracking(const void* session)
{
    tracked_ = session;
    durations_.clear();
}

} // namespace ostrel
