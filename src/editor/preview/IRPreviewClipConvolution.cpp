#include "editor/preview/IRPreviewClip.h"

#include "editor/preview/IRPreviewBuffers.h"
#include "editor/preview/IRPreviewChannelWork.h"
#include "editor/preview/IRPreviewConvolution.h"
#include "editor/preview/IRPreviewFFTPlans.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace ostrel {

// One transform of the whole signal and of each side of the response, their products, and one
// transform back per side: for audio that is all there before the work starts, fewer operations
// than any partitioned form. The length is rounded up to one of a few sizes that FFTW factors
// well, so that a user's previews meet the same handful of measured plans again and again.

namespace {

struct FftwFree {
    void operator()(void* memory) const { fftwf_free(memory); }
};
template <class T> using FftwBuffer = std::unique_ptr<T[], FftwFree>;

template <class T> FftwBuffer<T> allocate(size_t count)
{
    return FftwBuffer<T>(static_cast<T*>(fftwf_malloc(sizeof(T) * count)));
}

// The smallest of 2^k × {1, 9/8, 75/64, 5/4, 45/32, 3/2, 25/16, 225/128, 15/8} that holds `minimum`
// points: products of 2, 3 and 5 only, at most 14 % above what is needed.
size_t transformSize(size_t minimum)
{
    static constexpr size_t steps[] = {128, 144, 150, 160, 180, 192, 200, 225, 240}; // × 2^k / 128
    if (minimum <= 256) {
        size_t size = 2;
        while (size < minimum)
            size *= 2;
        return size;
    }
    for (size_t scale = 1;; scale *= 2)
        for (const size_t step : steps)
            if (step * scale >= minimum)
                return step * scale;
}

// Four floats in one register on every target; the compiler's own vectoriser is not relied on.
using Float4 = float __attribute__((vector_size(16)));

// product = product × by × scale, bin by bin, over interleaved complex values; buffers from
// fftwf_malloc, so whole pairs of bins load aligned. The inverse transform is unscaled: scaling here,
// where the bins pass anyway, spares a pass over the result.
void multiplySpectra(fftwf_complex* product, const fftwf_complex* by, size_t bins, float scale)
{
    const size_t pairs = bins / 2;
    auto* p = reinterpret_cast<Float4*>(product);
    const auto* b = reinterpret_cast<const Float4*>(by);
    const Float4 signs{-1.0f, 1.0f, -1.0f, 1.0f};
    for (size_t i = 0; i < pairs; ++i) {
        const Float4 x = p[i];
        const Float4 y = b[i];
        const Float4 real = __builtin_shufflevector(x, x, 0, 0, 2, 2);
        const Float4 imaginary = __builtin_shufflevector(x, x, 1, 1, 3, 3);
        const Float4 swapped = __builtin_shufflevector(y, y, 1, 0, 3, 2);
        p[i] = (real * y + imaginary * swapped * signs) * scale;
    }
    for (size_t i = 2 * pairs; i < bins; ++i) {
        const float a = product[i][0], c = product[i][1];
        const float d = by[i][0], e = by[i][1];
        product[i][0] = (a * d - c * e) * scale;
        product[i][1] = (a * e + c * d) * scale;
    }
}

// `source`, zero-padded to the transform's length.
void load(float* time, size_t size, const std::vector<float>& source)
{
    const size_t count = std::min(source.size(), size);
    std::memcpy(time, source.data(), sizeof(float) * count);
    std::fill(time + count, time + size, 0.0f);
}

// The transform buffers, kept from one convolution to the next: fresh memory of this size costs a
// page fault every few kilobytes, more than the transforms themselves. The signal and each slot
// have their own, so that the signal and both sides of the response transform at once; a
// convolution holds the set while it runs, and another waits for it.
struct WorkBuffers {
    struct Side {
        FftwBuffer<float> time;
        FftwBuffer<fftwf_complex> product;
    };

    std::mutex inUse;
    size_t size = 0;
    FftwBuffer<float> signalTime;
    FftwBuffer<fftwf_complex> signalSpectrum;
    Side side[IRPreviewConvolution::slots];

    bool reserve(size_t points)
    {
        if (points <= size)
            return true;
        const size_t bins = points / 2 + 1;
        signalTime = allocate<float>(points);
        signalSpectrum = allocate<fftwf_complex>(bins);
        bool made = signalTime && signalSpectrum;
        for (auto& each : side) {
            each.time = allocate<float>(points);
            each.product = allocate<fftwf_complex>(bins);
            made = made && each.time && each.product;
        }
        size = made ? points : 0;
        return made;
    }
};

WorkBuffers& workBuffers()
{
    static WorkBuffers instance;
    return instance;
}

} // namespace

struct IRPreviewConvolution::State {
    std::unique_lock<std::mutex> hold{workBuffers().inUse};
    size_t signalLength = 0;
    size_t size = 0;
    const IRPreviewFFTPlans::Pair* plans = nullptr;
};

