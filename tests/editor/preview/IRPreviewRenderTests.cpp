#include "editor/preview/IRPreviewRenderResult.h"

#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewError.h"
#include "editor/preview/IRPreviewFFTPlans.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace ostrel {
namespace {

using previewtest::Channels;

constexpr double rate = 48000; // the library's

std::vector<float> noise(size_t length, float level, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> value(0.0f, level);
    std::vector<float> out(length);
    for (auto& v : out)
        v = value(random);
    return out;
}

// What the render's overlapping steps must add up to: each step on its own, one after another.
IRPreviewRenderResult stepByStep(const IRPreviewRenderInput& input)
{
    auto sample = input.cachedSample ? *input.cachedSample
                                     : IRPreviewClip::read(input.sampleFile, input.sampleRate, previewSampleSeconds);
    auto impulse = IRPreviewClip::read(input.impulseResponseFile, input.sampleRate);
    impulse.channels.resize(2);
    IRPreviewClip wet{IRPreviewClip::convolveMono(sample.channels, impulse.channels), impulse.sampleRate};
    auto output = IRPreviewClip::mixLimitingPeak(sample, wet, input.wetMix, previewPeakCeiling);
    return {std::make_shared<const IRPreviewClip>(std::move(sample)),
            std::make_shared<const IRPreviewClip>(std::move(wet)),
            std::make_shared<const IRPreviewClip>(std::move(output))};
}

class IRPreviewRender : public ::testing::Test {
protected:
    testsupport::ScratchFolder folder;
};

// The response is decoded and transformed while the sample is still being read, and each side is
// mixed as it comes back: the clips are still exactly those of the steps one after another. Long
// clips (each side and each half of a file on a thread of its own) and short ones, samples that
// are converted, mono or cut at twenty seconds, responses of three channels or at another rate,
// loud results that are limited and quiet ones that are not, a sample already decoded, and a
// response too short to convolve.
TEST_F(IRPreviewRender, GivesExactlyTheClipsOfItsStepsOneAfterAnother)
{
    const auto write = [&](const std::string& name, const Channels& channels, double fileRate,
                           previewtest::SampleFormat format = previewtest::SampleFormat::float32) {
        previewtest::writeBytes(folder / name, previewtest::wavBytes(channels, fileRate, format));
        return folder / name;
    };
    // The long renders share one transform length, so that its plans are measured once.
    const auto longSample =
        write("long.wav", {noise(270000, 0.1f, 1), noise(270000, 0.1f, 2)}, rate, previewtest::SampleFormat::pcm24);
    const auto converted = write("converted.wav", {noise(258000, 0.1f, 3), noise(258000, 0.1f, 4)}, 44100,
                                 previewtest::SampleFormat::pcm24);
    const auto mono = write("mono.wav", {noise(3000, 0.3f, 5)}, 22050);
    const auto overlong = write("overlong.wav", {noise(21 * 6000, 0.3f, 6), noise(21 * 6000, 0.3f, 7)}, 6000);
    const auto loud = write("loud.wav", {noise(12000, 0.3f, 8), noise(12000, 0.3f, 9)}, rate);
    const auto quiet = write("quiet.wav", {noise(12000, 0.0001f, 10), noise(12000, 0.0001f, 11)}, rate);
    const auto threeChannels =
        write("three.wav", {noise(4000, 0.3f, 12), noise(4000, 0.3f, 13), noise(4000, 0.3f, 14)}, 96000);
    const auto empty = write("empty.wav", {{}, {}}, rate);

    struct Case {
        std::filesystem::path sample;
        std::filesystem::path response;
        double wetMix;
        bool sampleDecoded;
        double rate = 48000; // the library's
    };
    const Case cases[] = {
        {longSample, loud, 0.35, false},   {longSample, quiet, 0.6, false},    {converted, loud, 0.35, false},
        {mono, threeChannels, 1.0, false}, {overlong, loud, 0.0, false, 6000}, {longSample, threeChannels, 0.35, true},
        {converted, quiet, 0.35, true},    {mono, empty, 0.35, false},         {longSample, empty, 0.5, true},
    };
    for (const auto& c : cases) {
        IRPreviewRenderInput input{c.sample, c.response, c.rate, c.wetMix, {}, {}};
        if (c.sampleDecoded)
            input.cachedSample =
                std::make_shared<const IRPreviewClip>(IRPreviewClip::read(c.sample, c.rate, previewSampleSeconds));
        // The plans of each size measured first, so that both ways transform with the same plans.
        ASSERT_TRUE(renderPreview(input, [] { return true; }));
        ASSERT_TRUE(IRPreviewFFTPlans::finishMeasuring(120.0));
        const auto rendered = renderPreview(input, [] { return true; });
        const auto expected = stepByStep(input);
        const auto label = c.sample.filename().string() + " through " + c.response.filename().string();
        ASSERT_TRUE(rendered) << label;
        EXPECT_EQ(*rendered->sample, *expected.sample) << label;
        EXPECT_EQ(*rendered->wet, *expected.wet) << label;
        EXPECT_EQ(*rendered->output, *expected.output) << label;
    }
}

// Which failure is reported, and when none is: the sample's before the response's, the response's
// only once the sample is read and the preview still wanted.
TEST_F(IRPreviewRender, ReportsTheSamplesFailureFirstAndNothingForAPreviewNoLongerWanted)
{
    previewtest::writeWav(folder / "sample.wav", {noise(2000, 0.3f, 1), noise(2000, 0.3f, 2)}, rate);
    previewtest::writeWav(folder / "response.wav", {noise(500, 0.3f, 3), noise(500, 0.3f, 4)}, rate);
    previewtest::writeText(folder / "text.wav", "not audio at all");
    struct Case {
        std::string sample;
        std::string response;
        int wantedChecks;    // how many times the render is still wanted
        std::string failure; // the file named, or "" for no failure
        bool rendered;
    };
    const Case cases[] = {
        {"gone.wav", "missing.wav", 2, "gone.wav", false}, {"text.wav", "response.wav", 2, "text.wav", false},
        {"sample.wav", "text.wav", 2, "text.wav", false},  {"sample.wav", "missing.wav", 0, "", false},
        {"sample.wav", "response.wav", 0, "", false},      {"sample.wav", "response.wav", 1, "", false},
        {"sample.wav", "response.wav", 2, "", true},
    };
    for (const auto& c : cases) {
        const IRPreviewRenderInput input{folder / c.sample, folder / c.response, rate, 0.35, {}, {}};
        int asked = 0;
        const auto label = c.sample + " through " + c.response + ", wanted " + std::to_string(c.wantedChecks);
        try {
            const auto result = renderPreview(input, [&] { return asked++ < c.wantedChecks; });
            EXPECT_EQ(c.failure, "") << label;
            EXPECT_EQ(bool(result), c.rendered) << label;
            if (result) {
                EXPECT_EQ(result->output->channels[0].size(), 2000u + 500 - 1) << label;
            }
        } catch (const IRPreviewError& error) {
            EXPECT_NE(std::string(error.what()).find(c.failure), std::string::npos) << label << ": " << error.what();
            EXPECT_NE(c.failure, "") << label << ": " << error.what();
        }
    }
}

} // namespace
} // namespace ostrel
