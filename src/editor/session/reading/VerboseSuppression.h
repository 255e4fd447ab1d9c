#pragma once

#include "editor/session/core/SessionRouteRecords.h"
#include "midi/MIDISendResult.h"

#include <functional>
#include <optional>

namespace ostrel {

// How verbose-mode preparation ended: the confirmed route, or the error.
struct VerboseSuppressionOutcome {
    std::optional<VerboseSuppressionRoute> route;
    MIDISendResult error; // meaningful only without a route
};
using VerboseSuppressionCompletion = std::function<void(const VerboseSuppressionOutcome&)>;

} // namespace ostrel
