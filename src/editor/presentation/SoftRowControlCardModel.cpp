/*
 * Works out what a soft row card displays and commits from the effect handed in on each call, so
 * nothing is cached and a changed effect shows at the next call. The range gives sorted bounds,
 * the bounds limit the stored value, and the LCD text and the committed value build on that.
 */
#include "editor/presentation/SoftRowControlCardModel.h"

#include "editor/catalog/ParameterHelp.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

CustomControlRange SoftRowControlCardModel::range(const std::optional<PCMEffect>& effect) const
{
    return customControlRange(effect, index);
}

uint8_t SoftRowControlCardModel::lower(const std::optional<PCMEffect>& effect) const
{
    const auto r = range(effect);
    // A control may store its range downwards: low 90 and high 10 give 10 here and 90 from upper.
    // std::clamp in currentValue and committedValue needs the bounds in that order.
    return std::min(r.low, r.high);
}

uint8_t SoftRowControlCardModel::upper(const std::optional<PCMEffect>& effect) const
{
    const auto r = range(effect);
    return std::max(r.low, r.high);
}

uint8_t SoftRowControlCardModel::rawValue(const std::optional<PCMEffect>& effect) const
{
    if (!effect)
        return control.lastValue;
    if (isAdjust)
        return effect->adjust.lastValue;
    // An index the effect has no entry for falls back to the card's own copy instead of reading
    // past the vector.
    if (index >= 0 && index < int(effect->customControls.size()))
        return effect->customControls[size_t(index)].lastValue;
    return control.lastValue;
}

uint8_t SoftRowControlCardModel::currentValue(const std::optional<PCMEffect>& effect) const
{
    return std::clamp(rawValue(effect), lower(effect), upper(effect));
}

std::string SoftRowControlCardModel::title(const std::optional<std::string>& factoryAdjustDescription) const
{
    if (titleOverride)
        return *titleOverride;
    if (auto name = customControlDisplayName(control, index))
        return *name;
    if (isAdjust)
        return factoryAdjustDescription.value_or("Preset ADJUST");
    return "Custom " + std::to_string(index + 1);
}

std::string SoftRowControlCardModel::lcdText(const std::optional<PCMEffect>& effect) const
{
    return customControlLCDText(control, currentValue(effect), range(effect));
}

std::string SoftRowControlCardModel::rangeText(CustomControlRange range)
{
    return std::to_string(int(range.low)) + " → " + std::to_string(int(range.high));
}

uint8_t SoftRowControlCardModel::committedValue(double value, const std::optional<PCMEffect>& effect) const
{
    // NaN would pass through std::clamp and has no defined conversion to uint8_t, so a non-finite
    // value commits the current one. With a range of 10 to 90, 42.5 gives 43 and 200 gives 90.
    const double rounded = std::isfinite(value) ? std::round(value) : double(currentValue(effect));
    return uint8_t(std::clamp(rounded, double(lower(effect)), double(upper(effect))));
}

std::optional<uint8_t> SoftRowControlCardModel::loadedValue(const std::optional<PCMEffect>& baseline) const
{
    if (!baseline)
        return std::nullopt;
    // The index decides here while rawValue asks isAdjust, so the two fields have to agree.
    if (index == 4)
        return baseline->adjust.lastValue;
    if (index >= 0 && index < int(baseline->customControls.size()))
        return baseline->customControls[size_t(index)].lastValue;
    return std::nullopt;
}

std::string SoftRowControlCardModel::tooltip(const std::string& title, const std::string& rangeText)
{
    return ParameterHelp::tooltip({title, std::nullopt, std::nullopt, rangeText, {}, std::nullopt});
}

} // namespace ostrel
