#pragma once

#include "protocol/PCMParameterValue.h"

#include <string>

namespace ostrel {

// A value as the log shows it when no display text is at hand: the number the device stores
// ("300"), or a tempo value's fraction ("1/4 tempo").
std::string rawParameterValueText(const PCMParameterValue& value);

} // namespace ostrel
