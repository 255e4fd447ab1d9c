// Any block decodes to an effect or a PCMProtocolError; a decoded effect encodes and decodes back
// to itself.
#include "platform/Logger.h"
#include "protocol/PCMEffectCodec.h"
#include "protocol/PCMProtocolError.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        ostrel::Logger::setSink([](auto...) {});
        return true;
    }();
    (void)quiet;
    const std::span<const uint8_t> block(data, size);
    ostrel::PCMEffect effect;
    try {
        effect = ostrel::PCMEffectCodec::decode(block);
    } catch (const ostrel::PCMProtocolError&) {
        return 0;
    }
    // A decoded effect is always encodable, and what it encodes to reads back the same.
    const auto encoded = ostrel::PCMEffectCodec::encode(effect);
    if (encoded.size() != 1168 || ostrel::PCMEffectCodec::decode(encoded) != effect)
        std::abort();
    return 0;
}
