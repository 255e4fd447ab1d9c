#pragma once

// The synthetic audio of the preview benchmarks: noise bursts and decaying noise tails, of a
// realistic size only.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ostrel::benchaudio {

constexpr double rate = 48000;

inline std::vector<float> decayingNoise(size_t length, double seconds, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = noise(random) * float(std::exp(-6.9 * double(i) / (seconds * rate)));
    return out;
}

// The longest preview's sample: `seconds` of stereo at 48 kHz, four hits a second.
inline std::vector<std::vector<float>> longSample(double seconds)
{
    std::vector<float> left(size_t(seconds * rate)), right(left.size());
    for (size_t hit = 0; hit < size_t(seconds * 4); ++hit) {
        const auto burst = decayingNoise(6000, 0.1, uint32_t(hit));
        const size_t at = hit * size_t(rate / 4);
        for (size_t i = 0; i < burst.size() && at + i < left.size(); ++i) {
            left[at + i] = burst[i];
            right[at + i] = burst[i] * 0.7f;
        }
    }
    return {left, right};
}

// The longest preview's response: 6 s of stereo decaying noise.
inline std::vector<std::vector<float>> longResponse()
{
    return {decayingNoise(size_t(6 * rate), 5.0, 200), decayingNoise(size_t(6 * rate), 5.0, 201)};
}

} // namespace ostrel::benchaudio
