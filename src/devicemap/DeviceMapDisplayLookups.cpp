/*
 * Answers questions about displays from the indexes of a loaded map: what influences a display,
 * which displays are influenced, and which formula applies. Lookups share a key of algorithm, type
 * and offset, and hand out copies. displayFormulaTexts() additionally keeps results in a cache
 * guarded by a lock, keyed by the formula's address and the current values of its influencers.
 */
#include "devicemap/DeviceMap.h"

#include <algorithm>

#include <fmt/format.h>

namespace ostrel {

namespace {
// Compared before an insert with "greater than", so the cache can hold 4097 results before it is
// emptied.
constexpr size_t formulaTextCacheLimit = 4096;
}

std::vector<DeviceMapDisplayInfluence> DeviceMap::displayInfluencers(uint8_t algorithmID, PCMParameterType type,
                                                                     uint8_t offset) const
{
    const auto found = displayInfluencersByKey_.find(TempoParameterKey{algorithmID, rawValue(type), offset});
    if (found == displayInfluencersByKey_.end())
        return {};
    return *found->second;
}

bool DeviceMap::isVerifiedIndependent(uint8_t algorithmID, PCMParameterType type, uint8_t offset) const
{
    return independentDisplayKeys_.contains(TempoParameterKey{algorithmID, rawValue(type), offset});
}

std::vector<DeviceMapFactoryPresetParameterAddress> DeviceMap::influencedDisplays(uint8_t algorithmID) const
{
    std::vector<DeviceMapFactoryPresetParameterAddress> displays;
    // The index covers all algorithms, so it is scanned in full; the sort then gives an order by
    // type and offset that does not depend on the index.
    for (const auto& [key, influencers] : displayInfluencersByKey_)
        if (key.algorithmID == algorithmID)
            displays.push_back({key.type, key.offset});
    std::sort(displays.begin(), displays.end(),
              [](const auto& a, const auto& b) { return a.type != b.type ? a.type < b.type : a.offset < b.offset; });
    return displays;
}

std::optional<DeviceMapDisplayFormula> DeviceMap::displayFormula(uint8_t algorithmID, PCMParameterType type,
                                                                 uint8_t offset) const
{
    const auto found = displayFormulasByKey_.find(TempoParameterKey{algorithmID, rawValue(type), offset});
    if (found == displayFormulasByKey_.end())
        return std::nullopt;
    return *found->second;
}

// Algorithm 12, type 1, offset 4 with a first influencer at 100 and a second one unknown gives
// "12/1/4@100,-". The dash keeps an unknown value apart from 0. The formula's other fields are not
// in the key, so formulas with the same address share their cached texts.
std::string DeviceMap::displayFormulaTextKey(const DeviceMapDisplayFormula& formula,
                                             const DeviceMapParameterValueLookup& value)
{
    std::string key = fmt::format("{}/{}/{}@", formula.algorithmID, formula.type, formula.offset);
    bool first = true;
    for (const auto& address : formula.influencers()) {
        if (!first)
            key += ',';
        first = false;
        if (const auto current = value(address))
            key += fmt::format("{}", *current);
        else
            key += '-';
    }
    return key;
}

std::optional<std::vector<std::string>> DeviceMap::displayFormulaTexts(const DeviceMapDisplayFormula& formula,
                                                                       const DeviceMapParameterValueLookup& value) const
{
    if (!displayFormulaResolver_)
        return std::nullopt;
    // The lookup is asked here and again by the resolver, so it must give the same answers
    // throughout the call; otherwise texts would be stored under a key for other values.
    auto key = displayFormulaTextKey(formula, value);

    // A miss is computed under the lock, so concurrent misses run one after another.
    std::lock_guard lock(formulaTextsLock_);
    if (const auto cached = formulaTexts_.find(key); cached != formulaTexts_.end())
        return cached->second;
    auto texts = displayFormulaResolver_->texts(formula, value);
    // The cache is emptied as a whole, without tracking which results were used last; dropped
    // texts are computed again when asked for.
    if (formulaTexts_.size() > formulaTextCacheLimit)
        formulaTexts_.clear();
    // A result of nothing is stored as well, so a formula that can't be resolved for these values
    // is not tried again while the entry remains.
    formulaTexts_.emplace(std::move(key), texts);
    return texts;
}

} // namespace ostrel
