#pragma once

#include "protocol/PCMParameterValue.h"

#include <cstdint>
#include <string>

namespace ostrel {

// A value as the log shows it when no display text is at hand: the number the device stores
// ("300"), or a tempo value's fraction ("1/4 tempo").
std::string rawParameterValueText(const PCMParameterValue& value);
// A parameter's address as the log and the alerts name it: "Type 1, offset 34".
std::string parameterAddressText(uint8_t type, int offset);

} // namespace ostrel
