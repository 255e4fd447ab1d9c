#pragma once

#include "editor/session/StartupCreativeRandomDecision.h"
#include "editor/session/creative/CreativePendingActions.h"
#include "platform/Published.h"

#include <optional>

namespace ostrel {

// The Creative row's published state as the views read it; the Creative actions own it.
struct EditorSessionCreativeState {
    Published<bool>& controlsMixRandomizationLocked;
    Published<bool>& isCreativeRandomBusyStorage;
    Published<std::optional<StartupCreativeRandomDecision>>& pendingStartupCreativeRandomDecision;
};

} // namespace ostrel
