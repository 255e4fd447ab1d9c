/*
 * Names the two view modes and converts each to and from the word the presentation model stores
 * for it; the two conversions have to stay inverses.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// The window's view mode: the View menu's "Simple View" and "Expert View".
enum class CantorelViewMode { simple, expert };

inline constexpr std::array<CantorelViewMode, 2> allCantorelViewModes{CantorelViewMode::simple,
                                                                      CantorelViewMode::expert};

inline constexpr std::string_view rawValue(CantorelViewMode mode)
{
    return mode == CantorelViewMode::simple ? "simple" : "expert";
}

inline std::optional<CantorelViewMode> cantorelViewMode(std::string_view raw)
{
    // The match is exact, so "Simple" with a capital letter gives none.
    if (raw == "simple")
        return CantorelViewMode::simple;
    if (raw == "expert")
        return CantorelViewMode::expert;
    return std::nullopt;
}

} // namespace ostrel
