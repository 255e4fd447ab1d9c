// Notifications from the air: the decoder takes any packet sequence without fault and never
// invents bytes; the writer, given any bytes and limit, keeps every packet within the limit and
// starts each with a header.
#include "midi/ble/BLEMIDIPacketCodec.h"
#include "midi/ble/BLEMIDIReceiveDecoder.h"

#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);

    // The first byte of each chunk gives its length: a sequence of notifications.
    ostrel::BLEMIDIReceiveDecoder decoder;
    for (size_t i = 0; i < input.size();) {
        const size_t length = std::min<size_t>(input[i], input.size() - i - 1);
        const auto packet = input.subspan(i + 1, length);
        if (decoder.decode(packet).size() > packet.size())
            std::abort();
        i += 1 + length;
    }

    if (size < 2)
        return 0;
    const int limit = input[0];
    const uint16_t stamp = static_cast<uint16_t>(input[1] << 5);
    const auto packets = ostrel::BLEMIDIPacketCodec::packets(input.subspan(2), limit, stamp);
    const size_t effective = static_cast<size_t>(limit < 3 ? 3 : limit);
    for (const auto& p : packets) {
        if (p.size() < 2 || p.size() > effective || p[0] != ostrel::BLEMIDIPacketCodec::headerByte(stamp))
            std::abort();
    }
    return 0;
}
