#pragma once

#include "protocol/PCMCustomControl.h"
#include "protocol/PCMEffect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// The stored travel of ADJUST or a Custom Control: Low and High as stored (Low may be above High,
// an inverted control) and the value at which the middle label applies.
struct CustomControlRange {
    uint8_t low = 0;
    uint8_t high = 127;
    uint8_t mid = 64;
    friend bool operator==(const CustomControlRange&, const CustomControlRange&) = default;
};

// Control index 0-3 is Custom Control 1-4, 4 is ADJUST. Without the three stored values the
// control reads 0 / 127 / 64.
CustomControlRange customControlRange(const std::optional<PCMEffect>& effect, int control);
// The name the user gave the control; none for an empty, default or "unassigned" name.
std::optional<std::string> customControlUserName(const PCMCustomControl& control, int index);
// The user name, else the first meaningful LCD label with its "@" and "$" taken out.
std::optional<std::string> customControlDisplayName(const PCMCustomControl& control, int index);
// What the control's LCD reads at a value: the label for the value's place in the range, with a
// run of "@" standing for the distance from Low and a run of "$" for the signed offset from Mid.
std::string customControlLCDText(const PCMCustomControl& labels, uint8_t value, CustomControlRange range);

} // namespace ostrel
