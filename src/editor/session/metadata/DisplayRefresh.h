#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "midi/MIDISendResult.h"
#include "platform/UUID.h"
#include "protocol/PCMParameterValue.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ostrel {

class ParameterDisplayReads;
class MetadataHost;
class MetadataDiscovery;
class ParameterDisplayTexts;

// Where a priority batch of Parameter Display requests is addressed.
struct ParameterDisplayTarget {
    PCMProductID product = PCMProductID::pcm91;
    uint8_t deviceID = 0;
    std::optional<std::string> sourceID;
    std::optional<std::string> destinationID;
    friend bool operator==(const ParameterDisplayTarget&, const ParameterDisplayTarget&) = default;
};

// Parameter Display requests sent one after another, each after the previous send was confirmed
// and a gap; a key whose text needs no request is passed over. The batch's owner says where it
// goes and what its steps mean.
struct ParameterDisplayBatch {
    std::vector<PCMParameterKey> keys;
    Seconds gap = 0;
    // The route to ask on while the batch is still wanted; none stops it without a word.
    std::function<std::optional<VerboseSuppressionRoute>()> route;
    std::function<void()> routeChanged; // the route is no longer the selected one
    std::function<void(const PCMParameterKey&)> unencodable;
    std::function<void(size_t index)> stepped;             // a key was asked for or needed nothing
    std::function<void(const MIDISendResult&)> sendFailed; // none: the batch goes on
    std::function<void()> finished;
};

// The text a card shows for a value when the device map does not name it: asked of the device
// again after the value changes, throttled per parameter, held back while the device settles after
// a write and while a reply-heavy read runs. Priority batches fetch the Soft Row parameters and a
// fade's parameters one request at a time; a newer batch replaces an older one.
//
// Phases of a parameter: idle -> value pending (throttle or post-write settle) -> deferred while a
// read runs -> asked (ParameterDisplayReads) -> idle. Of a batch: key i asked -> its send settles ->
// the gap -> key i + 1 ... -> finished (or replaced, or its route changed).
//
// Called by live edits and transitions (refreshLater), by the display texts (refresh), by the
// Soft Row reads and snapshot recalls (priority batches), by fades (refreshAfterFade), by the
// discovery's display pass (run) and by the reads and loads that stop it; main thread only.
class DisplayRefresh {
public:
    // A text is asked for only while the texts say the values shown are the device's own: only
    // then can an answer be matched to them.
    // No priority batch goes while `discovery` runs: it reads the displays itself.
    DisplayRefresh(SessionContext& context, DeviceLink& link, MetadataHost& host, ParameterDisplayReads& displays,
                   const ParameterDisplayTexts& texts, const MetadataDiscovery& discovery);
    DisplayRefresh(const DisplayRefresh&) = delete;
    DisplayRefresh& operator=(const DisplayRefresh&) = delete;

    // Asks for the value's text now. True: not now (the wire is busy or the device settles);
    // false: done or nothing to ask; none: it cannot be asked.
    std::optional<bool> refresh(uint8_t type, int offset, const PCMParameterValue& value);
    // The parameter's text is asked for once the throttle and the device's settling allow; the
    // newest value wins.
    void refreshLater(const PCMParameterKey& key, const PCMParameterValue& value);
    // The Soft Row parameters' texts, on `route` (none: the selected route).
    void requestPriority(std::optional<VerboseSuppressionRoute> route = std::nullopt);
    // A priority batch of `keys` on `target`, replacing any running one.
    void requestPriority(std::vector<PCMParameterKey> keys, const ParameterDisplayTarget& target);
    // A fade ended: its parameters' texts are asked for once the device settled, while the
    // algorithm and the route stay as they are now.
    void refreshAfterFade(const std::vector<PCMParameterKey>& keys);
    // Runs a batch its owner made, from its first key.
    void run(std::shared_ptr<const ParameterDisplayBatch> batch);
    void cancelPriority() { priorityToken_.reset(); }
    // Priority batches and pending refreshes end.
    void stop();
    // The same, and a fade's refresh is not asked for any more.
    void reset();

    using PendingValues = std::unordered_map<PCMParameterKey, PCMParameterValue, PCMParameterKeyHash>;
    const PendingValues& pendingValues() const { return pending_; }
    bool priorityRuns() const { return priorityToken_.has_value(); }
    bool fadeRefreshPending() const { return fadeToken_.has_value(); }

private:
    void schedule(const PCMParameterKey& key);
    void deferDuringRead(const PCMParameterKey& key, const UUID& token);
    void requestAfterFade(const UUID& token, std::optional<uint8_t> expectedAlgorithm,
                          const ParameterDisplayTarget& target, const std::vector<PCMParameterKey>& keys);
    void continueBatch(std::shared_ptr<const ParameterDisplayBatch> batch, size_t index);
    void batchSendSettled(std::shared_ptr<const ParameterDisplayBatch> batch, size_t index,
                          const MIDISendResult& result);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    ParameterDisplayReads& displays_;
    const ParameterDisplayTexts& texts_;
    PendingValues pending_;
    std::unordered_map<PCMParameterKey, UUID, PCMParameterKeyHash> tokens_;
    std::unordered_map<PCMParameterKey, Seconds, PCMParameterKeyHash> lastAttemptAt_;
    std::optional<UUID> priorityToken_;
    std::optional<UUID> fadeToken_;
};

} // namespace ostrel
