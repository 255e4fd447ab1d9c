/*
 * Converts between the randomization strengths and their texts, with rawValue as the single source
 * of the spelling for both directions.
 */
#include "editor/session/ParameterRandomizationIntensity.h"

namespace ostrel {

std::string_view rawValue(ParameterRandomizationIntensity intensity)
{
    switch (intensity) {
    case ParameterRandomizationIntensity::subtle: return "subtle";
    case ParameterRandomizationIntensity::medium: return "medium";
    case ParameterRandomizationIntensity::wild: return "wild";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

std::optional<ParameterRandomizationIntensity> parameterRandomizationIntensity(std::string_view raw)
{
    for (auto intensity : allParameterRandomizationIntensities)
        if (rawValue(intensity) == raw)
            return intensity;
    return std::nullopt;
}

} // namespace ostrel
