#include "editor/preview/IRPreviewRenderResult.h"

#include "editor/preview/IRPreviewBuffers.h"

#include <future>

namespace ostrel {

std::optional<IRPreviewRenderResult> renderPreview(const IRPreviewRenderInput& input,
                                                   const std::function<bool()>& stillWanted)
{
    IRPreviewRenderResult result;
    // The response decodes on a thread of its own while the sample decodes here: the user waits
    // for the longer of the two reads, not for both.
    std::future<IRPreviewClip> impulseRead;
    if (!input.cachedWet)
        impulseRead = std::async(std::launch::async, [&input] {
            auto impulse = IRPreviewClip::read(input.impulseResponseFile, input.sampleRate);
            impulse.channels.resize(std::min<size_t>(impulse.channels.size(), 2));
            return impulse;
        });
    result.sample = input.cachedSample ? input.cachedSample
                                       : IRPreviewBuffers::share(IRPreviewClip::read(input.sampleFile, input.sampleRate,
                                                                                    previewSampleSeconds));
    if (!stillWanted())
        return std::nullopt;

    if (input.cachedWet) {
        result.wet = input.cachedWet;
    } else {
        auto impulse = impulseRead.get();
        IRPreviewClip wet;
        wet.sampleRate = impulse.sampleRate;
        // Each side of the measured response hears the same mono fold-down of the sample.
        wet.channels = IRPreviewClip::convolveMono(result.sample->channels, impulse.channels);
        IRPreviewBuffers::give(std::move(impulse.channels));
        result.wet = IRPreviewBuffers::share(std::move(wet));
    }
    if (!stillWanted())
        return std::nullopt;

    result.output = IRPreviewBuffers::share(
        IRPreviewClip::mixLimitingPeak(*result.sample, *result.wet, input.wetMix, previewPeakCeiling));
    return result;
}

} // namespace ostrel
