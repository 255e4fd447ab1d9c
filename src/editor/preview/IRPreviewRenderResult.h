#pragma once

#include "editor/preview/IRPreviewClip.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// The three clips of one rendered preview. The decoded sample and the wet signal are worth
// keeping: a repeated preview, or one at another dry/wet ratio, starts from them. Each clip's
// buffers serve a later render once its last owner lets go.
struct IRPreviewRenderResult {
    std::shared_ptr<const IRPreviewClip> sample; // the decoded preview sample (dry)
    std::shared_ptr<const IRPreviewClip> wet;    // the sample convolved with the impulse response
    std::shared_ptr<const IRPreviewClip> output; // what is played
};

// What one preview request renders from; the cached clips, when given, are not read again.
struct IRPreviewRenderInput {
    std::filesystem::path sampleFile;
    std::filesystem::path impulseResponseFile;
    double sampleRate = 0; // the library's
    double wetMix = 0;
    std::shared_ptr<const IRPreviewClip> cachedSample;
    std::shared_ptr<const IRPreviewClip> cachedWet;
};

// The whole pipeline of one preview. Nothing when `stillWanted` says no at one of its two
// checkpoints (after the sample, after the wet signal); throws IRPreviewError when a file cannot
// be read. Runs off the main thread.
std::optional<IRPreviewRenderResult> renderPreview(const IRPreviewRenderInput& input,
                                                   const std::function<bool()>& stillWanted);

// The ceiling of a rendered preview: about -1 dBFS.
inline constexpr float previewPeakCeiling = 0.891f;
// How much of a preview sample is used.
inline constexpr double previewSampleSeconds = 20.0;

} // namespace ostrel
