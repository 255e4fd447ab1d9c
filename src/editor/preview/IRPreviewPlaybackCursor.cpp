/*
 * Mixes a clip into the device's buffers block by block, keeping a fractional read position
 * between calls. Every channel of a block starts from that same position, which advances once
 * afterwards, so the sides stay in step.
 */
#include "editor/preview/IRPreviewPlaybackCursor.h"

#include <algorithm>

namespace ostrel {

IRPreviewPlaybackCursor::IRPreviewPlaybackCursor(std::shared_ptr<const IRPreviewClip> clip, double deviceRate)
    : clip_(std::move(clip))
{
    setDeviceRate(deviceRate);
}

void IRPreviewPlaybackCursor::setDeviceRate(double deviceRate)
{
    // A 48000 Hz clip on a 96000 Hz device steps 0.5; without a clip or a positive rate the step
    // is 1.
    step_ = clip_ && deviceRate > 0 && clip_->sampleRate > 0 ? clip_->sampleRate / deviceRate : 1.0;
}

bool IRPreviewPlaybackCursor::render(float* const* output, int channels, int frames)
{
    if (!isPlaying() || clip_->channels.empty())
        return false;
    const auto& clip = *clip_;
    const auto length = double(clip.longestChannel());
    for (int channel = 0; channel < channels; ++channel) {
        if (!output[channel])
            continue;
        const auto& source = clip.channels[std::min(size_t(channel), clip.channels.size() - 1)];
        double position = position_;
        for (int frame = 0; frame < frames && position < length; ++frame, position += step_) {
            const auto index = size_t(position);
            const double fraction = position - double(index);
            // Position 2.5 gives the midpoint of frames 2 and 3; frames past a shorter side's end
            // count as zero.
            const float a = index < source.size() ? source[index] : 0.0f;
            const float b = index + 1 < source.size() ? source[index + 1] : 0.0f;
            output[channel][frame] += float(a + (b - a) * fraction);
        }
    }
    position_ += step_ * frames;
    if (position_ < length)
        return false;
    done_ = true;
    return true;
}

} // namespace ostrel
