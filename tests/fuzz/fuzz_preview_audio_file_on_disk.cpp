// A preview sample is read from disk. Read there, a file gives exactly what the same bytes give
// from memory: the same layout and the same samples, or an IRPreviewError.
#include "FuzzScratch.h"
#include "editor/preview/IRPreviewAudioFile.h"
#include "editor/preview/IRPreviewError.h"

#include <cstdlib>
#include <optional>

namespace {

struct Reading {
    double rate = 0;
    int channels = 0;
    int64_t frames = 0;
    std::vector<std::vector<float>> samples;
    bool operator==(const Reading&) const = default;
};

template <class Open> std::optional<Reading> reading(Open open)
{
    try {
        const auto file = open();
        return Reading{file.sampleRate(), file.channelCount(), file.frameCount(), file.read(file.frameCount())};
    } catch (const ostrel::IRPreviewError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ostrel::IRPreviewAudioFile;
    const auto file = ostrel::fuzz::scratchFolder() / "sample";
    ostrel::fuzz::writeBytes(file, data, size);
    const auto fromDisk = reading([&] { return IRPreviewAudioFile::open(file); });
    const auto fromMemory = reading([&] { return IRPreviewAudioFile::fromBytes(std::vector<uint8_t>(data, data + size), "fuzz"); });
    if (fromDisk.has_value() != fromMemory.has_value())
        std::abort();
    // Bit for bit, so a NaN would differ: the reader never gives one.
    if (fromDisk && !(*fromDisk == *fromMemory))
        std::abort();
    return 0;
}
