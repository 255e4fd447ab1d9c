/*
 * Feeds each byte to both decoders, SysEx first, so both see the whole stream; they are also reset
 * together to stay in step.
 */
#include "midi/MIDIInputStreamDecoder.h"

namespace ostrel {

void MIDIInputStreamDecoder::append(uint8_t byte, std::vector<std::vector<uint8_t>>& completed)
{
    const uint8_t one[1] = {byte};
    for (auto& message : sysEx.append(std::span<const uint8_t>(one, 1)))
        completed.push_back(std::move(message));
    if (auto message = channel.append(byte))
        completed.push_back(std::move(*message));
}

void MIDIInputStreamDecoder::reset()
{
    sysEx.reset();
    channel.reset();
}

} // namespace ostrel
