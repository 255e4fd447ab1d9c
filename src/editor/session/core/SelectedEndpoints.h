#pragma once

#include "editor/session/core/SessionRouteRecords.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The MIDI input and output selected now, and whether the requests sent on a route, and the
// messages arriving here, still belong together: a reply counts only on the endpoints its request
// went out on. Asked by the intakes of the device's replies and every request lane.
struct SelectedEndpoints {
    std::optional<std::string> sourceID;
    std::optional<std::string> destinationID;

    // A request sent on `route` went out on these endpoints.
    bool carry(const VerboseSuppressionRoute& route) const;
    bool carryAny(const std::vector<VerboseSuppressionRoute>& routes) const;
    // A message from `product` with `deviceID` arriving here may answer a request sent on `route`.
    bool mayAnswer(const VerboseSuppressionRoute& route, PCMProductID product, uint8_t deviceID) const;
    // Those of `routes` a message with `deviceID` arriving here may answer, whatever its product.
    std::vector<VerboseSuppressionRoute> answerable(const std::vector<VerboseSuppressionRoute>& routes,
                                                    uint8_t deviceID) const;
};

// A route's product as the log writes it ("0x11"); none without a route.
std::optional<std::string> productHexText(const std::optional<VerboseSuppressionRoute>& route);

} // namespace ostrel
