#include "editor/preview/IRPreviewClip.h"

#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewAudioFile.h"
#include "editor/preview/IRPreviewError.h"
#include "editor/preview/IRPreviewFFTPlans.h"
#include "editor/preview/IRPreviewRateConverter.h"
#include "platform/FileIO.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace ostrel {
namespace {

using previewtest::Channels;
using testsupport::ScratchFolder;

std::vector<float> direct(const std::vector<float>& s, const std::vector<float>& h)
{
    std::vector<float> out(s.size() + h.size() - 1, 0.0f);
    for (size_t n = 0; n < out.size(); ++n) {
        double sum = 0;
        for (size_t j = 0; j < s.size(); ++j)
            if (n >= j && n - j < h.size())
                sum += double(s[j]) * double(h[n - j]);
        out[n] = float(sum);
    }
    return out;
}

std::vector<float> noise(size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> out(length);
    for (auto& v : out)
        v = value(random);
    return out;
}

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

TEST(IRPreviewClipConvolve, EqualsTheDirectConvolutionForEveryImpulseChannel)
{
    struct Case {
        size_t signal;
        std::vector<size_t> impulses;
    };
    // Lengths on both sides of a power of two, impulses of different lengths, an empty impulse.
    const Case cases[] = {{1, {1}}, {2, {3, 1}}, {100, {29, 0, 57}}, {511, {2}}, {512, {512, 513}}, {1000, {4000}}};
    uint32_t seed = 1;
    for (const auto& c : cases) {
        const auto signal = noise(c.signal, seed++);
        std::vector<std::vector<float>> impulses;
        for (const auto length : c.impulses)
            impulses.push_back(noise(length, seed++));
        const auto result = IRPreviewClip::convolve(signal, impulses);
        ASSERT_EQ(result.size(), impulses.size());
        for (size_t i = 0; i < impulses.size(); ++i) {
            if (impulses[i].empty()) {
                EXPECT_TRUE(result[i].empty());
                continue;
            }
            // Error grows with the number of terms summed.
            const float tolerance = 1e-5f * float(std::sqrt(double(std::min(signal.size(), impulses[i].size())))) * 10;
            expectNear(result[i], direct(signal, impulses[i]), tolerance);
        }
    }
}

TEST(IRPreviewClipConvolve, TheUnitImpulseGivesTheResponseBackAndNothingGivesNothing)
{
    const std::vector<float> h = {0.5f, -0.25f, 0.125f, 1.0f, -1.0f};
    const auto result = IRPreviewClip::convolve({1.0f}, {h, {2.0f}});
    expectNear(result[0], h, 1e-6f);
    expectNear(result[1], {2.0f}, 1e-6f);

    EXPECT_EQ(IRPreviewClip::convolve({}, {h, h}), (std::vector<std::vector<float>>(2)));
    EXPECT_EQ(IRPreviewClip::convolve({1.0f}, {{}, {}}), (std::vector<std::vector<float>>(2)));
    EXPECT_TRUE(IRPreviewClip::convolve({1.0f}, {}).empty());
}

// A preview-sized convolution, at a transform length of factors 2, 3 and 5, equals the direct sum
// at its ends and anywhere between.
TEST(IRPreviewClipConvolve, LongSignalsEqualTheDirectSumWhereverItIsTaken)
{
    const auto signal = noise(60000, 7);
    const std::vector<std::vector<float>> impulses{noise(40001, 8), noise(30000, 9)};
    const auto result = IRPreviewClip::convolve(signal, impulses);
    ASSERT_EQ(result.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        const auto& h = impulses[c];
        ASSERT_EQ(result[c].size(), signal.size() + h.size() - 1);
        std::mt19937 pick(c);
        std::vector<size_t> at{0, 1, h.size() - 1, signal.size() - 1, result[c].size() - 1};
        for (int i = 0; i < 60; ++i)
            at.push_back(std::uniform_int_distribution<size_t>(0, result[c].size() - 1)(pick));
        for (const size_t n : at) {
            double sum = 0;
            const size_t first = n >= h.size() - 1 ? n - (h.size() - 1) : 0;
            for (size_t j = first; j <= std::min(n, signal.size() - 1); ++j)
                sum += double(signal[j]) * double(h[n - j]);
            // Sums of up to 40,000 unit-sized products: single precision keeps about 1e-4 of their spread.
            ASSERT_NEAR(result[c][n], sum, 0.02) << "channel " << c << " at " << n;
        }
    }
}

TEST(IRPreviewFFTPlans, EstimatesFirstThenKeepsWhatMeasuringLearnsInTheWisdomFileAndSurvivesADamagedOne)
{
    testsupport::ScratchFolder folder;
    const auto file = folder / "cache" / "Ostrel 91" / "fftw-wisdom";
    previewtest::writeText(file, "(not wisdom at all");
    IRPreviewFFTPlans::useWisdomFile(file);
    // A size no render of these tests asks for, so that it is measured here.
    const size_t size = 3 * (size_t(1) << 17);
    // The first use gets the estimate at once; measuring follows on its own thread.
    const auto* estimated = IRPreviewFFTPlans::forSize(size);
    ASSERT_TRUE(estimated);
    EXPECT_TRUE(estimated->forward && estimated->inverse);
    ASSERT_TRUE(IRPreviewFFTPlans::finishMeasuring(60.0));
    IRPreviewFFTPlans::useWisdomFile(std::nullopt);
    std::error_code error;
    const auto text = readFileText(file, error);
    ASSERT_TRUE(text) << error.message();
    EXPECT_NE(text->find("fftwf_wisdom"), std::string::npos) << *text;

    const auto* measured = IRPreviewFFTPlans::forSize(size);
    ASSERT_TRUE(measured);
    EXPECT_NE(measured, estimated);
    EXPECT_TRUE(estimated->forward && estimated->inverse); // still valid for a render that holds it
    EXPECT_EQ(IRPreviewFFTPlans::forSize(size), measured); // made once per process
    EXPECT_FALSE(IRPreviewFFTPlans::forSize(1));
}

// Measuring a size (seconds of planning) leaves the planner of the estimates free: another size
// gets its plans while the first is still measured, and the measured plans, made by a planner of
// their own, transform as the estimated ones do.
TEST(IRPreviewFFTPlans, AnotherSizeIsPlannedWhileOneIsMeasuredAndTheMeasuredPlansTransformAlike)
{
    IRPreviewFFTPlans::useWisdomFile(std::nullopt);
    // The other size is one that is never measured, so that only the first is measured meanwhile.
    const size_t measuredSize = 5 * (size_t(1) << 17), otherSize = 3 * (size_t(1) << 15);
    const auto* estimated = IRPreviewFFTPlans::forSize(measuredSize);
    ASSERT_TRUE(estimated);
    ASSERT_FALSE(IRPreviewFFTPlans::finishMeasuring(0.0));
    const auto* other = IRPreviewFFTPlans::forSize(otherSize);
    ASSERT_TRUE(other);
    EXPECT_FALSE(IRPreviewFFTPlans::finishMeasuring(0.0)) << "the other size waited for the measuring";
    ASSERT_TRUE(IRPreviewFFTPlans::finishMeasuring(60.0));
    const auto* measured = IRPreviewFFTPlans::forSize(measuredSize);
    ASSERT_TRUE(measured);
    ASSERT_NE(measured, estimated);

    struct Free {
        void operator()(void* memory) const { fftwf_free(memory); }
    };
    const size_t bins = measuredSize / 2 + 1;
    std::unique_ptr<float, Free> time(static_cast<float*>(fftwf_malloc(sizeof(float) * measuredSize)));
    std::unique_ptr<fftwf_complex, Free> a(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * bins)));
    std::unique_ptr<fftwf_complex, Free> b(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * bins)));
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> signal(measuredSize);
    for (auto& value : signal)
        value = sample(noise);
    std::copy(signal.begin(), signal.end(), time.get());
    estimated->transform(time.get(), a.get());
    std::copy(signal.begin(), signal.end(), time.get());
    measured->transform(time.get(), b.get());
    double largest = 0;
    for (size_t i = 0; i < bins; ++i)
        largest = std::max({largest, std::abs(double(a.get()[i][0]) - b.get()[i][0]),
                            std::abs(double(a.get()[i][1]) - b.get()[i][1])});
    // Bins of about sqrt(640,000) = 800 in size; the plans differ only in their rounding.
    EXPECT_LT(largest, 0.5);
    // And back: the unscaled inverse gives the signal times the size.
    measured->transformBack(b.get(), time.get());
    for (const size_t i : {size_t(0), size_t(1), measuredSize / 3, measuredSize - 1})
        EXPECT_NEAR(time.get()[i] / float(measuredSize), signal[i], 1e-4f) << i;
}

