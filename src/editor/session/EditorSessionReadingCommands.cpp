#include "editor/session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

std::optional<bool> EditorSession::effectIdentityMatchesIfPresent(const std::optional<PCMEffect>& a, const PCMEffect& b)
{
    if (!a)
        return std::nullopt;
    return a->algorithmID == b.algorithmID && a->name == b.name && a->keywordIndices == b.keywordIndices;
}

std::string EditorSession::parameterAddressText(uint8_t type, int offset)
{
    return fmt::format("Type {}, offset {}", type, offset);
}

bool EditorSession::routeIsStillSelected(const VerboseSuppressionRoute& route) const
{
    return route.sourceID == transport_->selectedSourceID() &&
           route.destinationID == transport_->selectedDestinationID();
}

bool EditorSession::messageMatchesRoute(PCMProductID product, uint8_t messageDeviceID,
                                        const VerboseSuppressionRoute& route) const
{
    return routeIsStillSelected(route) && product == route.product && deviceIDsAgree(route.deviceID, messageDeviceID);
}

bool EditorSession::activeReadRouteIsSelected(const std::vector<VerboseSuppressionRoute>& routes) const
{
    const auto source = transport_->selectedSourceID();
    const auto destination = transport_->selectedDestinationID();
    return std::any_of(routes.begin(), routes.end(), [&](const VerboseSuppressionRoute& route) {
        return route.sourceID == source && route.destinationID == destination;
    });
}

} // namespace ostrel
