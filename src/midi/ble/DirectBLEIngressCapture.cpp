/*
 * Accumulates totals over the notifications of a read and keeps at most 16 bytes from each end of
 * the raw and decoded data, so its size stays bounded however long the read is.
 */
#include "midi/ble/DirectBLEIngressCapture.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr size_t kEdge = 16;

std::vector<uint8_t> prefix(std::span<const uint8_t> bytes)
{
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kEdge))};
}

// 20 bytes give the last 16 and 5 bytes give all 5; without the minimum the iterator would pass
// the beginning.
std::vector<uint8_t> suffix(std::span<const uint8_t> bytes)
{
    return {bytes.end() - static_cast<std::ptrdiff_t>(std::min(bytes.size(), kEdge)), bytes.end()};
}

} // namespace

void DirectBLEIngressCapture::record(std::span<const uint8_t> raw, std::span<const uint8_t> decoded)
{
    ++notificationCount;
    rawByteCount += static_cast<int64_t>(raw.size());
    decodedByteCount += static_cast<int64_t>(decoded.size());
    decodedStartCount += std::count(decoded.begin(), decoded.end(), uint8_t{0xF0});
    decodedEndCount += std::count(decoded.begin(), decoded.end(), uint8_t{0xF7});
    if (firstRawPrefix.empty())
        firstRawPrefix = prefix(raw);
    if (!decoded.empty() && firstDecodedPrefix.empty())
        firstDecodedPrefix = prefix(decoded);
    // Replaced on every call, whereas a notification that decodes to nothing leaves the last
    // decoded suffix in place.
    lastRawSuffix = suffix(raw);
    if (!decoded.empty())
        lastDecodedSuffix = suffix(decoded);
}

} // namespace ostrel
