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

} // namespace ostrel
