#pragma once

#include "devicemap/DeviceMapDisplayFormulas.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

// The current raw value of a parameter of the effect being displayed, or nothing when unknown.
using DeviceMapParameterValueLookup =
    std::function<std::optional<int64_t>(const DeviceMapFactoryPresetParameterAddress&)>;

// Turns a display formula and the values of the parameters that influence it into the display
// texts of every raw value. Built once from an accepted layer; immutable, so any thread may ask.
class DeviceMapDisplayFormulaResolver {
public:
    explicit DeviceMapDisplayFormulaResolver(const DeviceMapDisplayFormulas& layer);

    // maximum + 1 texts, or nothing when a value, field, table or scale it needs is missing, an
    // index falls outside its table, or the arithmetic would leave 64 bits. `value` is called only
    // during the call, for the influencers the formula's rule reaches.
    std::optional<std::vector<std::string>> texts(const DeviceMapDisplayFormula& formula,
                                                  const DeviceMapParameterValueLookup& value) const;

private:
    std::unordered_map<std::string, std::vector<std::string>> tables_;
    std::unordered_map<std::string, DeviceMapSizeScale> scales_;
};

} // namespace ostrel
