#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrel {

// Turns BLE-MIDI notifications back into one MIDI byte stream. A SysEx message or a running-status
// message may span several notifications, so the decoder carries that state from one packet to the
// next; timestamps are dropped unread. One per connection: reset it whenever the link is lost or
// restarted, so a half-received SysEx does not leak into the next connection.
class BLEMIDIReceiveDecoder {
public:
    // The MIDI bytes one packet carried, in order; empty for a malformed packet.
    std::vector<uint8_t> decode(std::span<const uint8_t> packet);
    void reset() { *this = BLEMIDIReceiveDecoder(); }

private:
    void handleEmitted(uint8_t byte);

    bool insideSysEx_ = false;
    std::optional<uint8_t> runningStatus_;
    int dataBytesRemaining_ = 0;
};

} // namespace ostrel
