#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/metadata/MetadataPass.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ostrel {

class MetadataHost;
class MetadataCatalog;
class MetadataContext;
class MetadataDiscovery;
class ParameterDisplayTexts;

// Why a Parameter Specification request ended without a usable answer.
struct MetadataSpecificationRequestFailure {
    enum class Kind { responseTimedOut, sendFailed, sendConfirmationTimedOut, encodingFailed, invalidResponse };
    Kind kind = Kind::responseTimedOut;
    double wait = 0;     // seconds, for the two time-outs
    std::string message; // the error's description or the detail, for the others

    static MetadataSpecificationRequestFailure responseTimedOut(double wait) { return {Kind::responseTimedOut, wait, {}}; }
    static MetadataSpecificationRequestFailure sendFailed(std::string message)
    {
        return {Kind::sendFailed, 0, std::move(message)};
    }
    static MetadataSpecificationRequestFailure sendConfirmationTimedOut(double wait)
    {
        return {Kind::sendConfirmationTimedOut, wait, {}};
    }
    static MetadataSpecificationRequestFailure encodingFailed(std::string message)
    {
        return {Kind::encodingFailed, 0, std::move(message)};
    }
    static MetadataSpecificationRequestFailure invalidResponse(std::string message)
    {
        return {Kind::invalidResponse, 0, std::move(message)};
    }
    // The short reason, for log lines.
    std::string reasonText() const;
    friend bool operator==(const MetadataSpecificationRequestFailure&, const MetadataSpecificationRequestFailure&) = default;
};

// Parameter keys in the order of their type, then their offset.
std::vector<PCMParameterKey> sortedParameterKeys(std::vector<PCMParameterKey> keys);

// The Parameter Specification (0x16) pass of a metadata discovery: the range of every parameter
// the device has not confirmed yet, one request at a time. Optional slots the device map lists as
// unused and the device declined are remembered per route and skipped; a required slot it declines,
// or one it never answers, stays read-only with its failure kept for the status. Answers to given-up
// requests are still taken while the context they were asked in holds.
//
// Phases: idle -> scheduled -> key i (sending, awaiting the answer) -> the request interval, or the
// metadata quiet lane after a failure or a refusal -> key i + 1 ... -> the reply lane drains -> the
// discovery goes on from the ranges read (the pass stays active until then): the display pass, or
// the end of the discovery when our values are not the device's own. An unconfirmed send stops the
// discovery.
//
// Called by the discovery (schedule, begin, reset), by the reply routing (answers, refusals, invalid
// replies), by the catalogue and the reply quarantine (what is forgotten) and by the product proof;
// main thread only.
class ParameterSpecificationReads {
public:
    using KeySet = std::unordered_set<PCMParameterKey, PCMParameterKeyHash>;
    using Failures = std::unordered_map<PCMParameterKey, MetadataSpecificationRequestFailure, PCMParameterKeyHash>;

    // What the pass works in, all outliving it: the ranges read go into the catalogue; the
    // discovery says which algorithm it expects and learns how the ranges went; the context is
    // marked completed once they are in and says where declined optional slots are remembered;
    // display texts are asked for only when the values are the device's own.
    struct Around {
        MetadataCatalog& catalog;
        MetadataDiscovery& discovery;
        MetadataContext& metadataContext;
        ParameterDisplayTexts& displayTexts;
    };

    ParameterSpecificationReads(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                                Around around);
    ParameterSpecificationReads(const ParameterSpecificationReads&) = delete;
    ParameterSpecificationReads& operator=(const ParameterSpecificationReads&) = delete;

    // Begins the pass for the discovery `token` after the discovery delay.
    void schedule(const UUID& token, std::vector<PCMParameterKey> keys);
    // Asks for every key of `keys` not resolved yet, or resolved with a failure.
    void begin(const UUID& token, const std::vector<PCMParameterKey>& keys);
    // An answer the session did not discard: the one awaited or a late one.
    void handleReply(const PCMParameterSpecification& reply);
    // The device refused the request awaited: true when it declined an optional slot, which is
    // remembered.
    bool takeRefusal();
    // The request awaited asks for `key` of `deviceID`'s device on the selected route.
    bool awaits(const PCMParameterKey& key, uint8_t deviceID) const;
    // The request awaited ended with an unusable answer.
    void awaitedRequestFailed(const MetadataSpecificationRequestFailure& failure);
    // Every key was asked for and the reply lane drained: checks the context, tells the waiter and
    // goes on from the ranges read.
    void conclude(const UUID& token);
    // The display pass when our values are the device's own, else the end of the discovery.
    void goOnFromRanges(const UUID& token);
    // Ends the pass (its discovery ended); what it read stays.
    void reset();
    // The live metadata's context is gone: what was read and the late answers are forgotten.
    void forgetResults();
    // Late answers are not taken any more.
    void forgetLateReplies();
    // The context late answers are taken in was renamed to the proven product.
    void renameLateContext(const LiveParameterMetadataContext& from, const LiveParameterMetadataContext& to);

    bool isActive() const { return active_; }
    bool awaitsLateReplies() const { return !lateKeys_.empty(); }
    // The keys the pass asks for, in order.
    const std::vector<PCMParameterKey>& keys() const { return pass_.keys(); }
    const KeySet& resolvedKeys() const { return resolved_; }
    const Failures& failures() const { return failures_; }
    // Every one of `keys` was read and no request failed.
    bool hasRead(const std::vector<PCMParameterKey>& keys) const;
    // What the failures leave read-only, for the status; none without a failure.
    std::optional<std::string> failureSummary() const { return summarize(failures_); }
    static std::optional<std::string> summarize(const Failures& failures);
    // `text`, then the unconfirmed Soft Row slots and what the failures leave read-only.
    std::string withIncompleteReads(const std::string& text) const;

private:
    void request(const UUID& token, int index);
    void finish(const UUID& token);
    // The MIDI destination changed under the pass: the discovery ends.
    void routeChanged(const UUID& token);
    std::optional<PCMParameterKey> awaitedKey() const;
    bool acceptsLateReply(const PCMParameterKey& key, uint8_t deviceID) const;
    bool settle(const std::optional<PCMParameterKey>& answered, bool declined);
    void requestFailed(const UUID& token, int index, const MetadataSpecificationRequestFailure& failure);
    void sendUnconfirmed(const UUID& token, int index);
    void recordFailure(const PCMParameterKey& key, const MetadataSpecificationRequestFailure& failure);
    KeySet rememberedUnsupportedOptionalKeys();
    void logSkippedOptionalSlots();

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    Around around_;
    MetadataPass pass_;
    bool active_ = false;
    KeySet resolved_;
    KeySet timedOut_;
    Failures failures_;
    // Optional slots the device declined on one route and algorithm, and this pass's share of them.
    std::optional<UnsupportedOptionalMetadataContext> unsupportedContext_;
    KeySet unsupportedOptional_;
    KeySet passRemembered_;
    KeySet passNewRejections_;
    // Keys asked for whose answers are still taken, in the context they were asked in.
    std::optional<LiveParameterMetadataContext> lateContext_;
    KeySet lateKeys_;
};

} // namespace ostrel
