#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/catalog/ParameterDisplayMemory.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "midi/MIDISendResult.h"
#include "platform/MainQueue.h"
#include "platform/UUID.h"
#include "protocol/PCMParameterType.h"
#include "protocol/PCMParameterValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class MetadataHost;
class DisplayRefresh;
class MetadataCatalog;
class ParameterDisplayTexts;
class SoftRowDisplayReads;

// Parameter Display (0x17) requests, one exact value each. The display memory expects that value's
// text before anything is sent, so an answer is never shown for a value it was not measured for.
// Each value has its own request lane: one first send (watched by the output's confirmation), one
// retry 0.35 s after it, a no-answer report, and a short drain after the value moves on, during
// which the old value's late answer is still recognised.
//
// Phases of a value: expected -> first send on the wire -> awaiting its answer (late confirmation
// still taken) -> retry (deferred while a metadata pass or a reply-heavy read owns the wire) ->
// answered, or reported unanswered with late answers still taken -> drained (expectation dropped).
//
// Called by the display refresh and its batches (prepare, send), by the reply routing (answers,
// refusals, late replies), by the discovery (its preflight, deferred retries) and by the catalogue
// reset; main thread only.
class ParameterDisplayReads {
public:
    using DisplayKey = ParameterDisplayMemory::DisplayKey;
    using DisplayKeyHash = ParameterDisplayMemory::DisplayKeyHash;
    using DisplayKeySet = std::unordered_set<DisplayKey, DisplayKeyHash>;
    using SendCompletion = std::function<void(const MIDISendResult&)>;

    // The texts keep what the device said and the values asked for, and tell the views; the
    // catalogue's status counts the answers; a Soft Row catalogue lane waiting for the wire looks
    // again whenever a display send settles or leaves it; once a drain ends, the refresh asks for
    // the parameter's current value when it needs a text.
    struct Around {
        ParameterDisplayTexts& texts;
        MetadataCatalog& catalog;
        SoftRowDisplayReads& softRowDisplays;
        DisplayRefresh& refresh;
    };

    ParameterDisplayReads(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                          Around around);
    ParameterDisplayReads(const ParameterDisplayReads&) = delete;
    ParameterDisplayReads& operator=(const ParameterDisplayReads&) = delete;

    // The display key to ask for: the value (or the parameter's current one) is expected in the
    // memory. None when the device map names it, no effect is edited or it is expected already.
    std::optional<DisplayKey> prepare(PCMParameterType type, int offset, std::optional<PCMParameterValue> value);
    // Sends the request for a prepared key; `completion` hears once how the first send ended.
    void send(std::vector<uint8_t> request, const DisplayKey& key, SendCompletion completion);
    // The device refused or garbled the answer: the one retry goes out after the retry delay.
    void retry(const DisplayKey& key);
    // Retries deferred while the wire was taken go out now.
    void resumeDeferredRetries();
    // The value moved on: its request ends and the parameter drains.
    void retire(const DisplayKey& key, const PCMParameterKey& parameter);
    // The parameter stays quiet for the retry delay; a later drain replaces an earlier one and
    // keeps its retiring value.
    void drain(const PCMParameterKey& parameter, std::optional<DisplayKey> retiringKey = std::nullopt);
    // The answer for `key` arrived: its request is done, its retry not needed.
    void answered(const DisplayKey& key);
    // An answer or a refusal for `key` arrived: its send counts as done, its retry is not needed.
    void completeSend(const DisplayKey& key);
    // An answer for the parameter arrived and was discarded: the open request is done anyway.
    void closeFor(const PCMParameterKey& parameter);
    // The discovery takes the wire: every expectation is dropped and every lane closed, to be asked
    // for again later.
    void forgetExpectations();
    // The catalogue is rebuilt: everything is forgotten and a caller waiting for a first send is
    // not left waiting.
    void reset();

    const ParameterDisplayMemory& memory() const;
    // A first send or a retry has not been confirmed by the output yet.
    bool sendsInFlight() const { return !initialInFlight_.empty() || !retryInFlight_.empty(); }
    // The same, or a send past its watchdog whose confirmation may still come.
    bool sendsOnTheWire() const
    {
        return sendsInFlight() || !initialAwaitingLate_.empty() || !retryAwaitingLate_.empty();
    }
    bool anyLaneOpen() const;
    bool isDraining(const PCMParameterKey& parameter) const { return drains_.count(parameter) > 0; }
    bool hasDrains() const { return !drains_.empty(); }
    // The output confirmed the first request for `key`.
    bool wasConfirmed(const DisplayKey& key) const { return startedAt_.count(key) > 0; }
    // The retry of `key` went out or is still on the wire.
    bool retryTaken(const DisplayKey& key) const
    {
        return retried_.count(key) || retryInFlight_.count(key) || retryAwaitingLate_.count(key);
    }
    bool retryOnTheWire(const DisplayKey& key) const
    {
        return retryInFlight_.count(key) || retryAwaitingLate_.count(key);
    }
    const DisplayKeySet& retriedKeys() const { return retried_; }
    const DisplayKeySet& deferredRetries() const { return deferred_; }
    // The value whose late answer a drain still takes.
    std::optional<DisplayKey> drainRetires(const PCMParameterKey& parameter) const;

private:
    struct Request {
        std::unique_ptr<DeviceRequestLane> lane;
        SendCompletion firstSendSettled; // called once
    };
    struct Drain {
        UUID token;
        std::optional<DisplayKey> retiringKey;
    };

    Request& requestFor(const DisplayKey& key);
    void start(std::vector<uint8_t> request, const DisplayKey& key, SendCompletion completion, bool onlyTheRetry);
    void settleFirstSend(const DisplayKey& key, const MIDISendResult& result);
    bool valueMatches(const DisplayKey& key) const;
    void sendSettled(const DisplayKey& key, bool retry, const MIDISendResult& result);
    void sendUnconfirmed(const DisplayKey& key, bool retry);
    void sendConfirmedLate(const DisplayKey& key, bool retry, const MIDISendResult& result);
    void drainAfterSend(const DisplayKey& key, bool retry);
    bool retryIsWanted(const DisplayKey& key);
    void retryUnanswered(const DisplayKey& key);
    void logSendTimeout(const DisplayKey& key, bool retry, double wait);
    void finishDrain(const PCMParameterKey& parameter, const UUID& token);
    void reportChange();

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    MainQueue& queue_;
    Around around_;
    std::unordered_map<DisplayKey, Request, DisplayKeyHash> requests_;
    DisplayKeySet initialInFlight_;
    DisplayKeySet initialAwaitingLate_;
    DisplayKeySet retryInFlight_;
    DisplayKeySet retryAwaitingLate_;
    DisplayKeySet retried_;
    DisplayKeySet deferred_; // retries due while the wire was taken
    std::unordered_map<DisplayKey, Seconds, DisplayKeyHash> startedAt_; // first confirmed send
    std::unordered_map<PCMParameterKey, Drain, PCMParameterKeyHash> drains_;
};

} // namespace ostrel
