#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {
namespace jsonfields {
class QuickValue;
}

// The device model: the product byte of every SysEx header, and the source product of a document.
enum class PCMProductID : uint8_t {
    pcm90 = 0x08,
    pcm91 = 0x11,
};

inline constexpr std::array<PCMProductID, 2> allPCMProductIDs{PCMProductID::pcm90, PCMProductID::pcm91};

constexpr std::optional<PCMProductID> pcmProductIDFromRaw(int raw)
{
    switch (raw) {
    case 0x08: return PCMProductID::pcm90;
    case 0x11: return PCMProductID::pcm91;
    default: return std::nullopt;
    }
}

constexpr uint8_t rawValue(PCMProductID product)
{
    return static_cast<uint8_t>(product);
}

// Written as the bare product byte (8 or 17); reading refuses any other number.
void to_json(nlohmann::json& j, const PCMProductID& product);
void from_json(const nlohmann::json& j, PCMProductID& product);
void readQuickly(const jsonfields::QuickValue& j, PCMProductID& product);

} // namespace ostrel
