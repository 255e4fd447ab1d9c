// Any .syx file gives its dumps or a PCMDumpFileError, and nothing else.
#include "platform/Logger.h"
#include "protocol/PCMDumpFileCodec.h"
#include "protocol/PCMDumpFileError.h"

#include <cstdlib>
#include <span>

// Gives the same bytes to the raw message splitter and to the full decoder, each in its own try
// block, so a refusal by the first still lets the second run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        ostrel::Logger::setSink([](auto...) {});
        return true;
    }();
    (void)quiet;
    const std::span<const uint8_t> file(data, size);
    try {
        size_t total = 0;
        for (const auto& message : ostrel::PCMDumpFileCodec::rawSysExMessages(file))
            total += message.size();
        // Messages that overlapped or were handed out twice could add up to more than the input.
        if (total > size)
            std::abort();
    } catch (const ostrel::PCMDumpFileError&) {
    }
    try {
        for (const auto& dump : ostrel::PCMDumpFileCodec::decode(file, "syx")) {
            (void)dump.name();
            (void)dump.location();
        }
    } catch (const ostrel::PCMDumpFileError&) {
    }
    return 0;
}
