#pragma once

#include "protocol/PCMEffect.h"

#include <string>

namespace ostrel {

// A sound told apart from others by its name alone: every other field is the same.
inline PCMEffect soundNamed(const std::string& name)
{
    PCMEffect effect;
    effect.name = name;
    return effect;
}

} // namespace ostrel
