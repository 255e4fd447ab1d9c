#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/IngressCounts.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/core/VerboseSuppression.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ReadingHost;
class PresetLoadGenerations;
class ReadQuiescence;

// One request format a Current Edit Buffer read tries.
struct CurrentBufferReadAttempt {
    PCMProductID product = PCMProductID::pcm91;
    uint8_t deviceID = 0;
    std::string label;
    friend bool operator==(const CurrentBufferReadAttempt&, const CurrentBufferReadAttempt&) = default;
};

// Reads the device's Current Edit Buffer on the request lane: one read at a time, named by its token.
// A read tries its request formats in turn (the route's proven format first, then the other, then
// All Devices; a product-qualified read asks one format, once more for a settled Follow retry),
// each with verbose display traffic suspended first and after the metadata replies have gone quiet.
// Every attempt is given its time from the send, answered or not; a dump still arriving holds the
// next attempt back. When none is answered the timeout says what really happened on the wire.
//
// Phases: idle -> armed (token set) -> verbose mode 0 -> request on the lane -> next attempt | the
//   reply (the session's reply intake ends the read) | timed out | start failed -> idle.
// A new token ends the old read: its lane, its counts and its verbose-mode suppression.
// An action that waits for the device's state (the Creative start-up question, Random Parameters)
// has its read armed at once when nothing else reads or waits and the input is quiet; otherwise the
// read is made once the input has fallen quiet.
// Called by Read PCM, the start-up and Follow reads, the reads of a loaded preset, the Creative
// actions' state reads and the session's supersession; main thread only.
class CurrentEditBufferReads {
public:
    // All outlive the reads (the session owns them); `send` puts a request on the wire. The quiet
    // wait says whether an action's read may go at once; the generations name the load a read
    // stands for.
    CurrentEditBufferReads(SessionContext& context, DeviceLink& link, ReadingHost& host, MainQueue& queue,
                           DeviceRequestLane::Send send, const ReadQuiescence& quiescence,
                           const PresetLoadGenerations& generations);
    CurrentEditBufferReads(const CurrentEditBufferReads&) = delete;
    CurrentEditBufferReads& operator=(const CurrentEditBufferReads&) = delete;

    // Ends the read in flight and starts one; its token names it until it ends.
    UUID arm(std::optional<PCMProductID> product, std::optional<uint8_t> deviceIDOverride,
             bool retriesQualifiedFollowOnce);
    // The read `owner`'s action `actionID` waits for: armed now when `mayReadNow`, no read runs or
    // waits and the input is quiet (its token), otherwise made once the input is quiet (nothing).
    std::optional<UUID> readForAction(PresetReadQuiescenceOwner owner, const UUID& actionID, bool mayReadNow);
    // The formats a read tries, in order.
    std::vector<CurrentBufferReadAttempt> attempts(std::optional<PCMProductID> product,
                                                   std::optional<uint8_t> deviceIDOverride,
                                                   bool retriesQualifiedFollowOnce) const;
    // Every writer of the token goes through here, so the per-read state follows it.
    void setToken(std::optional<UUID> token);
    // The request of `token` went out on `route` (counted as enqueued).
    void requestEnqueued(const UUID& token, const VerboseSuppressionRoute& route);
    // No attempt was answered in time: the read ends with what the wire showed.
    void timedOut(const UUID& token);
    // Ends the read and the Library load it stood for after a failure: the user is told `status`
    // and `error` first, so that what the end leaves of a loaded program is said last.
    void endFailed(std::optional<uint64_t> generation, bool clearsTokenFirst, const std::string& status,
                   const std::string& error);
    // How long a cancelled read's late replies are quarantined.
    Seconds drainInterval() const;

    const std::optional<UUID>& token() const { return token_; }
    const std::optional<UUID>& sentToken() const { return sentToken_; }
    // The routes its requests went out on, in order, each once.
    const std::vector<VerboseSuppressionRoute>& routes() const { return routes_; }
    const int& enqueuedCount() const { return enqueued_; }
    const bool& retriesQualifiedFollowOnce() const { return retriesQualifiedFollowOnce_; }
    // The input's totals just before the first request went out.
    const IngressCounts& ingressAtStart() const { return ingressAtStart_; }

private:
    void sendAttempt(const UUID& token, const std::vector<CurrentBufferReadAttempt>& attempts, size_t index);
    void startRequest(const VerboseSuppressionOutcome& outcome, const UUID& token,
                      const VerboseSuppressionRoute& requested, const std::vector<uint8_t>& message, size_t index,
                      const std::vector<CurrentBufferReadAttempt>& attempts, bool waitsForQuietMetadata);
    void continueAttempts(const UUID& token, const std::vector<CurrentBufferReadAttempt>& attempts, size_t next,
                          int waitRounds);
    void startFailed(const UUID& token, const std::string& logReason, const std::string& userMessage,
                     const std::string& errorDescription);
    void reset(const std::optional<UUID>& previousToken);
    // Start-up actions or a Creative action take over a failed read: true when one did.
    bool handedOver(const UUID& token, const std::string& reason, const std::string& how);

    SessionContext& context_;
    DeviceLink& link_;
    ReadingHost& host_;
    const ReadQuiescence& quiescence_;
    const PresetLoadGenerations& generations_;
    DeviceRequestLane lane_;
    std::optional<UUID> token_;
    std::optional<UUID> sentToken_;
    std::vector<VerboseSuppressionRoute> routes_;
    int enqueued_ = 0;
    int confirmed_ = 0;
    int failed_ = 0;
    bool retriesQualifiedFollowOnce_ = false;
    bool baselineCaptured_ = false;
    std::optional<uint64_t> routeVerificationGeneration_;
    IngressCounts ingressAtStart_;
};

} // namespace ostrel
