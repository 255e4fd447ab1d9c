/*
 * Compares the endpoints, product and device ID recorded in a route with the current selection and
 * an arriving message. The other methods build on carry, so changing the selection shuts out
 * routes of the former one in all of them.
 */
#include "editor/session/core/SelectedEndpoints.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

bool SelectedEndpoints::carry(const VerboseSuppressionRoute& route) const
{
    // While an endpoint is unselected its ID is empty and equals no ID that a route holds.
    return route.sourceID == sourceID && route.destinationID == destinationID;
}

bool SelectedEndpoints::carryAny(const std::vector<VerboseSuppressionRoute>& routes) const
{
    // An empty list gives false.
    return std::any_of(routes.begin(), routes.end(),
                       [this](const VerboseSuppressionRoute& route) { return carry(route); });
}

bool SelectedEndpoints::mayAnswer(const VerboseSuppressionRoute& route, PCMProductID product, uint8_t deviceID) const
{
    // Unlike answerable, this also requires the product to match.
    return carry(route) && product == route.product && deviceIDsAgree(route.deviceID, deviceID);
}

std::vector<VerboseSuppressionRoute> SelectedEndpoints::answerable(const std::vector<VerboseSuppressionRoute>& routes,
                                                                   uint8_t deviceID) const
{
    std::vector<VerboseSuppressionRoute> result;
    for (const auto& route : routes)
        if (carry(route) && deviceIDsAgree(route.deviceID, deviceID))
            result.push_back(route);
    return result;
}

std::optional<std::string> productHexText(const std::optional<VerboseSuppressionRoute>& route)
{
    if (!route)
        return std::nullopt;
    return fmt::format("0x{:02X}", rawValue(route->product));
}

} // namespace ostrel
