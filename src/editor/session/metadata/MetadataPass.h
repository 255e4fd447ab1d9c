#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/EditorSessionTimings.h"
#include "editor/session/core/SessionContext.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MetadataHost;
class MetadataDiscovery;

// The course every metadata pass runs: one request at a time on its own lane for one discovery,
// asked of the product and Device ID the pass started with, for the algorithm (and the preset's
// generation of Soft Row metadata) it started with. An answered request is followed by the next
// after the pass's request interval; a request that failed, timed out or was refused by the next
// after the metadata quiet lane, which a late answer restarts; past the last request the pass
// finishes. An unconfirmed send stops the whole discovery. After an ended pass, for a short while,
// its late answers are refused.
//
// Phases: closed -> open, request i expected (sending, awaiting the answer) -> settled, waiting
// for the interval or the quiet lane -> request i + 1 ... -> the owner's finish -> closed.
//
// Owned by one pass class, which says what a request sends and what the end does; main thread only.
class MetadataPass {
public:
    struct Target {
        PCMProductID product = PCMProductID::pcm91;
        uint8_t deviceID = 0;
        std::optional<uint8_t> algorithm;         // none: the pass expects no edited effect
        std::optional<uint64_t> presetGeneration; // none: the pass does not depend on the preset
    };

    struct Pacing {
        double EditorSessionTimings::*interval;        // after an answered request
        double EditorSessionTimings::*responseTimeout; // with the interval, how long late answers are refused
        bool finishesAtLastAnswer = false;             // the end follows the last answer without the interval
    };

    struct Steps {
        std::function<void(const UUID& token, int index)> request;
        std::function<void(const UUID& token)> finish;
        // The owner's whole reset (which closes this pass too).
        std::function<void(bool ignoresLateReplies)> reset;
    };

    // `discovery` is the one the pass's requests belong to.
    MetadataPass(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                 const MetadataDiscovery& discovery, Pacing pacing, Steps steps);
    MetadataPass(const MetadataPass&) = delete;
    MetadataPass& operator=(const MetadataPass&) = delete;

    // Opens the pass for the discovery `token` with `count` requests and asks for the first.
    void open(const UUID& token, Target target, int count, std::vector<PCMParameterKey> keys);
    // Closes the pass; with `ignoresLateReplies` its late answers are refused for a short while.
    void close(bool ignoresLateReplies);

    // Request `index` is still wanted by the discovery `token` for the same preset and algorithm;
    // a pass whose discovery moved on is reset.
    bool requestIsCurrent(const UUID& token, int index, std::optional<uint64_t> presetGeneration);
    void send(std::vector<uint8_t> request, DeviceRequestLane::Policy policy, DeviceRequestLane::Handlers handlers);
    // Request `index` of the discovery's pass is the one awaited.
    bool awaits(const UUID& token, int index) const;
    // An answer from `deviceID` is the one awaited for request `index`: the discovery, the preset,
    // the route and the algorithm all still hold.
    bool answerIsAwaited(uint8_t deviceID, int index, std::optional<uint64_t> presetGeneration) const;
    // Request `index` settled: the next follows after the request interval (`afterQuiet`: after the
    // metadata quiet lane).
    void moveOn(const UUID& token, int index, bool afterQuiet = false);
    // The output never confirmed request `index`: the pass ends, refusing late answers for a while,
    // and the discovery stops with `status` and the log `line`.
    void stopUnconfirmed(const UUID& token, int index, const std::string& status, const std::string& line);

    // The edited effect's algorithm is the one the pass started with (no effect: none expected).
    bool algorithmHolds() const;
    void adoptProduct(PCMProductID product);
    void releaseLateReplies() { ignoreLateUntil_ = -std::numeric_limits<Seconds>::infinity(); }
    // A request is in flight, a late answer may still come or late answers are still refused.
    bool mayStillBeAnswered(Seconds now, bool lateRequestsOpen) const;

    bool isOpen() const { return token_.has_value(); }
    bool belongsTo(const UUID& token) const { return token_ == token; }
    const std::optional<UUID>& token() const { return token_; }
    const std::optional<int>& expected() const { return expected_; }
    const Target& target() const { return target_; }
    const std::vector<PCMParameterKey>& keys() const { return keys_; }
    DeviceRequestLane& lane() { return lane_; }
    const DeviceRequestLane& lane() const { return lane_; }
    Seconds ignoresLateRepliesUntil() const { return ignoreLateUntil_; }

private:
    void next(const UUID& token, int index);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    Pacing pacing_;
    Steps steps_;
    DeviceRequestLane lane_;
    std::optional<UUID> token_;
    int count_ = 0;
    std::optional<int> expected_;
    Target target_;
    std::vector<PCMParameterKey> keys_;
    Seconds ignoreLateUntil_ = -std::numeric_limits<Seconds>::infinity();
};

} // namespace ostrel
