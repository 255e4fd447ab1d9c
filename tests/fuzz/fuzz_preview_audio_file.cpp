// Any file chosen as a preview sample gives its frames or an IRPreviewError, and nothing else;
// a file never yields more samples than its bytes can encode (an MPEG audio frame packs at most
// 1152 frames into a handful of bytes), and no sample that is not a number.
#include "editor/preview/IRPreviewAudioFile.h"
#include "editor/preview/IRPreviewError.h"

#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const auto file = ostrel::IRPreviewAudioFile::fromBytes(std::vector<uint8_t>(data, data + size), "fuzz");
        const bool mpeg = size >= 2 && ((data[0] == 'I' && data[1] == 'D') || (data[0] == 0xFF && (data[1] & 0xE0) == 0xE0));
        const uint64_t framesPerByte = mpeg ? 1152 : 1;
        if (file.frameCount() < 0
            || uint64_t(file.frameCount()) * uint64_t(file.channelCount()) > framesPerByte * uint64_t(size))
            std::abort();
        const auto channels = file.read(file.frameCount());
        if (channels.size() != size_t(file.channelCount()))
            std::abort();
        for (const auto& channel : channels)
            for (const float sample : channel)
                if (!std::isfinite(sample))
                    std::abort();
    } catch (const ostrel::IRPreviewError&) {
    }
    return 0;
}
