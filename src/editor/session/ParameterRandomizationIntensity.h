#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The strength of Random Parameters.
enum class ParameterRandomizationIntensity { subtle, medium, wild };

inline constexpr std::array<ParameterRandomizationIntensity, 3> allParameterRandomizationIntensities{
    ParameterRandomizationIntensity::subtle, ParameterRandomizationIntensity::medium,
    ParameterRandomizationIntensity::wild};

std::string_view rawValue(ParameterRandomizationIntensity intensity);
// Exactly "subtle", "medium" or "wild"; any other text, in any letter case, gives none.
std::optional<ParameterRandomizationIntensity> parameterRandomizationIntensity(std::string_view raw);

} // namespace ostrel
