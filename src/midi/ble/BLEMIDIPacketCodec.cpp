/*
 * Splits MIDI bytes into packets by one of two layouts: packets() picks the one for a complete
 * SysEx or the one for a mixed stream. Both fill a PacketList, which starts each packet with the
 * header, and ask it for room before they append. Nothing is kept between calls, so running status
 * starts out unknown each time.
 */
#include "midi/ble/BLEMIDIPacketCodec.h"

#include <algorithm>
#include <ctime>

namespace ostrel::BLEMIDIPacketCodec {
namespace {

using Packet = std::vector<uint8_t>;

// Collects finished packets while one is being filled. The open packet holds its header from the
// start, so a size of 1 means it is still empty. append() does not check the limit; callers ask
// wouldOverflow() first.
class PacketList {
public:
    PacketList(uint8_t header, size_t limit) : header_(header), limit_(limit) { current_.push_back(header_); }

    size_t size() const { return current_.size(); }
    bool holdsOnlyHeader() const { return current_.size() == 1; }
    bool wouldOverflow(size_t space) const { return current_.size() + space > limit_; }
    void append(uint8_t byte) { current_.push_back(byte); }

    // Keeps the packet unless it holds nothing but its header, then begins the next one.
    void close(bool keepAlways = false)
    {
        if (keepAlways || current_.size() > 1)
            closed_.push_back(std::move(current_));
        // The moved-from vector is cleared to bring it back to a known state before reuse.
        current_.clear();
        current_.push_back(header_);
    }

    std::vector<Packet> take() { return std::move(closed_); }

private:
    uint8_t header_;
    size_t limit_;
    Packet current_;
    std::vector<Packet> closed_;
};

// Expects F0 first and F7 last; the loop handles only the bytes between. With a limit of 5, F0 01
// 02 03 F7 becomes [header, stamp, F0, 01, 02] and [header, 03, stamp, F7].
std::vector<Packet> sysExLayout(std::span<const uint8_t> bytes, size_t limit, uint8_t header, uint8_t stamp)
{
    PacketList list(header, limit);
    list.append(stamp);
    list.append(0xF0);
    for (size_t i = 1; i + 1 < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        const bool realTime = b >= 0xF8;
        if (list.wouldOverflow(realTime ? 2 : 1))
            list.close();
        // Continuation packets carry no timestamp before their data; a real-time byte in the
        // middle of the message always gets its own.
        if (realTime)
            list.append(stamp);
        list.append(b);
    }
    // The closing stamp and F7 must share a packet, so room for both is needed.
    if (list.wouldOverflow(2))
        list.close();
    list.append(stamp);
    list.append(0xF7);
    list.close(true);
    return list.take();
}

// Follows the message structure only to decide where timestamps go; the input bytes themselves
// pass through unchanged and in order.
std::vector<Packet> streamLayout(std::span<const uint8_t> bytes, size_t limit, uint8_t header, uint8_t stamp)
{
    PacketList list(header, limit);
    bool insideSysEx = false;
    int runningStatus = -1; // none
    int remaining = 0;
    for (const uint8_t b : bytes) {
        bool needsTimestamp = false;
        if (insideSysEx) {
            if (b == 0xF7) {
                insideSysEx = false;
                runningStatus = -1;
                remaining = 0;
            }
            needsTimestamp = b >= 0x80;
        } else if (b >= 0xF8) {
            // Real-time bytes may fall inside another message, so running status and the remaining
            // count are left alone.
            needsTimestamp = true;
        } else if (b < 0x80) {
            if (remaining > 0) {
                --remaining;
            } else {
                // A data byte beyond the current message starts a new one under running status and
                // gets a stamp. For 90 3C 40 3E 40 the count goes 2, 1, 0; then 3E is stamped and
                // leaves 1 for the last byte.
                needsTimestamp = true;
                if (runningStatus >= 0)
                    remaining = midiRunningStatusRemainder(static_cast<uint8_t>(runningStatus));
            }
        } else if (b < 0xF0) {
            runningStatus = b;
            remaining = midiDataByteCount(b);
            needsTimestamp = true;
        } else {
            runningStatus = -1;
            remaining = midiDataByteCount(b);
            insideSysEx = b == 0xF0;
            needsTimestamp = true;
        }
        // A packet never begins with a bare data byte in this layout.
        const size_t space = (needsTimestamp || list.holdsOnlyHeader()) ? 2 : 1;
        if (list.wouldOverflow(space))
            list.close();
        // Tested again because close() may just have begun a new packet, where even a data byte
        // needs a stamp. The minimum limit of 3 leaves room for that.
        if (needsTimestamp || list.holdsOnlyHeader())
            list.append(stamp);
        list.append(b);
    }
    list.close();
    return list.take();
}

} // namespace

std::vector<std::vector<uint8_t>> packets(std::span<const uint8_t> bytes, int maximumPacketSize, uint16_t timestamp)
{
    if (bytes.empty())
        return {};
    // Three bytes hold a header, a stamp and one MIDI byte. The maximum is taken before the cast,
    // so a negative size becomes 3 and not a huge number.
    const size_t limit = static_cast<size_t>(std::max(maximumPacketSize, 3));
    const uint8_t header = headerByte(timestamp);
    const uint8_t stamp = timestampByte(timestamp);
    if (bytes.front() == 0xF0 && bytes.back() == 0xF7)
        return sysExLayout(bytes, limit, header, stamp);
    return streamLayout(bytes, limit, header, stamp);
}

uint16_t currentTimestamp()
{
    timespec uptime{};
    clock_gettime(CLOCK_MONOTONIC, &uptime);
    const uint64_t nanoseconds =
        static_cast<uint64_t>(uptime.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(uptime.tv_nsec);
    // The 13-bit value wraps every 8.192 s: 9000 ms gives 808, which headerByte turns into 0x86
    // and timestampByte into 0xA8.
    return static_cast<uint16_t>((nanoseconds / 1'000'000ull) % 8192ull);
}

} // namespace ostrel::BLEMIDIPacketCodec
