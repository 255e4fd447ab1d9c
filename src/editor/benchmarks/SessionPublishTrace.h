#pragma once

#include "platform/MainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

// The traffic benchmark's "SessionPublish" intervals, in place of the platform's signposts: every
// change a session announces begins one, and the main queue's next turn that reaches it ends it,
// begin and end under one identifier. So each interval is how long the main queue took to digest
// that publish. Only the tracked session's ended intervals are counted and timed; every interval
// goes to the sink. Main thread only.
class SessionPublishTrace final : public std::enable_shared_from_this<SessionPublishTrace> {
public:
    static constexpr const char* intervalName = "SessionPublish";

    struct Mark {
        bool begins = true;
        uint64_t id = 0;
        Seconds at = 0;
    };
    using Sink = std::function<void(const Mark&)>;

    // Through `create`, so a queued end holds the trace weakly.
    static std::shared_ptr<SessionPublishTrace> create(MainQueue& queue, Sink sink = {});

    // A session announced a change: the interval begins now and ends on the queue's next turn.
    void recordPublish(const void* session);
    // Counts and times the publishes of this session alone, from zero.
    void beginTracking(const void* session);

    int sessionPublishCount() const { return int(durations_.size()); }
    // The ended intervals of the tracked session, in seconds, in the order they ended.
    const std::vector<Seconds>& durations() const { return durations_; }

    struct ConstructionKey {};
    SessionPublishTrace(ConstructionKey, MainQueue& queue, Sink sink);

private:
    MainQueue& queue_;
    Sink sink_;
    uint64_t nextID_ = 1;
    const void* tracked_ = nullptr;
    std::vector<Seconds> durations_;
};

} // namespace ostrel
