/*
 * Finds the active read requests that a message may belong to and formats product numbers for logs
 * and status texts.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

// A route counts only if it uses the ports selected now and its Device ID agrees; several can
// match.
std::vector<VerboseSuppressionRoute> EditorSession::matchingActiveReadRequestRoutes(uint8_t messageDeviceID) const
{
    const auto source = transport_->selectedSourceID();
    const auto destination = transport_->selectedDestinationID();
    std::vector<VerboseSuppressionRoute> result;
    for (const auto& route : reads_.routes())
        if (route.sourceID == source && route.destinationID == destination &&
            deviceIDsAgree(route.deviceID, messageDeviceID))
            result.push_back(route);
    return result;
}

std::optional<std::string> EditorSession::productHexText(const std::optional<VerboseSuppressionRoute>& route)
{
    if (!route)
        return std::nullopt;
    // Padded to two digits: 5 gives 0x05.
    return fmt::format("0x{:02X}", rawValue(route->product));
}

} // namespace ostrel
