#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// Where a zoom command or the zoom corner's menu sends the window: the full or the compact size.
enum class CantorelZoomPoint { full, compact };

inline constexpr std::array<CantorelZoomPoint, 2> allCantorelZoomPoints{CantorelZoomPoint::full,
                                                                        CantorelZoomPoint::compact};

inline constexpr std::string_view rawValue(CantorelZoomPoint point)
{
    return point == CantorelZoomPoint::full ? "full" : "compact";
}

inline std::optional<CantorelZoomPoint> cantorelZoomPoint(std::string_view raw)
{
    if (raw == "full")
        return CantorelZoomPoint::full;
    if (raw == "compact")
        return CantorelZoomPoint::compact;
    return std::nullopt;
}

} // namespace ostrel
