#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/presentation/SoftRowCatalogState.h"
#include "platform/MainQueue.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MetadataHost;
class MetadataContext;
class MetadataDiscovery;

// The first lane of a metadata discovery: the device's Soft Row catalogue (0x24). Before it sends
// anything, Parameter Display traffic still on the wire is waited for and its late answers are let
// die down, so that no display reply is taken for metadata. Then the catalogue is asked for with up
// to four attempts; it is optional, and the discovery goes on without it. After the Soft Row
// Assignment delay of quiet the Soft Row Assignment pass follows.
//
// Phases: idle -> display preflight (waiting for display sends, then their quiet lane) ->
// requesting (sending, awaiting the catalogue, waiting for the quiet lane before a retry) ->
// advanced (the Soft Row Assignment pass is scheduled). An unconfirmed display or catalogue send
// stops the discovery. A soft-rows-only refresh skips the catalogue.
//
// Called by the discovery (start, end), by the reply routing (the catalogue, its refusal, a
// malformed catalogue, late display replies) and by the display reads when their sends settle;
// main thread only.
class SoftRowDisplayReads {
public:
    static constexpr int attempts = 4;

    SoftRowDisplayReads(SessionContext& context, DeviceLink& link, MetadataHost& host, MainQueue& queue,
                        const MetadataDiscovery& discovery, const MetadataContext& metadataContext);
    SoftRowDisplayReads(const SoftRowDisplayReads&) = delete;
    SoftRowDisplayReads& operator=(const SoftRowDisplayReads&) = delete;

    // The discovery `token` starts its first lane: the display preflight, then the catalogue.
    void beginPreflight(const UUID& token);
    // Display sends settled: a waiting preflight goes on.
    void recheckPreflight();
    // A late display reply restarts the preflight's quiet lane.
    void extendPreflightDrain(const PCMSysExHeader& header);

    // The discovery whose catalogue request a reply from `deviceID` answers; none when no request
    // of the current discovery is out on its route.
    std::optional<UUID> requestOwner(uint8_t deviceID) const;
    // A valid catalogue arrived (for `owner`, or late): true when it is a late one.
    bool catalogueArrived(const std::optional<UUID>& owner);
    // A catalogue from `deviceID` that no request awaits is a late answer in the context the last
    // request went out in, while that context holds.
    bool takesLateCatalogue(uint8_t deviceID) const;
    bool awaitsLateCatalogue() const { return lateContext_.has_value(); }
    // The context changed or the lane is quiet: no late catalogue is taken any more.
    void forgetLateCatalogue() { lateContext_.reset(); }
    // The context was renamed to the product the route has proven.
    void renameLateContext(const LiveParameterMetadataContext& from, const LiveParameterMetadataContext& to);
    // The catalogue is unavailable for `text`; a later valid one is still taken.
    void markUnavailable(const std::string& text);
    // The device answered `owner`'s request without a catalogue: the lane moves on.
    void settle(const UUID& owner);
    // The catalogue stage of `token` is over: the Soft Row Assignment pass follows.
    void advance(const UUID& token, std::optional<std::vector<PCMParameterKey>> keys = std::nullopt);
    // The discovery ended: no request, no preflight.
    void end();

    const std::optional<std::string>& unavailableStatus() const { return unavailable_; }
    bool isRequesting() const { return requestToken_.has_value(); }
    bool isInPreflight() const { return preflightOwner_.has_value(); }
    const DeviceRequestLane& lane() const { return lane_; }

private:
    void continuePreflight(const UUID& token);
    void beginPreflightDrain(const UUID& token);
    void finishPreflightDrain(const UUID& token);
    void stopForUnconfirmedDisplaySend(const UUID& token);
    void beginCatalogue(const UUID& token);
    void request(const UUID& token, std::vector<PCMParameterKey> keys);
    bool stillWanted(const UUID& token) const;
    void attemptFailed(const UUID& token, const std::vector<PCMParameterKey>& keys, int attempt, bool retries,
                       DeviceRequestLane::Failure failure, const std::string& detail);
    void sendUnconfirmed(const UUID& token, int attempt);

    SessionContext& context_;
    DeviceLink& link_;
    MetadataHost& host_;
    const MetadataDiscovery& discovery_;
    const MetadataContext& metadataContext_;
    DeviceRequestLane lane_;
    std::optional<UUID> requestToken_;
    std::optional<UUID> advancedToken_;
    std::optional<std::string> unavailable_;
    std::optional<LiveParameterMetadataContext> lateContext_; // the context the last request went out in
    std::optional<UUID> preflightOwner_;
    bool preflightIsDraining_ = false;
};

} // namespace ostrel
