#pragma once

#include "protocol/PCMParameterType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// A parameter address as the device map writes it: the raw parameter class and the offset.
struct DeviceMapFactoryPresetParameterAddress {
    uint8_t type = 0;
    uint8_t offset = 0;

    // No value for a class byte the protocol does not know.
    std::optional<PCMParameterType> parameterType() const { return pcmParameterTypeFromRaw(type); }

    friend bool operator==(const DeviceMapFactoryPresetParameterAddress&,
                           const DeviceMapFactoryPresetParameterAddress&) = default;
};

void to_json(nlohmann::json& j, const DeviceMapFactoryPresetParameterAddress& value);
void from_json(const nlohmann::json& j, DeviceMapFactoryPresetParameterAddress& value);

} // namespace ostrel

template <> struct std::hash<ostrel::DeviceMapFactoryPresetParameterAddress> {
    size_t operator()(const ostrel::DeviceMapFactoryPresetParameterAddress& a) const noexcept
    {
        return (static_cast<size_t>(a.type) << 8) | a.offset;
    }
};
