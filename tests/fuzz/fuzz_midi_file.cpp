// Any Standard MIDI File gives its dumps or a PCMDumpFileError, and what it yields stays within the
// size of the file, whatever lengths the file claims.
#include "platform/Logger.h"
#include "protocol/PCMDumpFileCodec.h"
#include "protocol/PCMDumpFileError.h"

#include <cstdlib>
#include <span>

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
        for (const auto& message : ostrel::PCMDumpFileCodec::standardMIDIFileSysExMessages(file))
            total += message.size();
        // Each message adds at most its F0 to bytes taken from the file.
        if (total > 2 * size)
            std::abort();
    } catch (const ostrel::PCMDumpFileError&) {
    }
    try {
        for (const auto& dump : ostrel::PCMDumpFileCodec::decode(file, "mid")) {
            (void)dump.name();
            (void)dump.location();
        }
    } catch (const ostrel::PCMDumpFileError&) {
    }
    return 0;
}
