// Any frame decodes to a message or a PCMProtocolError; a decoded effect dump can be sent again and
// reads back the same.
#include "platform/Logger.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        ostrel::Logger::setSink([](auto...) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    // The first byte chooses: the rest as a whole frame, or as the payload of a VOR 91 frame whose
    // message ID is the second byte, which gets past the header checks far more often.
    std::vector<uint8_t> frame;
    if (data[0] & 1) {
        frame.assign(data + 1, data + size);
    } else if (size >= 2) {
        frame = {0xF0, 0x06, 0x11, 0x00, data[1]};
        frame.insert(frame.end(), data + 2, data + size);
        frame.push_back(0xF7);
    }
    ostrel::PCM91Message message;
    try {
        message = ostrel::PCM91SysEx::decode(frame);
    } catch (const ostrel::PCMProtocolError&) {
        return 0;
    }
    if (const auto* single = std::get_if<ostrel::PCMSingleEffectDump>(&message)) {
        if (single->bank < 128 && single->program < 128) {
            const auto again = ostrel::PCM91SysEx::decode(ostrel::PCM91SysEx::singleEffectDump(
                single->effect, single->header.deviceID, single->header.product, single->bank, single->program));
            if (again != message)
                std::abort();
        }
    }
    return 0;
}
