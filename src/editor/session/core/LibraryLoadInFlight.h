#pragma once

#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "platform/UUID.h"

#include <optional>

namespace ostrel {

// The Library preset load as the intakes of the device's replies judge a message by it: the load's
// token (and the one its request went out with), the route it went out on, the preset it waits for,
// and whether its Single Effect Dump is still to come.
struct LibraryLoadInFlight {
    std::optional<UUID> token;
    std::optional<UUID> sentToken;
    std::optional<VerboseSuppressionRoute> route;
    std::optional<PCMLibraryPreset> awaitedPreset;
    bool awaitsBuffer = false;
};

} // namespace ostrel
