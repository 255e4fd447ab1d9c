#include "editor/preview/IRPreviewRateConverter.h"

#include "editor/preview/IRPreviewBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace ostrel {

namespace {

constexpr int zeroCrossings = 24;
constexpr double kaiserBeta = 9.0;
// A little below Nyquist, so the window's transition band lies under it.
constexpr double passBand = 0.95;
// Dot products run over whole lanes of this many taps; the padding taps are zero.
constexpr size_t lane = 16;
// The most exact phases kept; rates further from a small ratio interpolate between these many.
constexpr uint64_t maximumExactPhases = 4096;
constexpr size_t interpolatedPhases = 1024;

// Four floats in one register on every target; the compiler's own vectoriser is not relied on.
using Float4 = float __attribute__((vector_size(16)));

Float4 load(const float* at)
{
    Float4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

float dot(const float* x, const float* w, size_t count)
{
    Float4 a{}, b{}, c{}, d{};
    for (size_t i = 0; i < count; i += lane) {
        a += load(x + i) * load(w + i);
        b += load(x + i + 4) * load(w + i + 4);
        c += load(x + i + 8) * load(w + i + 8);
        d += load(x + i + 12) * load(w + i + 12);
    }
    const Float4 sum = (a + b) + (c + d);
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// Whole frames per second, when the rate is one.
bool wholeRate(double rate, uint64_t& out)
{
    if (rate < 1 || rate > 1.0e9 || rate != std::floor(rate))
        return false;
    out = uint64_t(rate);
    return true;
}

} // namespace

IRPreviewRateConverter::IRPreviewRateConverter(double fromRate, double toRate)
    : ratio_(fromRate / toRate), cutoff_(passBand * std::min(1.0, toRate / fromRate)),
      halfWidth_(zeroCrossings / cutoff_), reach_(int64_t(std::ceil(halfWidth_)))
{
    taps_ = (size_t(2 * reach_) + lane - 1) / lane * lane;
    uint64_t from = 0, to = 0;
    if (wholeRate(fromRate, from) && wholeRate(toRate, to)) {
        const uint64_t common = std::gcd(from, to);
        if (to / common <= maximumExactPhases) {
            exact_ = true;
            phases_ = size_t(to / common);
            step_ = from / common;
        }
    }
    if (!exact_)
        phases_ = interpolatedPhases;

    // Row p holds the taps for an output frame p / phases_ of an input frame past the frame at
    // its centre: the tap of input frame centre - reach + 1 + t sits t - reach + 1 - p / phases_ away.
    const size_t rows = exact_ ? phases_ : phases_ + 1;
    bank_.assign(rows * taps_, 0.0f);
    const double norm = std::cyl_bessel_i(0.0, kaiserBeta);
    for (size_t p = 0; p < rows; ++p) {
        const double fraction = double(p) / double(phases_);
        for (size_t t = 0; t < size_t(2 * reach_); ++t) {
            const double x = std::fabs(double(int64_t(t) - reach_ + 1) - fraction);
            if (x >= halfWidth_)
                continue;
            const double arg = std::numbers::pi * cutoff_ * x;
            const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
            const double r = x / halfWidth_;
            const double window = std::cyl_bessel_i(0.0, kaiserBeta * std::sqrt(1.0 - r * r)) / norm;
            bank_[p * taps_ + t] = float(cutoff_ * sinc * window);
        }
    }
}

size_t IRPreviewRateConverter::outputFrames(size_t inputFrames) const
{
    return size_t(std::llround(double(inputFrames) / ratio_));
}

size_t IRPreviewRateConverter::outputFrames(double fromRate, double toRate, size_t inputFrames)
{
    return size_t(std::llround(double(inputFrames) / (fromRate / toRate)));
}

std::vector<float> IRPreviewRateConverter::convert(const std::vector<float>& input) const
{
    const size_t frames = outputFrames(input.size());
    std::vector<float> output = IRPreviewBuffers::take(frames);
    if (input.empty())
        return output;
    // Silence beyond both ends, so that every dot product reads whole rows.
    const auto lead = size_t(reach_);
    std::vector<float> padded = IRPreviewBuffers::take(lead + input.size() + taps_ + lead);
    std::copy(input.begin(), input.end(), padded.begin() + std::ptrdiff_t(lead));
    const auto last = int64_t(input.size()) - 1;

    // With exact phases, output frame n sits n * step_ / phases_ input frames in: whole frames and
    // the phase advance by fixed amounts from one output frame to the next.
    const auto wholeStep = int64_t(exact_ ? step_ / phases_ : 0);
    const size_t phaseStep = exact_ ? size_t(step_ % phases_) : 0;
    int64_t centre = 0;
    size_t phase = 0;
    for (size_t n = 0; n < frames; ++n) {
        double between = 0; // interpolated phases: how far towards the next row
        if (exact_) {
            if (n > 0) {
                centre += wholeStep;
                phase += phaseStep;
                if (phase >= phases_) {
                    phase -= phases_;
                    ++centre;
                }
            }
        } else {
            const double position = double(n) * ratio_;
            centre = int64_t(std::floor(position));
            const double at = (position - double(centre)) * double(phases_);
            phase = std::min(size_t(at), phases_ - 1);
            between = at - double(phase);
        }
        if (centre - reach_ + 1 > last) {
            output[n] = 0.0f;
            continue;
        }
        // padded[lead + k] is input[k]; the first tap reads input[centre - reach + 1].
        const float* x = padded.data() + (centre + 1);
        const float* row = bank_.data() + phase * taps_;
        if (exact_) {
            output[n] = dot(x, row, taps_);
        } else {
            const float here = dot(x, row, taps_);
            const float next = dot(x, row + taps_, taps_);
            output[n] = here + (next - here) * float(between);
        }
    }
    IRPreviewBuffers::give(std::move(padded));
    return output;
}

} // namespace ostrel
