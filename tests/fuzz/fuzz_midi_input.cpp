// Any input stream yields only well-formed messages: whole SysEx frames, and channel messages of
// the length their status byte gives, each with its status first and 7-bit data after it.
#include "midi/MIDIInputStreamDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ostrel::MIDIInputStreamDecoder decoder;
    std::vector<std::vector<uint8_t>> messages;
    for (size_t i = 0; i < size; ++i) {
        const size_t before = messages.size();
        decoder.append(data[i], messages);
        if (messages.size() > before + 1) // one byte completes at most one message
            std::abort();
    }
    for (const auto& m : messages) {
        if (m.empty())
            std::abort();
        const bool dataOK = std::all_of(m.begin() + 1, m.end() - (m.front() == 0xF0 ? 1 : 0),
                                        [](uint8_t b) { return b < 0x80; });
        if (!dataOK)
            std::abort();
        if (m.front() == 0xF0) {
            if (m.size() < 2 || m.back() != 0xF7)
                std::abort();
            continue;
        }
        const uint8_t kind = m.front() & 0xF0;
        if (m.front() < 0x80 || m.front() > 0xEF || m.size() != ((kind == 0xC0 || kind == 0xD0) ? 2u : 3u))
            std::abort();
    }
    return 0;
}
