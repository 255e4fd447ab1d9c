#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/presentation/SoftRowCatalogState.h"
#include "platform/UUID.h"
#include "protocol/PCMSysExHeader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace ostrel {

class MetadataWireSends;
class MetadataHost;
class MetadataDiscovery;
class ParameterDisplayReads;
class SoftRowAssignmentReads;

// The reply quarantine after the algorithm or the metadata context changed: requests of the old
// context may still be answered, and such an answer must never be taken for one of the new pass.
// Metadata replies are discarded until the old reply lane has been quiet for a while; sends of an
// ended pass still on the wire are retired and waited for. A new discovery waits for the quiet lane
// before its first request; a stuck output ends it with a sentence instead of a hang. Apart from
// it, replies are ignored for a moment after an Undo/Redo or a snapshot recall changed the context.
//
// Phases: open -> armed (replies discarded, each one restarting the quiet interval) -> owned (a
// discovery waits for the quiet lane, or for retired sends the output has not confirmed yet) ->
// open (the discovery sends its first request), or stopped (the output never confirmed them).
// Armed without an owner it opens by itself once the lane has been quiet, forgetting whatever late
// answer was still awaited; retired sends never confirmed are given up after one more interval.
//
// Called by the discovery (its start and end), by whatever changes the context (arm), by the reply
// routing (discard) and by the wire sends (a retired send confirmed); main thread only.
class MetadataReplyQuarantine {
public:
    // The lanes whose late answers and sends the quarantine waits for, besides the metadata sends:
    // the Soft Row Assignment lane takes late answers for a while, display sends may be in flight.
    struct Lanes {
        const SoftRowAssignmentReads& softRows;
        const ParameterDisplayReads& displays;
    };

    // `discovery` is the one whose first request the quarantine holds back.
    MetadataReplyQuarantine(SessionContext& context, MetadataHost& host, const MetadataDiscovery& discovery,
                            MetadataWireSends& wireSends, Lanes lanes);
    MetadataReplyQuarantine(const MetadataReplyQuarantine&) = delete;
    MetadataReplyQuarantine& operator=(const MetadataReplyQuarantine&) = delete;

    // The context changed: while an earlier request may still be answered, replies are discarded.
    void arm();
    // A pass ended: its sends still on the wire are retired and their replies waited out.
    void retireSendsInFlight();
    // The discovery `token` is about to send its first request: it goes once the lane is quiet.
    void waitBeforeFirstRequest(const UUID& token);
    // The discovery that waited ended; the quarantine opens by itself once nobody owns it.
    void discoveryEnded();
    // True when the reply `replyName` was discarded: it may answer a request of the old context.
    bool discard(const PCMSysExHeader& header, const std::string& replyName);
    // The output confirmed a retired send at last: its answer may still come.
    void retiredSendConfirmed();

    // Metadata replies are ignored until `until`, whatever they answer.
    void ignoreRepliesUntil(Seconds until) { ignoreUntil_ = until; }
    bool ignoresReplies() const { return context_.now() < ignoreUntil_; }
    Seconds repliesIgnoredUntil() const { return ignoreUntil_; }
    bool isArmed() const { return armed_; }

private:
    static constexpr Seconds distantPast = -std::numeric_limits<Seconds>::infinity();

    bool lanesAreBusy() const;
    Seconds quietInterval() const;
    Seconds quietAt() const { return std::max(until_, retiredLaneUntil_); }
    void restartQuietInterval();
    void open();
    void waitForQuietLane(const UUID& token);
    void stopForUnconfirmedRetiredSends(const UUID& token, const UUID& watchdog, Seconds timeout);
    void afterRepliesOrConfirmation();
    void scheduleCleanup();
    void releaseOwnerless(const UUID& cleanup);

    SessionContext& context_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    MetadataWireSends& wireSends_;
    Lanes lanes_;
    Seconds ignoreUntil_ = distantPast;
    bool armed_ = false;
    Seconds until_ = distantPast;
    Seconds retiredLaneUntil_ = distantPast; // the quiet lane retired sends need
    std::optional<UUID> owner_;              // the discovery waiting for the quiet lane
    std::optional<UUID> confirmationWatchdog_;
    std::optional<UUID> cleanup_;
};

} // namespace ostrel