TEST(IRPreviewClipMix, CrossfadesWithTheProportionClampedAndFeedsOneChannelToBoth)
{
    const IRPreviewClip dry{{{1.0f, 1.0f}, {-1.0f, -1.0f}}, 48000};
    const IRPreviewClip wet{{{1.0f, 1.0f, 1.0f}}, 44100};
    struct Case {
        double proportion;
        float dryGain;
        float wetGain;
    };
    const Case cases[] = {{0.35, 0.65f, 0.35f}, {1.7, 0.0f, 1.0f}, {1.0, 0.0f, 1.0f}, {-0.2, 1.0f, 0.0f}, {0, 1, 0}};
    for (const auto& c : cases) {
        const auto mixed = IRPreviewClip::mix(dry, wet, c.proportion);
        EXPECT_EQ(mixed.sampleRate, 48000);
        ASSERT_EQ(mixed.channels.size(), 2u);
        const float w = c.wetGain, g = c.dryGain;
        expectNear(mixed.channels[0], {g + w, g + w, w}, 1e-6f);
        expectNear(mixed.channels[1], {-g + w, -g + w, w}, 1e-6f);
    }
    const auto silent = IRPreviewClip::mix(IRPreviewClip{{}, 48000}, IRPreviewClip{{}, 48000}, 0.5);
    EXPECT_EQ(silent.channels, (std::vector<std::vector<float>>(2)));
    const auto dryOnly = IRPreviewClip::mix(dry, IRPreviewClip{{}, 48000}, 0.5);
    expectNear(dryOnly.channels[1], {-0.5f, -0.5f}, 1e-6f);
}

