#include "protocol/SysExStreamDecoder.h"

namespace ostrel {

SysExStreamDecoder::SysExStreamDecoder(std::ptrdiff_t maximumMessageSize) : maximumMessageSize_(maximumMessageSize) {}

void SysExStreamDecoder::reset()
{
    discard();
}

void SysExStreamDecoder::discard()
{
    current_.clear();
    isReceiving_ = false;
}

std::vector<std::vector<uint8_t>> SysExStreamDecoder::append(std::span<const uint8_t> bytes)
{
    std::vector<std::vector<uint8_t>> completed;
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size) {
        const uint8_t byte = bytes[i];
        if (byte == 0xF0) {
            current_.assign(1, 0xF0);
            isReceiving_ = true;
            ++i;
        } else if (!isReceiving_) {
            ++i;
        } else if (byte == 0xF7) {
            current_.push_back(0xF7);
            completed.push_back(std::move(current_));
            current_ = {};
            isReceiving_ = false;
            ++i;
        } else if (byte >= 0xF8) {
            ++i; // real-time bytes may fall anywhere, even inside a SysEx message
        } else if (byte >= 0x80) {
            discard();
            ++i;
        } else {
            // A run of data bytes goes in at once; the message is dropped as soon as the run would
            // take it past the limit, and what remains of it is then outside any message.
            size_t end = i + 1;
            while (end < size && bytes[end] < 0x80)
                ++end;
            const auto run = std::ptrdiff_t(end - i);
            const std::ptrdiff_t held = bufferedByteCount();
            if (held > maximumMessageSize_ || run > maximumMessageSize_ - held)
                discard();
            else
                current_.insert(current_.end(), bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return completed;
}

} // namespace ostrel
