#include "editor/preview/IRPreviewRateConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace ostrel {
namespace {

using Evaluation = IRPreviewRateConverter::Evaluation;

// The bits of each frame, so that a difference of sign in a zero counts too.
std::vector<uint32_t> bits(const std::vector<float>& frames)
{
    std::vector<uint32_t> out(frames.size());
    std::memcpy(out.data(), frames.data(), sizeof(float) * frames.size());
    return out;
}

// Every evaluation gives the frames of one frame at a time to the last bit: up and down, small and
// large phase cycles, inputs shorter than the side-by-side form needs, lengths that leave the last
// lane partly empty, and input with silence in it (products of zero and negative taps), full-scale
// noise, a lone impulse, and a rate that is no small ratio (interpolated phases).
TEST(IRPreviewRateConverter, EveryEvaluationGivesTheSameFramesToTheLastBit)
{
    struct Case {
        double from;
        double to;
        size_t frames;
    };
    const Case cases[] = {{44100, 48000, 300001}, {48000, 44100, 200000},  {22050, 48000, 70001},
                          {96000, 48000, 100000}, {8000, 48000, 20000},    {32000, 44100, 150000},
                          {44100, 48000, 1000},   {44100.5, 48000, 50000}, {44100, 48000, 0}};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (const auto& c : cases) {
        std::vector<float> input(c.frames);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (i / 5000) % 3 == 1 ? 0.0f : sample(random); // stretches of silence
        if (!input.empty())
            input[input.size() / 2] = 1.0f;
        const IRPreviewRateConverter converter(c.from, c.to);
        const auto expected = converter.convert(input, Evaluation::oneFrameAtATime);
        ASSERT_EQ(expected.size(), converter.outputFrames(input.size()));
        for (const auto evaluation : {Evaluation::fastest, Evaluation::fourSideBySide, Evaluation::eightSideBySide}) {
            if (!IRPreviewRateConverter::canEvaluate(evaluation))
                continue;
            const auto label = std::to_string(c.from) + " to " + std::to_string(c.to) + ", " +
                               std::to_string(c.frames) + " frames, evaluation " + std::to_string(int(evaluation));
            EXPECT_EQ(bits(converter.convert(input, evaluation)), bits(expected)) << label;
        }
    }
}

} // namespace
} // namespace ostrel
