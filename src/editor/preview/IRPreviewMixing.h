#pragma once

#include "editor/preview/IRPreviewClip.h"

#include <cstddef>
#include <vector>

namespace ostrel::IRPreviewMixing {

// The crossfade's two gains: the dry clip's 1 - w and the wet clip's w, w = wetMix clamped to 0...1.
struct Gains {
    float dry = 1.0f;
    float wet = 0.0f;
};
Gains gains(double wetMix);

// One side of the crossfade: out[i] = dry[i] × dry gain + wet[i] × wet gain where both sound, then
// whichever is longer alone, over [0, max(dryLength, wetLength)). With `wetCopy`, the wet side is
// also copied there in the same pass (the render keeps the wet side, and reads it only once).
// Returns the largest magnitude written.
float mixSide(float* out, const float* dry, size_t dryLength, const float* wet, size_t wetLength, Gains gains,
              float* wetCopy = nullptr);

// The clip with one gain for all of it, when the largest of `peaks` exceeds the ceiling.
IRPreviewClip limitedTo(IRPreviewClip clip, const std::vector<float>& peaks, float ceiling);

} // namespace ostrel::IRPreviewMixing