IRPreviewConvolution::IRPreviewConvolution(size_t signalLength, size_t impulseLength)
{
    if (signalLength == 0 || impulseLength == 0 || signalLength + impulseLength - 1 > size_t(1) << 30)
        return;
    const size_t size = transformSize(signalLength + impulseLength - 1);
    const auto* plans = IRPreviewFFTPlans::forSize(size);
    if (!plans)
        return;
    auto state = std::make_unique<State>();
    if (!workBuffers().reserve(size))
        return;
    state->signalLength = signalLength;
    state->size = size;
    state->plans = plans;
    state_ = std::move(state);
}

IRPreviewConvolution::~IRPreviewConvolution() = default;

bool IRPreviewConvolution::usable() const
{
    return bool(state_);
}

size_t IRPreviewConvolution::size() const
{
    return state_ ? state_->size : 0;
}

void IRPreviewConvolution::transformSignal(const std::function<void(float* time)>& loadSignal)
{
    auto& buffers = workBuffers();
    float* time = buffers.signalTime.get();
    loadSignal(time);
    std::fill(time + state_->signalLength, time + state_->size, 0.0f);
    state_->plans->transform(time, buffers.signalSpectrum.get());
}

void IRPreviewConvolution::transformImpulse(size_t slot, const std::vector<float>& impulse)
{
    auto& side = workBuffers().side[slot];
    load(side.time.get(), state_->size, impulse);
    state_->plans->transform(side.time.get(), side.product.get());
}

void IRPreviewConvolution::finish(size_t slot, size_t impulseFrames,
                                  const std::function<void(const float* result, size_t length)>& use)
{
    auto& buffers = workBuffers();
    auto& side = buffers.side[slot];
    const size_t size = state_->size;
    multiplySpectra(side.product.get(), buffers.signalSpectrum.get(), size / 2 + 1, 1.0f / float(size));
    state_->plans->transformBack(side.product.get(), side.time.get());
    use(side.time.get(), state_->signalLength + impulseFrames - 1);
}

namespace {

// The convolution of a signal of `signalLength` samples, which `loadSignal(time)` writes into the
// transform buffer, with each impulse channel.
std::vector<IRPreviewClip::Channel> convolveLoaded(size_t signalLength, const std::function<void(float*)>& loadSignal,
                                                   const std::vector<IRPreviewClip::Channel>& impulses)
{
    std::vector<IRPreviewClip::Channel> result(impulses.size());
    size_t longest = 0;
    for (const auto& impulse : impulses)
        longest = std::max(longest, impulse.size());
    IRPreviewConvolution convolution(signalLength, longest);
    if (!convolution.usable())
        return result;
    convolution.transformSignal(loadSignal);
    // One side's transforms, in that slot's own buffers.
    const auto convolveSide = [&](size_t c, size_t slot) {
        const auto& impulse = impulses[c];
        if (impulse.empty())
            return;
        convolution.transformImpulse(slot, impulse);
        convolution.finish(slot, impulse.size(), [&](const float* first, size_t length) {
            result[c] = IRPreviewBuffers::copyOf(first, first + length);
        });
    };
    if (impulses.size() == IRPreviewConvolution::slots) {
        forEachChannel(impulses.size(), convolution.size(), [&](size_t c) { convolveSide(c, c); });
    } else {
        for (size_t c = 0; c < impulses.size(); ++c)
            convolveSide(c, 0);
    }
    return result;
}

} // namespace

std::vector<IRPreviewClip::Channel> IRPreviewClip::convolve(const Channel& signal, const std::vector<Channel>& impulses)
{
    return convolveLoaded(
        signal.size(), [&](float* time) { std::copy(signal.begin(), signal.end(), time); }, impulses);
}

std::vector<IRPreviewClip::Channel> IRPreviewClip::convolveMono(const std::vector<Channel>& channels,
                                                                const std::vector<Channel>& impulses)
{
    if (channels.size() < 2)
        return convolve(channels.empty() ? Channel{} : channels.front(), impulses);
    size_t length = channels.front().size();
    for (const auto& channel : channels)
        length = std::min(length, channel.size());
    return convolveLoaded(
        length, [&](float* time) { foldToMono(channels, length, time); }, impulses);
}

void IRPreviewClip::foldToMono(const std::vector<Channel>& channels, size_t length, float* into)
{
    // The mean of the channels, as monoSignal makes it: the sum from zero in the channels' order,
    // then the scale, each rounded as there, in one pass.
    const float scale = 1.0f / float(channels.size());
    if (channels.size() == 2) {
        const float* a = channels[0].data();
        const float* b = channels[1].data();
        for (size_t i = 0; i < length; ++i)
            into[i] = ((0.0f + a[i]) + b[i]) * scale;
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        float sum = 0.0f;
        for (const auto& channel : channels)
            sum += channel[i];
        into[i] = sum * scale;
    }
}

} // namespace ostrel
