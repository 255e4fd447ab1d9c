#pragma once

#include <cstdint>
#include <vector>

namespace ostrel {

// A frame with the given payload, checksum-free kinds only.
inline std::vector<uint8_t> frame(uint8_t messageID, std::vector<uint8_t> payload, uint8_t product = 0x11,
                                  uint8_t deviceID = 0)
{
    std::vector<uint8_t> m;
    m.reserve(payload.size() + 6);
    for (uint8_t byte : {uint8_t(0xF0), uint8_t(0x06), product, deviceID, messageID})
        m.push_back(byte);
    for (uint8_t byte : payload)
        m.push_back(byte);
    m.push_back(0xF7);
    return m;
}

} // namespace ostrel