TEST(IRPreviewClipLimit, ScalesTheWholeClipOnlyWhenItsPeakIsAboveTheCeiling)
{
    const IRPreviewClip quiet{{{0.5f, -0.891f}, {0.1f}}, 48000};
    EXPECT_EQ(IRPreviewClip::limitingPeak(quiet, 0.891f), quiet);
    const IRPreviewClip loud{{{0.5f, -1.782f}, {1.0f}}, 48000};
    const auto limited = IRPreviewClip::limitingPeak(loud, 0.891f);
    expectNear(limited.channels[0], {0.25f, -0.891f}, 1e-6f);
    expectNear(limited.channels[1], {0.5f}, 1e-6f);
    EXPECT_EQ(IRPreviewClip::limitingPeak(IRPreviewClip{{}, 48000}, 0.5f), (IRPreviewClip{{}, 48000}));
}

// The render mixes and limits in one step: the same clip as mixing, then limiting. Long clips
// (each side on its own thread) and short ones, loud and quiet, a wet clip longer than the dry.
TEST(IRPreviewClipLimit, MixingAndLimitingInOneStepGivesTheSameClipAsTheTwoSteps)
{
    const auto clip = [](size_t length, float scale, float skew) {
        IRPreviewClip c{{std::vector<float>(length), std::vector<float>(length + 7)}, 48000};
        for (size_t i = 0; i < c.channels[0].size(); ++i)
            c.channels[0][i] = scale * std::sin(float(i) * 0.01f);
        for (size_t i = 0; i < c.channels[1].size(); ++i)
            c.channels[1][i] = scale * skew * std::cos(float(i) * 0.013f);
        return c;
    };
    for (const size_t length : {size_t(5), size_t(400000)})
        for (const float scale : {0.2f, 3.0f}) {
            const auto dry = clip(length, scale, 0.5f);
            const auto wet = clip(length + 1000, scale, -1.5f);
            EXPECT_EQ(IRPreviewClip::mixLimitingPeak(dry, wet, 0.35, 0.891f),
                      IRPreviewClip::limitingPeak(IRPreviewClip::mix(dry, wet, 0.35), 0.891f))
                << length << " " << scale;
        }
    EXPECT_EQ(IRPreviewClip::mixLimitingPeak(IRPreviewClip{{}, 48000}, IRPreviewClip{{}, 48000}, 0.5, 0.5f),
              IRPreviewClip::mix(IRPreviewClip{{}, 48000}, IRPreviewClip{{}, 48000}, 0.5));
}

