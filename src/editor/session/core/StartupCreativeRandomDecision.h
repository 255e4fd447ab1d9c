#pragma once

#include "platform/UUID.h"

#include <string>

namespace ostrel {

// The question whether a Creative action first reads the device's state for Undo or starts at once.
struct StartupCreativeRandomDecision {
    UUID id;
    std::string actionTitle;
    friend bool operator==(const StartupCreativeRandomDecision&, const StartupCreativeRandomDecision&) = default;
};

// The user's answer to that question: "Read State, Then Start", "Start Now Without Undo" or
// "Cancel" (dismissing the question counts as Cancel).
enum class StartupCreativeRandomChoice { readStateThenStart, startNowWithoutUndo, cancel };

} // namespace ostrel
