#pragma once

#include "platform/ISO8601.h"
#include "protocol/PCMEffect.h"
#include "protocol/PCMProductID.h"

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {
namespace jsonfields {
class QuickValue;
}

// One stored sound of the user's library (.pcm91native): the edited effect with the factory
// preset it was built from.
struct PCM91NativePreset {
    int64_t schemaVersion = 1;
    TimePoint createdAt{};
    TimePoint modifiedAt{};
    std::string name;
    uint8_t baseFactoryBank = 0;    // P0-P8 as 0-8
    uint8_t baseFactoryProgram = 0; // 0-49
    std::string baseFactoryName;
    PCMProductID sourceProduct = PCMProductID::pcm91;
    PCMEffect effect;

    friend bool operator==(const PCM91NativePreset&, const PCM91NativePreset&) = default;
};

void to_json(nlohmann::json& j, const PCM91NativePreset& preset);
void from_json(const nlohmann::json& j, PCM91NativePreset& preset); // every member required
void readQuickly(const jsonfields::QuickValue& j, PCM91NativePreset& preset);

} // namespace ostrel
