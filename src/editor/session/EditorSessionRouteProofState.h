#pragma once

#include "editor/session/SessionPhases.h"
#include "platform/MainQueue.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Which product answered on which route: the proof the Creative actions, reads and uploads trust
// before they name a VOR 91 on the wire.
struct EditorSessionRouteProofState {
    std::optional<PCMProductID> confirmedLiveProductForCreativeRandom;
    std::optional<std::string> creativeRandomProductProofRouteKey;
    std::optional<std::string> creativeRandomProductProofSourceID;
    std::optional<std::string> creativeRandomProductProofDestinationID;
    std::optional<CreativeProductProofRouteClass> creativeRandomProductProofRouteClass;
    std::optional<CreativeProductProofRouteClass> creativeProductProofRouteClassOverride;
    std::optional<int> creativeRandomProductProofDeviceID;

    // The editor's own recent requests on one route, so that their echo is never taken for proof.
    std::map<std::vector<uint8_t>, Seconds> recentProductProofOutbound;
    std::optional<std::string> productProofOutboundRoute;
    Seconds productProofOutboundPrunedAt = -std::numeric_limits<Seconds>::infinity();
};

} // namespace ostrel
