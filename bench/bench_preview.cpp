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
#include <cstring>
#include <future>
#include <memory>
#include <random>
#include <utility>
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

// The least any FFT convolution of the long preview can cost on the threads the render uses: one
// transform of the whole signal, then for each side of the response, on a thread of its own, one
// transform, the scaled product, one transform back and the result copied out as a channel of its
// own, with measured plans made beforehand, at whichever transform length FFTW runs fastest. The
// channels are handed back together, as a stereo result must be. No reading, no converting, no
// mixing.
class ConvolutionFloor {
public:
    ConvolutionFloor(const std::vector<float>& signal, const std::vector<std::vector<float>>& responses)
        : signal_(signal), responses_(responses)
    {
        size_t longest = 0;
        for (const auto& r : responses)
            longest = std::max(longest, r.size());
        // FFTW's planner is not re-entrant: the preview's own measuring must be over first.
        IRPreviewFFTPlans::finishMeasuring(120.0);
        double fastest = 0;
        for (const size_t candidate : candidateSizes(signal.size() + longest - 1)) {
            Plans plans(candidate, responses.size());
            double best = 0;
            for (int round = 0; round < 5; ++round) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(plans.run(signal_, responses_));
                const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                best = round == 0 ? taken : std::min(best, taken);
            }
            if (!plans_ || best < fastest) {
                fastest = best;
                plans_ = std::make_unique<Plans>(std::move(plans));
            }
        }
    }

    size_t size() const { return plans_->size; }
    std::vector<std::vector<float>> run() { return plans_->run(signal_, responses_); }

private:
    // The lengths FFTW factors well from `n` up: the smallest with no prime factor above 7, 5 and 3,
    // the preview's own lengths within a quarter above `n`, and the next power of two.
    static std::vector<size_t> candidateSizes(size_t n)
    {
        const auto smoothAtLeast = [n](std::initializer_list<size_t> factors) {
            for (size_t candidate = n;; ++candidate) {
                size_t rest = candidate;
                for (const size_t f : factors)
                    while (rest % f == 0)
                        rest /= f;
                if (rest == 1)
                    return candidate;
            }
        };
        std::vector<size_t> sizes{smoothAtLeast({2, 3, 5, 7}), smoothAtLeast({2, 3, 5}), smoothAtLeast({2, 3})};
        for (size_t scale = 1; scale * 128 <= n * 2; scale *= 2)
            for (const size_t step : {128, 144, 150, 160, 180, 192, 200, 225, 240})
                if (step * scale >= n && step * scale <= n + n / 4)
                    sizes.push_back(step * scale);
        size_t power = 1;
        while (power < n)
            power *= 2;
        sizes.push_back(power);
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        return sizes;
    }

    struct Free {
        void operator()(void* memory) const { fftwf_free(memory); }
    };
    template <class T> using Buffer = std::unique_ptr<T[], Free>;
    template <class T> static Buffer<T> allocate(size_t count)
    {
        return Buffer<T>(static_cast<T*>(fftwf_malloc(sizeof(T) * count)));
    }

    // One length's plans and buffers: a time and a spectrum buffer for each side, so that the sides
    // transform at once, and the signal's spectrum.
    struct Plans {
        size_t size = 0;
        size_t bins = 0;
        std::vector<Buffer<float>> time;
        std::vector<Buffer<fftwf_complex>> spectrum;
        Buffer<fftwf_complex> signalSpectrum;
        fftwf_plan forward = nullptr;
        fftwf_plan inverse = nullptr;

        Plans(size_t points, size_t sides) : size(points), bins(points / 2 + 1)
        {
            for (size_t side = 0; side < std::max<size_t>(sides, 1); ++side) {
                time.push_back(allocate<float>(size));
                spectrum.push_back(allocate<fftwf_complex>(bins));
            }
            signalSpectrum = allocate<fftwf_complex>(bins);
            fftwf_set_timelimit(2.0);
            forward = fftwf_plan_dft_r2c_1d(int(size), time[0].get(), spectrum[0].get(), FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d(int(size), spectrum[0].get(), time[0].get(), FFTW_MEASURE);
        }
        Plans(Plans&& other) noexcept
            : size(other.size), bins(other.bins), time(std::move(other.time)), spectrum(std::move(other.spectrum)),
              signalSpectrum(std::move(other.signalSpectrum)), forward(std::exchange(other.forward, nullptr)),
              inverse(std::exchange(other.inverse, nullptr))
        {
        }
        ~Plans()
        {
            if (forward)
                fftwf_destroy_plan(forward);
            if (inverse)
                fftwf_destroy_plan(inverse);
        }

        void load(float* to, const std::vector<float>& source) const
        {
            std::memcpy(to, source.data(), sizeof(float) * source.size());
            std::fill(to + source.size(), to + size, 0.0f);
        }

        std::vector<std::vector<float>> run(const std::vector<float>& signal,
                                            const std::vector<std::vector<float>>& responses)
        {
            load(time[0].get(), signal);
            fftwf_execute_dft_r2c(forward, time[0].get(), signalSpectrum.get());
            const float scale = 1.0f / float(size);
            std::vector<std::vector<float>> channels(responses.size());
            const auto side = [&](size_t c) {
                float* t = time[c].get();
                fftwf_complex* s = spectrum[c].get();
                load(t, responses[c]);
                fftwf_execute_dft_r2c(forward, t, s);
                const fftwf_complex* by = signalSpectrum.get();
                for (size_t i = 0; i < bins; ++i) {
                    const float a = s[i][0], b = s[i][1], e = by[i][0], d = by[i][1];
                    s[i][0] = (a * e - b * d) * scale;
                    s[i][1] = (a * d + b * e) * scale;
                }
                fftwf_execute_dft_c2r(inverse, s, t);
                channels[c].assign(t, t + signal.size() + responses[c].size() - 1);
            };
            if (responses.size() == 2) {
                auto second = std::async(std::launch::async, [&] { side(1); });
                side(0);
                second.get();
            } else {
                for (size_t c = 0; c < responses.size(); ++c)
                    side(c);
            }
            return channels;
        }
    };

    const std::vector<float>& signal_;
    const std::vector<std::vector<float>>& responses_;
    std::unique_ptr<Plans> plans_;
};

