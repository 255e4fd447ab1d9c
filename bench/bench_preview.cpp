// Auditioning a factory preset: a four-second stereo preview sample rendered through a measured
// stereo impulse response of three seconds at 48 kHz, the way the preview player does it. The
// material is synthetic (noise bursts and a decaying noise tail); only its size is realistic.
#include "BenchmarkGoals.h"
#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewClip.h"
#include "editor/preview/IRPreviewFFTPlans.h"
#include "editor/preview/IRPreviewRenderResult.h"
#include "PreviewBenchAudio.h"
#include "preview/PreviewTestSupport.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace ostrel;

using benchaudio::decayingNoise;
using benchaudio::rate;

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
        // The FFT plans are measured once per size and kept: a user's previews find them made.
        renderPreview(input, [] { return true; });
        IRPreviewFFTPlans::finishMeasuring(120.0);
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
    const auto& fixture = preview(); // made before the clock runs: it writes the files
    for (auto _ : state) {
        auto result = renderPreview(fixture.input, [] { return true; });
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

// The longest preview a user waits for: a 20 s stereo sample at the library's 48 kHz through a
// 6 s stereo response, both read from their files, convolved, mixed and limited.
struct LongPreview {
    testsupport::ScratchFolder folder;
    IRPreviewRenderInput input;
    std::vector<float> drySignal; // the sample's mono fold-down, as the convolution hears it
    std::vector<std::vector<float>> response;

    LongPreview()
    {
        const auto sample = folder / "Long.wav";
        const auto sample441 = folder / "Long441.wav";
        const auto response = folder / "P0-07.wav";
        const auto channels = benchaudio::longSample(20.0);
        const auto& left = channels[0];
        const auto& right = channels[1];
        previewtest::writeBytes(sample, previewtest::wavBytes({left, right}, rate, previewtest::SampleFormat::pcm24));
        std::vector<float> left441(size_t(20 * 44100)), right441(left441.size());
        std::copy_n(left.begin(), left441.size(), left441.begin());
        std::copy_n(right.begin(), right441.size(), right441.begin());
        previewtest::writeBytes(sample441,
                                previewtest::wavBytes({left441, right441}, 44100, previewtest::SampleFormat::pcm24));
        this->response = benchaudio::longResponse();
        previewtest::writeWav(response, this->response, rate);
        input = {sample, response, rate, 0.35, {}, {}};
        drySignal = IRPreviewClip::monoSignal(IRPreviewClip::read(sample, rate).channels);
        renderPreview(input, [] { return true; }); // files in the page cache
        IRPreviewFFTPlans::finishMeasuring(120.0); // the plans measured, as a user's later previews find them
    }

    std::filesystem::path sampleAt44100() const { return folder / "Long441.wav"; }
};

const LongPreview& longPreview()
{
    static const LongPreview fixture;
    return fixture;
}

// The least any FFT convolution of the long preview can cost on one thread: one transform of the
// whole signal, and for each side of the response one transform, the scaled product, one
// transform back and the result copied out as a channel of its own, at the smallest length FFTW
// factors well, with measured plans made beforehand. The channels are handed back together, as a
// stereo result must be. No reading, no mixing. The preview transforms the two sides of the
// response at once, so its convolution alone may come in under this.
class ConvolutionFloor {
public:
    ConvolutionFloor(const std::vector<float>& signal, const std::vector<std::vector<float>>& responses)
        : signal_(signal), responses_(responses)
    {
        size_t longest = 0;
        for (const auto& r : responses)
            longest = std::max(longest, r.size());
        size_ = smoothSizeAtLeast(signal.size() + longest - 1);
        bins_ = size_ / 2 + 1;
        time_ = static_cast<float*>(fftwf_malloc(sizeof(float) * size_));
        spectrum_ = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * bins_));
        signalSpectrum_ = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * bins_));
        // FFTW's planner is not re-entrant: the preview's own measuring must be over first.
        IRPreviewFFTPlans::finishMeasuring(120.0);
        fftwf_set_timelimit(20.0);
        forward_ = fftwf_plan_dft_r2c_1d(int(size_), time_, spectrum_, FFTW_MEASURE);
        inverse_ = fftwf_plan_dft_c2r_1d(int(size_), spectrum_, time_, FFTW_MEASURE);
    }
    ~ConvolutionFloor()
    {
        fftwf_destroy_plan(forward_);
        fftwf_destroy_plan(inverse_);
        fftwf_free(time_);
        fftwf_free(spectrum_);
        fftwf_free(signalSpectrum_);
    }

    size_t size() const { return size_; }

    // One convolution: a channel for each side of the response.
    std::vector<std::vector<float>> run()
    {
        load(signal_);
        fftwf_execute_dft_r2c(forward_, time_, signalSpectrum_);
        const float scale = 1.0f / float(size_);
        std::vector<std::vector<float>> channels;
        channels.reserve(responses_.size());
        for (const auto& response : responses_) {
            load(response);
            fftwf_execute(forward_);
            for (size_t i = 0; i < bins_; ++i) {
                const std::complex<float> a(spectrum_[i][0], spectrum_[i][1]);
                const std::complex<float> b(signalSpectrum_[i][0], signalSpectrum_[i][1]);
                const auto c = a * b * scale;
                spectrum_[i][0] = c.real();
                spectrum_[i][1] = c.imag();
            }
            fftwf_execute(inverse_);
            channels.emplace_back(time_, time_ + signal_.size() + response.size() - 1);
        }
        return channels;
    }

