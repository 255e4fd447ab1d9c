#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrel {

// Reassembles complete F0 ... F7 messages from MIDI bytes that arrive in fragments of any size.
// Real-time bytes inside a message are dropped; any other status byte, a new F0 or the size limit
// discards the partial message without a trace. Copying a decoder copies its partial message.
// Not for use from two threads at once.
class SysExStreamDecoder {
public:
    // Every user in the system passes this limit; the largest device message is far below it.
    static constexpr std::ptrdiff_t standardMaximumMessageSize = 1'000'000;

    explicit SysExStreamDecoder(std::ptrdiff_t maximumMessageSize);

    // The messages these bytes completed, in the order their F7 arrived.
    std::vector<std::vector<uint8_t>> append(std::span<const uint8_t> bytes);
    // Discards any partial message; the limit stays.
    void reset();

    // Bytes held for one partial message, F0 included; a completed message is at most one more.
    std::ptrdiff_t maximumMessageSize() const { return maximumMessageSize_; }
    void setMaximumMessageSize(std::ptrdiff_t limit) { maximumMessageSize_ = limit; }
    bool isReceiving() const { return isReceiving_; }
    std::ptrdiff_t bufferedByteCount() const { return std::ptrdiff_t(current_.size()); }

private:
    void discard();

    std::ptrdiff_t maximumMessageSize_;
    std::vector<uint8_t> current_;
    bool isReceiving_ = false;
};

} // namespace ostrel
