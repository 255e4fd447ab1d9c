#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The tooltips of the parameter controls: the device's terse names ("RvbOutLvl", "Mstr Fbk") are
// spelled out into a help key, which picks a one-sentence explanation.
class ParameterHelp {
public:
    static std::string helpKey(std::string_view text);
    static std::string expandedName(std::string_view word);
    static std::optional<std::string> summary(std::string_view parameterName,
                                              const std::optional<std::string>& rowName);

    struct TooltipRequest {
        std::string title;
        std::optional<std::string> parameterName;
        std::optional<std::string> rowName;
        std::optional<std::string> rangeText;
        std::vector<std::string> linkedNames;
        std::optional<std::string> displayText;
    };
    // Finished tooltips are kept in one process-wide cache.
    static std::string tooltip(const TooltipRequest& request);

    static void clearTooltipCacheForTesting();
};

} // namespace ostrel
