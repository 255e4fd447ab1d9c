#pragma once

#include "protocol/PCMParameterType.h"

#include <cstdint>

namespace ostrel {

class DeviceMap;

// A parameter slot of a known algorithm that `map` does not describe as a live parameter: missing,
// without a range, marked inactive, or named "?" in group "?". False without a map, for an
// algorithm the map does not know and for an offset outside 0-255.
bool isPlaceholderParameter(const DeviceMap* map, uint8_t algorithmID, PCMParameterType type, int offset);

} // namespace ostrel
