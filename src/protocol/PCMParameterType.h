#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// The class of a parameter address: system, Type 1 (patchable) or Type 2 (non-patchable).
enum class PCMParameterType : uint8_t {
    system = 0,
    patchable = 1,
    nonPatchable = 2,
};

inline constexpr std::array<PCMParameterType, 3> allPCMParameterTypes{
    PCMParameterType::system, PCMParameterType::patchable, PCMParameterType::nonPatchable};

constexpr std::optional<PCMParameterType> pcmParameterTypeFromRaw(int raw)
{
    switch (raw) {
    case 0: return PCMParameterType::system;
    case 1: return PCMParameterType::patchable;
    case 2: return PCMParameterType::nonPatchable;
    default: return std::nullopt;
    }
}

constexpr uint8_t rawValue(PCMParameterType type)
{
    return static_cast<uint8_t>(type);
}

// Written as the raw value; reading refuses a number with no type.
void to_json(nlohmann::json& j, const PCMParameterType& type);
void from_json(const nlohmann::json& j, PCMParameterType& type);

} // namespace ostrel
