#pragma once

#include <optional>
#include <string_view>

namespace ostrel {

// The Edit page's mode: Go (`simple`) or Pro (`expert`), kept under "cantorelDetailMode" by the
// views that show it.
enum class CantorelDetailMode { simple, expert };

inline constexpr const char* cantorelDetailModeKey = "cantorelDetailMode";

inline constexpr std::string_view rawValue(CantorelDetailMode mode)
{
    return mode == CantorelDetailMode::simple ? "simple" : "expert";
}

inline std::optional<CantorelDetailMode> cantorelDetailMode(std::string_view raw)
{
    if (raw == "simple")
        return CantorelDetailMode::simple;
    if (raw == "expert")
        return CantorelDetailMode::expert;
    return std::nullopt;
}

} // namespace ostrel
