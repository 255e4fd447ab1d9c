#pragma once

#include "protocol/PCMProductID.h"

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// The header of a received message: product byte, device ID and message ID.
struct PCMSysExHeader {
    PCMProductID product = PCMProductID::pcm91;
    uint8_t deviceID = 0;
    uint8_t messageID = 0;

    friend bool operator==(const PCMSysExHeader&, const PCMSysExHeader&) = default;
};

void to_json(nlohmann::json& j, const PCMSysExHeader& header);
void from_json(const nlohmann::json& j, PCMSysExHeader& header);

} // namespace ostrel
