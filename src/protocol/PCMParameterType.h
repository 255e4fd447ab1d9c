#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// The class of a parameter address: system, Type 1 (patchable) or Type 2 (non-patchable).
enum class PCMParameterType : uint8_t {
    system = 0,
    patchable = 1,
    nonPatchable = 2,
};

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

} // namespace ostrel