TEST(IRPreviewClipMono, IsTheMeanOfTheChannels)
{
    EXPECT_TRUE(IRPreviewClip::monoSignal({}).empty());
    EXPECT_EQ(IRPreviewClip::monoSignal({{0.5f, 1.0f}}), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(IRPreviewClip::monoSignal({{1.0f, 0.0f}, {0.0f, -1.0f}}), (std::vector<float>{0.5f, -0.5f}));
}

class IRPreviewClipRead : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(IRPreviewClipRead, CutsALongSampleAtTwentySecondsAndFadesItsLastHalfSecond)
{
    // A 30-second mono file at 48 kHz of a constant level, to see the ramp.
    const size_t rate = 48000;
    previewtest::writeWav(folder / "long.wav", {std::vector<float>(30 * rate, 0.5f)}, rate);
    const auto clip = IRPreviewClip::read(folder / "long.wav", 48000, 20.0);
    ASSERT_EQ(clip.channels.size(), 2u);
    EXPECT_EQ(clip.channels[0], clip.channels[1]); // mono feeds both sides
    ASSERT_EQ(clip.channels[0].size(), 20 * rate);
    const auto& c = clip.channels[0];
    const size_t fade = 24000, start = c.size() - fade;
    EXPECT_EQ(c[start - 1], 0.5f);
    EXPECT_FLOAT_EQ(c[start], 0.5f);
    EXPECT_FLOAT_EQ(c[start + fade / 2], 0.25f);
    EXPECT_FLOAT_EQ(c.back(), 0.5f / float(fade));

    // Read whole, or shorter than the limit: untouched.
    EXPECT_EQ(IRPreviewClip::read(folder / "long.wav", 48000).channels[0].size(), 30 * rate);
    previewtest::writeWav(folder / "short.wav", {{0.5f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}, {9.0f, 9.0f, 9.0f}}, rate);
    const auto shortClip = IRPreviewClip::read(folder / "short.wav", 48000, 20.0);
    EXPECT_EQ(shortClip.channels, (Channels{{0.5f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}})); // the first two of three
    EXPECT_EQ(shortClip.sampleRate, 48000);
}

TEST_F(IRPreviewClipRead, ConvertsTheRateKeepingPitchAndLength)
{
    // One second of a 1 kHz sine at 44.1 kHz becomes one second at 48 kHz, and back down to 16 kHz.
    const double tone = 1000.0;
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(0.5 * std::sin(2 * std::numbers::pi * tone * double(i) / 44100.0));
    previewtest::writeWav(folder / "sine.wav", {sine}, 44100);
    for (const double rate : {48000.0, 16000.0}) {
        const auto clip = IRPreviewClip::read(folder / "sine.wav", rate);
        ASSERT_EQ(clip.channels[0].size(), size_t(rate));
        // Away from the edges, every sample is the same sine sampled at the new rate.
        for (size_t i = 200; i < clip.channels[0].size() - 200; ++i)
            ASSERT_NEAR(clip.channels[0][i], 0.5 * std::sin(2 * std::numbers::pi * tone * double(i) / rate), 2e-3)
                << rate << " Hz at " << i;
    }
}

// Reading a file at another rate decodes it straight into the converter, a part of it on each of
// several threads; the frames are those of the whole file decoded and then converted one frame at a
// time, to the last bit: stereo and mono, every integer size and float, big-endian, long enough for
// four parts and too short for side by side, more than two channels, and a file cut at the limit.
TEST_F(IRPreviewClipRead, ConvertingWhileDecodingGivesTheDecodedFileConvertedToTheLastBit)
{
    using previewtest::SampleFormat;
    struct Case {
        const char* name;
        double rate;
        size_t channels;
        double seconds;
        SampleFormat format;
        bool aiff;
    };
    const Case cases[] = {{"stereo24.wav", 44100, 2, 12.0, SampleFormat::pcm24, false},
                          {"mono16.wav", 44100, 1, 3.0, SampleFormat::pcm16, false},
                          {"float.wav", 32000, 2, 2.0, SampleFormat::float32, false},
                          {"pcm32.wav", 96000, 2, 1.0, SampleFormat::pcm32, false},
                          {"big.aiff", 22050, 2, 1.0, SampleFormat::pcm16, true},
                          {"short.wav", 44100, 2, 0.1, SampleFormat::pcm24, false},
                          {"three.wav", 44100, 3, 1.0, SampleFormat::pcm16, false},
                          {"cut.wav", 44100, 2, 21.0, SampleFormat::pcm16, false}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-0.9f, 0.9f);
    for (const auto& c : cases) {
        Channels channels(c.channels, std::vector<float>(size_t(c.seconds * c.rate)));
        for (auto& channel : channels)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = (i / 3000) % 4 == 2 ? 0.0f : sample(random); // with stretches of silence
        const auto file = folder / c.name;
        previewtest::writeBytes(file, c.aiff ? previewtest::aiffBytes(channels, c.rate, c.format)
                                             : previewtest::wavBytes(channels, c.rate, c.format));

        const auto audio = IRPreviewAudioFile::open(file);
        const auto limit = int64_t(20 * c.rate);
        auto decoded = audio.read(std::min(audio.frameCount(), limit));
        const IRPreviewRateConverter converter(c.rate, 48000);
        std::vector<std::vector<float>> expected;
        for (size_t side = 0; side < 2; ++side)
            expected.push_back(converter.convert(decoded[std::min(side, decoded.size() - 1)],
                                                 IRPreviewRateConverter::Evaluation::oneFrameAtATime));

        const auto clip = IRPreviewClip::read(file, 48000, 20.0);
        ASSERT_EQ(clip.channels.size(), 2u) << c.name;
        for (size_t side = 0; side < 2; ++side) {
            auto frames = clip.channels[side];
            ASSERT_EQ(frames.size(), expected[side].size()) << c.name;
            if (audio.frameCount() > limit) { // the cut file fades out over its last half second
                frames.resize(frames.size() - 24000);
                expected[side].resize(frames.size());
            }
            EXPECT_EQ(frames, expected[side]) << c.name << ", side " << side;
        }
    }
}

TEST_F(IRPreviewClipRead, AFileThatCannotBeReadThrowsItsReason)
{
    previewtest::writeText(folder / "text.wav", "not audio at all");
    EXPECT_THROW(IRPreviewClip::read(folder / "text.wav", 48000), IRPreviewError);
    EXPECT_THROW(IRPreviewClip::read(folder / "absent.wav", 48000), IRPreviewError);
    previewtest::writeWav(folder / "ok.wav", {{0.1f}}, 48000);
    EXPECT_THROW(IRPreviewClip::read(folder / "ok.wav", 0), IRPreviewError);
}

} // namespace
} // namespace ostrel
