#pragma once

#include "editor/presentation/CustomControlText.h"
#include "editor/presentation/ValueEntryFields.h"
#include "protocol/PCMEffect.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The Controls page's settings, kept apart from the Edit page's header.
namespace controls_page {
inline constexpr const char* showUnusedKey = "pcm91ControlsShowUnused";
inline constexpr const char* headerHeightKey = "pcm91ControlsHeaderHeight";
inline constexpr const char* headerCollapsedKey = "pcm91ControlsHeaderCollapsed";
inline constexpr double defaultHeaderHeight = 104;

// The Custom Controls (0-3) that have a display name, in ascending order.
std::vector<int> assignedCustomControlIndices(const PCMEffect& effect);
// The cards of the page by control index: ADJUST (4) first, the assigned Custom Controls, then,
// while "Show unassigned" is on, the others.
std::vector<int> cardIndices(const PCMEffect& effect, bool showUnused);
} // namespace controls_page

// What one control card shows of ADJUST (index 4) or a Custom Control (0-3), from the page's copy
// of the control and the session's current effect.
struct ControlCardState {
    int index = 4;
    bool isAdjust = true;
    PCMCustomControl control;
    std::optional<std::string> displayName;
    // What the preset makes of ADJUST when the control has no name of its own: the factory
    // preset's ADJUST description, else the parameters its patches connect to ADJUST.
    std::optional<std::string> adjustTarget;
    CustomControlRange range;
    uint8_t currentValue = 0;

    static ControlCardState make(int index, const PCMCustomControl& control, const std::optional<PCMEffect>& effect,
                                 std::optional<std::string> adjustTarget = std::nullopt);
    static std::optional<std::string> adjustTargetOf(const std::optional<std::string>& adjustDescription,
                                                     const std::vector<std::string>& patchDestinations);

    int lo() const { return std::min(range.low, range.high); }
    int hi() const { return std::max(range.low, range.high); }
    IntegerRange exactRange() const { return {lo(), hi()}; }
    // The knob's travel: lo to hi, or lo to lo + 1 (the knob then disabled) when the two are equal.
    double knobUpper() const { return hi() == lo() ? lo() + 1 : hi(); }
    bool knobEnabled() const { return hi() != lo(); }
    bool showsControlRow() const { return isAdjust || displayName.has_value(); }

    std::string caption() const;   // "ADJUST" or "Custom 1"
    std::string nameText() const;  // the display name, ADJUST's target, or "Not assigned"
    std::string title() const;     // the display name, "ADJUST" or "Custom 1" (the tooltip's)
    std::string lcdText() const;   // "—" on a Custom Control without a display name
    std::string rangeText() const; // Low " → " High, in stored order
    std::string limitsText() const; // "Low 100 · Mid 60 · High 20"
    std::string roleCaption() const;

    friend bool operator==(const ControlCardState&, const ControlCardState&) = default;
};

// The value Alt-click brings back: the loaded preset's, unclamped; none without a loaded preset or
// without that control in it.
std::optional<uint8_t> loadedControlValue(const std::optional<PCMEffect>& baseline, int index);

} // namespace ostrel
