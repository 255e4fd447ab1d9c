#pragma once

#include "editor/presentation/CustomControlText.h"

#include <optional>
#include <string>

namespace ostrel {

// What the card of ADJUST or a Custom Control shows and commits, read from the edited effect on
// every render: its range, its value clamped into it, its title and LCD words. Index 0-3 is
// Custom Control 1-4, 4 is ADJUST.
struct SoftRowControlCardModel {
    int index = 4;
    PCMCustomControl control;
    bool isAdjust = true;
    std::optional<std::string> titleOverride;

    CustomControlRange range(const std::optional<PCMEffect>& effect) const;
    uint8_t lower(const std::optional<PCMEffect>& effect) const;
    uint8_t upper(const std::optional<PCMEffect>& effect) const;
    // The stored value: the effect's own record of the control when it has one.
    uint8_t rawValue(const std::optional<PCMEffect>& effect) const;
    uint8_t currentValue(const std::optional<PCMEffect>& effect) const;
    std::string title(const std::optional<std::string>& factoryAdjustDescription) const;
    std::string lcdText(const std::optional<PCMEffect>& effect) const;
    // Low " → " High, in stored order.
    static std::string rangeText(CustomControlRange range);
    // A slider's value, rounded half away from zero and clamped into the range.
    uint8_t committedValue(double value, const std::optional<PCMEffect>& effect) const;
    // The loaded preset's value of the control, unclamped; none without a baseline that has it.
    std::optional<uint8_t> loadedValue(const std::optional<PCMEffect>& baseline) const;
    // The card's tooltip: title, range, and how to restore the loaded value.
    static std::string tooltip(const std::string& title, const std::string& rangeText);
};

} // namespace ostrel
