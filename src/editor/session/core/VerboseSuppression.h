#pragma once

#include "editor/session/core/SessionRouteRecords.h"
#include "midi/MIDISendResult.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

// How verbose-mode preparation ended: the confirmed route, or the error.
struct VerboseSuppressionOutcome {
    std::optional<VerboseSuppressionRoute> route;
    MIDISendResult error; // meaningful only without a route
};
using VerboseSuppressionCompletion = std::function<void(const VerboseSuppressionOutcome&)>;

// The completion for a caller that takes the route the command went out on, or none and the
// error's text.
inline VerboseSuppressionCompletion onVerboseModeRoute(
    std::function<void(const std::optional<VerboseSuppressionRoute>& route, const std::string& error)> done)
{
    return [done = std::move(done)](const VerboseSuppressionOutcome& outcome) {
        done(outcome.route, outcome.route ? std::string() : outcome.error.errorDescription());
    };
}

} // namespace ostrel
