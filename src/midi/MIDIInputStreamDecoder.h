#pragma once

#include "midi/MIDIChannelStreamDecoder.h"
#include "protocol/SysExStreamDecoder.h"

#include <cstdint>
#include <vector>

namespace ostrel {

// The whole input stream of one source: SysEx messages and channel messages, in the order of
// the bytes that complete them.
struct MIDIInputStreamDecoder {
    SysExStreamDecoder sysEx{1'000'000};
    MIDIChannelStreamDecoder channel;

    // One byte in; the messages it completed (never more than one).
    void append(uint8_t byte, std::vector<std::vector<uint8_t>>& completed);
    void reset();
};

} // namespace ostrel