private:
    static size_t smoothSizeAtLeast(size_t n)
    {
        for (size_t candidate = n;; ++candidate) {
            size_t rest = candidate;
            for (const size_t f : {2, 3, 5, 7})
                while (rest % f == 0)
                    rest /= f;
            if (rest == 1)
                return candidate;
        }
    }
    void load(const std::vector<float>& source)
    {
        std::memcpy(time_, source.data(), sizeof(float) * source.size());
        std::fill(time_ + source.size(), time_ + size_, 0.0f);
    }

    const std::vector<float>& signal_;
    const std::vector<std::vector<float>>& responses_;
    size_t size_ = 0;
    size_t bins_ = 0;
    float* time_ = nullptr;
    fftwf_complex* spectrum_ = nullptr;
    fftwf_complex* signalSpectrum_ = nullptr;
    fftwf_plan forward_ = nullptr;
    fftwf_plan inverse_ = nullptr;
};

// The render and the floor, alternately in the same run, so that both see the same machine; each
// ratio is the median of the iterations' own ratios, which a moment of load on the shared machine
// during one part of one iteration does not move as it moves a ratio of sums.
// realtimeFactor: seconds of sample per second of rendering from the files (goal ≥ 100);
// renderFloorRatio: the whole render from the files (both read and decoded, converted, convolved,
// mixed and limited: what the user waits for) over the floor (goal ≤ 1.3); floorRatio: the
// render's convolution alone over the floor's (goal ≤ 1.2); cachedRenderFloorRatio: a preview
// with the sample already decoded (the response read, convolved, mixed and limited) over the floor.
void BM_PreviewRenderLongSample(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const auto& fixture = longPreview();
    ConvolutionFloor floor(fixture.drySignal, fixture.response);
    auto cached = fixture.input;
    cached.cachedSample =
        std::make_shared<const IRPreviewClip>(IRPreviewClip::read(cached.sampleFile, rate, previewSampleSeconds));
    double render = 0, cachedRender = 0, convolution = 0, floorTime = 0;
    std::vector<double> renderRatios, cachedRatios, convolutionRatios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto fromFiles = renderPreview(fixture.input, [] { return true; });
        const auto t1 = Clock::now();
        auto again = renderPreview(cached, [] { return true; });
        const auto t2 = Clock::now();
        auto wet = IRPreviewClip::convolve(fixture.drySignal, fixture.response);
        const auto t3 = Clock::now();
        auto floorChannels = floor.run();
        const auto t4 = Clock::now();
        benchmark::DoNotOptimize(fromFiles);
        benchmark::DoNotOptimize(again);
        benchmark::DoNotOptimize(wet);
        benchmark::DoNotOptimize(floorChannels);
        state.SetIterationTime(seconds(t0, t1));
        render += seconds(t0, t1);
        cachedRender += seconds(t1, t2);
        convolution += seconds(t2, t3);
        floorTime += seconds(t3, t4);
        renderRatios.push_back(seconds(t0, t1) / seconds(t3, t4));
        cachedRatios.push_back(seconds(t1, t2) / seconds(t3, t4));
        convolutionRatios.push_back(seconds(t2, t3) / seconds(t3, t4));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    const double renderFloorRatio = median(renderRatios), floorRatio = median(convolutionRatios);
    const double iterations = double(state.iterations());
    state.counters["renderMilliseconds"] = 1000 * render / iterations;
    state.counters["realtimeFactor"] = 20.0 * iterations / render;
    state.counters["cachedRenderMilliseconds"] = 1000 * cachedRender / iterations;
    state.counters["convolutionMilliseconds"] = 1000 * convolution / iterations;
    state.counters["floorMilliseconds"] = 1000 * floorTime / iterations;
    state.counters["floorRatio"] = floorRatio;
    state.counters["renderFloorRatio"] = renderFloorRatio;
    state.counters["cachedRenderFloorRatio"] = median(cachedRatios);
    bench::labelGoals(state, {bench::atLeast("realtimeFactor", 20.0 * iterations / render, 100),
                              bench::atMost("renderFloorRatio", renderFloorRatio, 1.3),
                              bench::atMost("floorRatio", floorRatio, 1.2)});
}
BENCHMARK(BM_PreviewRenderLongSample)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Reading the long sample recorded at 44.1 kHz: decoding and converting it to the library's 48 kHz.
void BM_PreviewReadConvertingRate(benchmark::State& state)
{
    const auto file = longPreview().sampleAt44100();
    for (auto _ : state) {
        auto clip = IRPreviewClip::read(file, rate, previewSampleSeconds);
        benchmark::DoNotOptimize(clip);
    }
    state.counters["realtimeFactor"] = benchmark::Counter(20.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PreviewReadConvertingRate)->Unit(benchmark::kMillisecond);

} // namespace
