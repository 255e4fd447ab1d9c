#pragma once

#include "protocol/PCMEffect.h"

namespace ostrel {

// The effect as a user register of the device keeps it: connected non-tempo patch points snapped
// to the 64 steps the register stores, unused points zeroed, unconnected patches emptied.
PCMEffect normalizedForRegisterStorage(const PCMEffect& effect);

} // namespace ostrel
