// Auditioning a factory preset: a four-second stereo preview sample rendered through a measured
// stereo impulse response of three seconds at 48 kHz, the way the preview player does it. The
// material is synthetic (noise bursts and a decaying noise tail); only its size is realistic.
#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewClip.h"
#include "editor/preview/IRPreviewRenderResult.h"
#include "preview/PreviewTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace ostrel;

constexpr double rate = 48000;

std::vector<float> decayingNoise(size_t length, double seconds, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = noise(random) * float(std::exp(-6.9 * double(i) / (seconds * rate)));
    return out;
}

struct RealisticPreview {
    testsupport::ScratchFolder folder;
    IRPreviewRenderInput input;

    RealisticPreview()
    {
        const auto sample = folder / "PreviewSnare.wav";
        const auto response = folder / "P0-12.wav";
        // Four hits a second for four seconds, as 24-bit stereo at 44.1 kHz, so reading converts the rate.
        std::vector<float> left(size_t(4 * 44100)), right(left.size());
        for (size_t hit = 0; hit < 16; ++hit) {
            const auto burst = decayingNoise(4000, 0.08, uint32_t(hit));
            for (size_t i = 0; i < burst.size(); ++i) {
                left[hit * 11025 + i] = burst[i];
                right[hit * 11025 + i] = burst[i] * 0.8f;
            }
        }
        previewtest::writeBytes(sample, previewtest::wavBytes({left, right}, 44100, previewtest::SampleFormat::pcm24));
        previewtest::writeWav(
            response, {decayingNoise(size_t(3 * rate), 2.5, 100), decayingNoise(size_t(3 * rate), 2.5, 101)}, rate);
        input = {sample, response, rate, 0.35, {}, {}};
    }
};

const RealisticPreview& preview()
{
    static const RealisticPreview fixture;
    return fixture;
}

// The first preview of a preset: both files read, the sample converted, convolved, mixed.
void BM_PreviewRenderFromFiles(benchmark::State& state)
{
    for (auto _ : state) {
        auto result = renderPreview(preview().input, [] { return true; });
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PreviewRenderFromFiles)->Unit(benchmark::kMillisecond);

// Another preset with the same sample: the decoded sample is cached, the response is read and convolved.
void BM_PreviewRenderWithCachedSample(benchmark::State& state)
{
    auto input = preview().input;
    input.cachedSample =
        std::make_shared<const IRPreviewClip>(IRPreviewClip::read(input.sampleFile, rate, previewSampleSeconds));
    for (auto _ : state) {
        auto result = renderPreview(input, [] { return true; });
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PreviewRenderWithCachedSample)->Unit(benchmark::kMillisecond);

// The convolution alone: the mono sample with both sides of the response.
void BM_PreviewConvolve(benchmark::State& state)
{
    const auto sample = IRPreviewClip::read(preview().input.sampleFile, rate);
    const auto response = IRPreviewClip::read(preview().input.impulseResponseFile, rate);
    const auto mono = IRPreviewClip::monoSignal(sample.channels);
    for (auto _ : state) {
        auto wet = IRPreviewClip::convolve(mono, response.channels);
        benchmark::DoNotOptimize(wet);
    }
}
BENCHMARK(BM_PreviewConvolve)->Unit(benchmark::kMillisecond);

// A repeat of the same preset, or a new dry/wet ratio: only the mix and the peak scan.
void BM_PreviewRemixFromCaches(benchmark::State& state)
{
    const auto first = renderPreview(preview().input, [] { return true; });
    auto input = preview().input;
    input.cachedSample = first->sample;
    input.cachedWet = first->wet;
    input.wetMix = 0.6;
    for (auto _ : state) {
        auto result = renderPreview(input, [] { return true; });
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PreviewRemixFromCaches)->Unit(benchmark::kMillisecond);

} // namespace