// The render and the floor, alternately in the same run, so that both see the same machine; each
// ratio is the median of the iterations' own ratios, which a moment of load on the shared machine
// during one part of one iteration does not move as it moves a ratio of sums.
// realtimeFactor: seconds of sample per second of rendering from the files (goal ≥ 100);
// renderFloorRatio: the whole render from the files (both read and decoded, converted, convolved,
// mixed and limited: what the user waits for) over the floor (goal ≤ 1.3), for a sample recorded at
// the library's 48 kHz and, renderFloorRatio44k, for the same sample recorded at 44.1 kHz, which
// reading converts (goal ≤ 1.3); floorRatio: the render's convolution alone over the floor's
// (goal ≤ 1.2); cachedRenderFloorRatio: a preview with the sample already decoded (the response
// read, convolved, mixed and limited) over the floor.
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
    auto converting = fixture.input;
    converting.sampleFile = fixture.sampleAt44100();
    double render = 0, render44 = 0, cachedRender = 0, convolution = 0, floorTime = 0;
    std::vector<double> renderRatios, render44Ratios, cachedRatios, convolutionRatios;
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
        auto converted = renderPreview(converting, [] { return true; });
        const auto t5 = Clock::now();
        benchmark::DoNotOptimize(fromFiles);
        benchmark::DoNotOptimize(again);
        benchmark::DoNotOptimize(wet);
        benchmark::DoNotOptimize(floorChannels);
        benchmark::DoNotOptimize(converted);
        state.SetIterationTime(seconds(t0, t1));
        render += seconds(t0, t1);
        cachedRender += seconds(t1, t2);
        convolution += seconds(t2, t3);
        floorTime += seconds(t3, t4);
        render44 += seconds(t4, t5);
        renderRatios.push_back(seconds(t0, t1) / seconds(t3, t4));
        cachedRatios.push_back(seconds(t1, t2) / seconds(t3, t4));
        convolutionRatios.push_back(seconds(t2, t3) / seconds(t3, t4));
        render44Ratios.push_back(seconds(t4, t5) / seconds(t3, t4));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    const double renderFloorRatio = median(renderRatios), floorRatio = median(convolutionRatios);
    const double render44FloorRatio = median(render44Ratios);
    const double iterations = double(state.iterations());
    state.counters["renderMilliseconds"] = 1000 * render / iterations;
    state.counters["render44kMilliseconds"] = 1000 * render44 / iterations;
    state.counters["realtimeFactor"] = 20.0 * iterations / render;
    state.counters["cachedRenderMilliseconds"] = 1000 * cachedRender / iterations;
    state.counters["convolutionMilliseconds"] = 1000 * convolution / iterations;
    state.counters["floorMilliseconds"] = 1000 * floorTime / iterations;
    state.counters["floorSize"] = double(floor.size());
    state.counters["floorRatio"] = floorRatio;
    state.counters["renderFloorRatio"] = renderFloorRatio;
    state.counters["renderFloorRatio44k"] = render44FloorRatio;
    state.counters["cachedRenderFloorRatio"] = median(cachedRatios);
    bench::labelGoals(state, {bench::atLeast("realtimeFactor", 20.0 * iterations / render, 100),
                              bench::atMost("renderFloorRatio", renderFloorRatio, 1.3),
                              bench::atMost("renderFloorRatio44k", render44FloorRatio, 1.3),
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
