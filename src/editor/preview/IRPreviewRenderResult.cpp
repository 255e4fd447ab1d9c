#include "editor/preview/IRPreviewRenderResult.h"

namespace ostrel {

std::optional<IRPreviewRenderResult> renderPreview(const IRPreviewRenderInput& input,
                                                   const std::function<bool()>& stillWanted)
{
    IRPreviewRenderResult result;
    result.sample = input.cachedSample ? input.cachedSample
                                       : std::make_shared<const IRPreviewClip>(IRPreviewClip::read(
                                             input.sampleFile, input.sampleRate, previewSampleSeconds));
    if (!stillWanted())
        return std::nullopt;

    if (input.cachedWet) {
        result.wet = input.cachedWet;
    } else {
        auto impulse = IRPreviewClip::read(input.impulseResponseFile, input.sampleRate);
        impulse.channels.resize(std::min<size_t>(impulse.channels.size(), 2));
        IRPreviewClip wet;
        wet.sampleRate = impulse.sampleRate;
        // Each side of the measured response hears the same mono fold-down of the sample.
        wet.channels = IRPreviewClip::convolve(IRPreviewClip::monoSignal(result.sample->channels), impulse.channels);
        result.wet = std::make_shared<const IRPreviewClip>(std::move(wet));
    }
    if (!stillWanted())
        return std::nullopt;

    result.output =
        IRPreviewClip::limitingPeak(IRPreviewClip::mix(*result.sample, *result.wet, input.wetMix), previewPeakCeiling);
    return result;
}

} // namespace ostrel
