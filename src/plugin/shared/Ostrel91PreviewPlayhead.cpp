/*
 * Adds a preview to the host's buffers block by block, keeping the fractional read position from
 * one call to the next.
 */
#include "plugin/shared/Ostrel91PreviewPlayhead.h"

#include <algorithm>

namespace ostrel {

bool Ostrel91PreviewPlayhead::mix(const Ostrel91Preview& preview, double hostSampleRate, float* const* channels,
                                  int channelCount, int samples)
{
    if (preview.serial != playedSerial_) {
        playedSerial_ = preview.serial;
        position_ = 0;
    }
    // Preview frames per host sample: 24000 Hz on a 48000 Hz host moves by 0.5, so every second
    // output sample is the midpoint of two frames.
    const double step = preview.sampleRate / (hostSampleRate > 0 ? hostSampleRate : 48000.0);
    const auto frames = static_cast<int64_t>(std::min(preview.left.size(), preview.right.size()));
    bool added = false;
    for (int s = 0; s < samples; ++s) {
        const auto k = static_cast<int64_t>(position_);
        // Interpolation needs a following frame: with 4 frames the last k mixed is 2, and a
        // preview of 0 or 1 frames adds nothing.
        if (k + 1 >= frames)
            break;
        const auto f = static_cast<float>(position_ - double(k));
        const auto at = static_cast<size_t>(k);
        const float l = preview.left[at] + (preview.left[at + 1] - preview.left[at]) * f;
        const float r = preview.right[at] + (preview.right[at + 1] - preview.right[at]) * f;
        if (channelCount >= 2) {
            channels[0][s] += l;
            channels[1][s] += r;
            added = true;
        } else if (channelCount == 1) {
            channels[0][s] += (l + r) * 0.5f;
            added = true;
        }
        position_ += step;
    }
    return added;
}

} // namespace ostrel
