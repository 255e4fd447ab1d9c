#pragma once

#include "editor/session/core/SessionContext.h"
#include "platform/UUID.h"

#include <functional>
#include <set>
#include <string>

namespace ostrel {

class LinkHost;

// Register writes, R0/R1 bank requests, Current Edit Buffer reads and Library preset requests: the
// device refuses them with a Failure that names no request, and it declines metadata and display
// requests the same way. Such a request waits while a metadata or display request may still be
// answered, so that it does not take that decline for its own refusal.
//
// Phases, per request: held (the lane is looked at every 50 ms) -> sent once the metadata reply lane
//   is quiet, or when a send of its own would have timed out | dropped once its owner no longer
//   wants it.
// Called by the reads, the Library's register requests and preset loads (through the session) and
// by the Failure intake, which asks whether a request is held; main thread only.
class MetadataReplyHolds {
public:
    // Both outlive the holds (the session owns them).
    MetadataReplyHolds(SessionContext& context, LinkHost& host);
    MetadataReplyHolds(const MetadataReplyHolds&) = delete;
    MetadataReplyHolds& operator=(const MetadataReplyHolds&) = delete;

    // False when the lane is quiet and the request may go now; otherwise logs that `label` waits,
    // holds `token` and runs `send` once it may go, unless `wanted` says the request has ended.
    bool hold(const std::string& label, const UUID& token, std::function<bool()> wanted, std::function<void()> send);
    // `token`'s request waits for the quiet lane.
    bool holds(const UUID& token) const { return held_.contains(token); }

private:
    void sendOnceQuiet(const UUID& token, std::function<bool()> wanted, std::function<void()> send, Seconds latest);

    SessionContext& context_;
    LinkHost& host_;
    std::set<UUID> held_;
};

} // namespace ostrel
