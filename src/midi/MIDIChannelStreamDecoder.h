#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// Picks channel messages (note, controller, program change…) out of a raw MIDI byte stream, with
// running status. System messages are stepped over and never delivered.
struct MIDIChannelStreamDecoder {
    std::optional<uint8_t> runningStatus;
    std::vector<uint8_t> dataBytes;
    bool insideSysEx = false;

    // One byte in; the channel message it completed, if any.
    std::optional<std::vector<uint8_t>> append(uint8_t byte);
    void reset();
};

} // namespace ostrel
