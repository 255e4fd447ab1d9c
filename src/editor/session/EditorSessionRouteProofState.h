#pragma once

#include "editor/session/identity/ProductProof.h"

#include <optional>
#include <string>

namespace ostrel {

// Which product answered on which route, as the session's reads and their tests read it;
// ProductProof owns it.
struct EditorSessionRouteProofState {
    explicit EditorSessionRouteProofState(const ProductProof& proof)
        : confirmedLiveProductForCreativeRandom(proof.product()), creativeRandomProductProofRouteKey(proof.routeKey()),
          creativeRandomProductProofSourceID(proof.sourceID())
    {
    }

    const std::optional<PCMProductID>& confirmedLiveProductForCreativeRandom;
    const std::optional<std::string>& creativeRandomProductProofRouteKey;
    const std::optional<std::string>& creativeRandomProductProofSourceID;
};

} // namespace ostrel
