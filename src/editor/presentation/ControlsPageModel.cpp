/*
 * Works out which control cards the Controls page lists and what each one shows. cardIndices picks
 * and orders the control indices, and make builds the state for one index from the page's copy of
 * the control and the current effect. The text methods then read only that finished state. Naming,
 * ranges and LCD text come from the customControl functions, so a card follows their rules.
 */
#include "editor/presentation/ControlsPageModel.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel {

namespace controls_page {

std::vector<int> assignedCustomControlIndices(const PCMEffect& effect)
{
    std::vector<int> indices;
    for (int i = 0; i < int(effect.customControls.size()); ++i)
        if (customControlDisplayName(effect.customControls[size_t(i)], i))
            indices.push_back(i);
    return indices;
}

std::vector<int> cardIndices(const PCMEffect& effect, bool showUnused)
{
    // With four Custom Controls of which 1 and 3 are assigned, the result is 4, 1, 3, and with
    // showUnused on it is 4, 1, 3, 0, 2.
    std::vector<int> cards{PCMCustomControl::adjustID};
    const auto assigned = assignedCustomControlIndices(effect);
    cards.insert(cards.end(), assigned.begin(), assigned.end());
    if (showUnused)
        for (int i = 0; i < int(effect.customControls.size()); ++i)
            if (std::find(assigned.begin(), assigned.end(), i) == assigned.end())
                cards.push_back(i);
    return cards;
}

} // namespace controls_page

ControlCardState ControlCardState::make(int index, const PCMCustomControl& control,
                                        const std::optional<PCMEffect>& effect, std::optional<std::string> adjustTarget)
{
    ControlCardState state;
    state.index = index;
    state.isAdjust = index == PCMCustomControl::adjustID;
    state.control = control;
    state.displayName = customControlDisplayName(control, index);
    if (state.isAdjust)
        state.adjustTarget = std::move(adjustTarget);
    state.range = customControlRange(effect, index);
    // Without an effect the range stays at its default and the copy's last value is shown
    // unclamped.
    if (!effect) {
        state.currentValue = control.lastValue;
        return state;
    }
    // The effect's value replaces the one in the page's copy, which stays in use only for an index
    // the effect does not hold.
    uint8_t live = control.lastValue;
    if (state.isAdjust)
        live = effect->adjust.lastValue;
    else if (index >= 0 && index < int(effect->customControls.size()))
        live = effect->customControls[size_t(index)].lastValue;
    // lo() and hi() read state.range, so the range must be set before this. They also put an
    // inverted range in order, as std::clamp requires: with Low 100 and High 20, a live value of
    // 110 becomes 100.
    state.currentValue = uint8_t(std::clamp<int>(live, state.lo(), state.hi()));
    return state;
}

std::string ControlCardState::caption() const
{
    return isAdjust ? "ADJUST" : fmt::format("Custom {}", index + 1);
}

std::optional<std::string> ControlCardState::adjustTargetOf(const std::optional<std::string>& adjustDescription,
                                                            const std::vector<std::string>& patchDestinations)
{
    // An empty description counts as none, so the patch destinations get their turn: "A" and "B"
    // become "A, B".
    if (adjustDescription && !adjustDescription->empty())
        return adjustDescription;
    if (patchDestinations.empty())
        return std::nullopt;
    std::string joined;
    for (const auto& destination : patchDestinations)
        joined += (joined.empty() ? "" : ", ") + destination;
    return joined;
}

std::string ControlCardState::nameText() const
{
    if (displayName)
        return *displayName;
    // ADJUST without a name still does what its patches say: "Not assigned" would deny it.
    if (adjustTarget)
        return *adjustTarget;
    return "Not assigned";
}

std::string ControlCardState::title() const
{
    // Unlike nameText, this ignores the ADJUST target and falls back to the caption.
    return displayName ? *displayName : caption();
}

std::string ControlCardState::lcdText() const
{
    // ADJUST always has its knob, so its value shows beside it even without a name.
    return displayName || isAdjust ? customControlLCDText(control, currentValue, range) : "\u2014";
}

std::string ControlCardState::rangeText() const
{
    return fmt::format("{} \u2192 {}", range.low, range.high);
}

std::string ControlCardState::limitsText() const
{
    return fmt::format("Low {} \u00b7 Mid {} \u00b7 High {}", range.low, range.mid, range.high);
}

std::string ControlCardState::roleCaption() const
{
    return isAdjust ? "Front-panel ADJUST control" : "Preset-specific performance control";
}

std::optional<uint8_t> loadedControlValue(const std::optional<PCMEffect>& baseline, int index)
{
    if (!baseline)
        return std::nullopt;
    // ADJUST is stored apart from customControls, so it is handled before the bounds check, which
    // would reject index 4 in a preset with four Custom Controls.
    if (index == PCMCustomControl::adjustID)
        return baseline->adjust.lastValue;
    if (index < 0 || index >= int(baseline->customControls.size()))
        return std::nullopt;
    return baseline->customControls[size_t(index)].lastValue;
}

} // namespace ostrel
