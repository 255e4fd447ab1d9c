#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ostrel {

// Statistics of one read on the direct route: what arrived over the air and what it decoded to, to
// explain a read that went silent or came back malformed.
struct DirectBLEIngressCapture {
    int64_t notificationCount = 0;
    int64_t rawByteCount = 0;
    int64_t decodedByteCount = 0;
    int64_t decodedStartCount = 0;
    int64_t decodedEndCount = 0;
    std::vector<uint8_t> firstRawPrefix;
    std::vector<uint8_t> firstDecodedPrefix;
    std::vector<uint8_t> lastRawSuffix;
    std::vector<uint8_t> lastDecodedSuffix;

    void record(std::span<const uint8_t> raw, std::span<const uint8_t> decoded);
    friend bool operator==(const DirectBLEIngressCapture&, const DirectBLEIngressCapture&) = default;
};

} // namespace ostrel
