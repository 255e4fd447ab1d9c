#pragma once

#include <cstdint>
#include <vector>

namespace ostrel {

// One impulse-response preview handed to the processor: two channels of equal length at their
// own rate, and the serial that tells one preview from the next.
struct Ostrel91Preview {
    std::vector<float> left;
    std::vector<float> right;
    double sampleRate = 48000;
    uint32_t serial = 0;
};

// Plays a preview once on top of the host's audio, resampled linearly to the host's rate; at the
// last frame it stays there, silent. A new serial starts again from the first frame. Audio
// thread: no allocation, no waiting.
class Ostrel91PreviewPlayhead {
public:
    // Adds the preview to `channels` (two or more: left and right into the first two; one: their
    // mean). Returns whether anything was added.
    bool mix(const Ostrel91Preview& preview, double hostSampleRate, float* const* channels, int channelCount,
             int samples);

    double position() const { return position_; }

private:
    uint32_t playedSerial_ = 0;
    double position_ = 0;
};

} // namespace ostrel
