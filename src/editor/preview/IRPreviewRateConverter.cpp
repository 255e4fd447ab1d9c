#include "editor/preview/IRPreviewRateConverter.h"

#include "editor/preview/IRPreviewBuffers.h"
#include "editor/preview/IRPreviewChannelWork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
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

// Eight floats, for the AVX2 form of the side-by-side evaluation.
using Float8 = float __attribute__((vector_size(32)));

// Frames [0, count) of every lane, `Lanes` frames at once: lane j's frame q is output frame
// j × laneFrames + q (those below `frames`), its input frames are
// rows[(centre + 1 + t - firstRow) × lanes + j] for tap t (`rows` starts at row `firstRow`), and
// its taps are the phase's row of the bank. Each lane sums exactly as dot() does: tap t goes to
// accumulator t mod 16 in the order of t, then accumulators k, k + 4, k + 8 and k + 12 are added
// pairwise for k = 0...3, and those four pairwise again. Taps from `used` on (Used when it is not
// zero, known to the compiler, so that the loops unroll) are zero in every row: their products
// would be zeros, and adding zero to a sum that started at +0 never changes it.
template <class Lanes, size_t Used>
__attribute__((always_inline)) inline void convertLanes(const float* rows, int64_t firstRow, const float* bank,
                                                        size_t taps, size_t used, size_t count,
                                                        const int64_t* centres, const uint32_t* phases, float* output,
                                                        size_t laneFrames, size_t frames)
{
    constexpr size_t lanes = sizeof(Lanes) / sizeof(float);
    if constexpr (Used != 0)
        used = Used;
    for (size_t q = 0; q < count; ++q) {
        const float* x = rows + size_t(centres[q] + 1 - firstRow) * lanes;
        const float* w = bank + size_t(phases[q]) * taps;
        Lanes quarter[4];
        for (size_t k = 0; k < 4; ++k) {
            Lanes sums[4];
            for (size_t m = 0; m < 4; ++m) {
                Lanes sum{};
                for (size_t t = 4 * m + k; t < used; t += lane) {
                    Lanes v;
                    std::memcpy(&v, x + t * lanes, sizeof v);
                    sum += v * w[t];
                }
                sums[m] = sum;
            }
            quarter[k] = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        }
        const Lanes values = (quarter[0] + quarter[1]) + (quarter[2] + quarter[3]);
        if ((lanes - 1) * laneFrames + q < frames) {
            for (size_t j = 0; j < lanes; ++j)
                output[j * laneFrames + q] = values[j];
        } else {
            for (size_t j = 0; j < lanes; ++j)
                if (j * laneFrames + q < frames)
                    output[j * laneFrames + q] = values[j];
        }
    }
}

// The evaluation for `used` taps: the usual filters' counts known to the compiler, rounded up to
// whole groups of four taps (the taps added are zero), any other count as it is.
template <class Lanes>
__attribute__((always_inline)) inline void convertLanes(const float* rows, int64_t firstRow, const float* bank,
                                                        size_t taps, size_t used, size_t count,
                                                        const int64_t* centres, const uint32_t* phases, float* output,
                                                        size_t laneFrames, size_t frames)
{
    const auto run = [&]<size_t Used>() {
        convertLanes<Lanes, Used>(rows, firstRow, bank, taps, used, count, centres, phases, output, laneFrames,
                                  frames);
    };
    const size_t rounded = (used + 3) / 4 * 4;
    if (rounded > taps || rounded > 64)
        return run.template operator()<0>();
    switch (rounded / 4) {
    case 12: return run.template operator()<48>();
    case 13: return run.template operator()<52>();
    case 14: return run.template operator()<56>();
    case 15: return run.template operator()<60>();
    case 16: return run.template operator()<64>();
    default: return run.template operator()<0>();
    }
}

void convertFour(const float* rows, int64_t firstRow, const float* bank, size_t taps, size_t used, size_t count,
                 const int64_t* centres, const uint32_t* phases, float* output, size_t laneFrames, size_t frames)
{
    convertLanes<Float4>(rows, firstRow, bank, taps, used, count, centres, phases, output, laneFrames, frames);
}

// The same arithmetic, eight lanes wide. AVX2 only, without fused multiply-adds, which would round
// differently.
__attribute__((target("avx2"))) void convertEight(const float* rows, int64_t firstRow, const float* bank,
                                                  size_t taps, size_t used, size_t count, const int64_t* centres,
                                                  const uint32_t* phases, float* output, size_t laneFrames,
                                                  size_t frames)
{
    convertLanes<Float8>(rows, firstRow, bank, taps, used, count, centres, phases, output, laneFrames, frames);
}

bool hasAVX2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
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

IRPreviewRateConverter::IRPreviewRateConverter(double fromRate, double toRate, WithoutBank)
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
}

IRPreviewRateConverter::IRPreviewRateConverter(double fromRate, double toRate)
    : IRPreviewRateConverter(fromRate, toRate, WithoutBank{})
{
    makeBank();
}

void IRPreviewRateConverter::makeBank()
{
    // Row p holds the taps for an output frame p / phases_ of an input frame past the frame at
    // its centre: the tap of input frame centre - reach + 1 + t sits t - reach + 1 - p / phases_ away.
    const size_t rows = exact_ ? phases_ : phases_ + 1;
    bank_.assign(rows * taps_, 0.0f);
    // A tap depends on its distance alone, and about half the distances recur exactly (a phase's
    // distance after a whole frame is its mirror's before it): each distinct one is computed once,
    // the Bessel function being most of the filter's making.
    struct Tap {
        double distance;
        size_t at;
    };
    std::vector<Tap> needed;
    needed.reserve(rows * size_t(2 * reach_));
    for (size_t p = 0; p < rows; ++p) {
        const double fraction = double(p) / double(phases_);
        for (size_t t = 0; t < size_t(2 * reach_); ++t) {
            const double x = std::fabs(double(int64_t(t) - reach_ + 1) - fraction);
            if (x < halfWidth_)
                needed.push_back({x, p * taps_ + t});
        }
    }
    std::sort(needed.begin(), needed.end(), [](const Tap& a, const Tap& b) { return a.distance < b.distance; });
    const double norm = std::cyl_bessel_i(0.0, kaiserBeta);
    for (size_t i = 0; i < needed.size();) {
        const double x = needed[i].distance;
        const double arg = std::numbers::pi * cutoff_ * x;
        const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
        const double r = x / halfWidth_;
        const double window = std::cyl_bessel_i(0.0, kaiserBeta * std::sqrt(1.0 - r * r)) / norm;
        const auto tap = float(cutoff_ * sinc * window);
        for (; i < needed.size() && needed[i].distance == x; ++i)
            bank_[needed[i].at] = tap;
    }
    for (size_t t = 0; t < taps_; ++t)
        for (size_t p = 0; p < rows; ++p)
            if (bank_[p * taps_ + t] != 0.0f)
                usedTaps_ = t + 1;
}

size_t IRPreviewRateConverter::outputFrames(size_t inputFrames) const
{
    return size_t(std::llround(double(inputFrames) / ratio_));
}

size_t IRPreviewRateConverter::outputFrames(double fromRate, double toRate, size_t inputFrames)
{
    return size_t(std::llround(double(inputFrames) / (fromRate / toRate)));
}

bool IRPreviewRateConverter::canEvaluate(Evaluation evaluation)
{
    return evaluation != Evaluation::eightSideBySide || hasAVX2();
}

std::vector<float> IRPreviewRateConverter::convert(const std::vector<float>& input, Evaluation evaluation) const
{
    const size_t frames = outputFrames(input.size());
    if (evaluation == Evaluation::fastest)
        evaluation = hasAVX2() ? Evaluation::eightSideBySide : Evaluation::fourSideBySide;
    if (evaluation == Evaluation::eightSideBySide && !hasAVX2())
        evaluation = Evaluation::fourSideBySide;
    const size_t lanes = evaluation == Evaluation::eightSideBySide ? 8 : 4;
    if (evaluation != Evaluation::oneFrameAtATime && sideBySide(frames, lanes))
        return std::move(convertSideBySide(1, input.size(), copying({&input}), {}, lanes).front());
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

std::vector<std::vector<float>> IRPreviewRateConverter::convert(const std::vector<std::vector<float>>& inputs) const
{
    const size_t length = inputs.empty() ? 0 : inputs.front().size();
    const bool even =
        std::all_of(inputs.begin(), inputs.end(), [&](const auto& input) { return input.size() == length; });
    std::vector<const std::vector<float>*> sources;
    for (const auto& input : inputs)
        sources.push_back(&input);
    if (even && !inputs.empty() && convertsReading(length))
        return convertReading(inputs.size(), length, copying(sources), {});
    std::vector<std::vector<float>> outputs(inputs.size());
    forEachChannel(inputs.size(), length, [&](size_t c) { outputs[c] = convert(inputs[c]); });
    return outputs;
}

IRPreviewRateConverter::Read IRPreviewRateConverter::copying(std::vector<const std::vector<float>*> inputs)
{
    return [inputs = std::move(inputs)](size_t from, size_t to, float* const* into, size_t stride) {
        for (size_t c = 0; c < inputs.size(); ++c) {
            const float* in = inputs[c]->data();
            float* at = into[c];
            for (size_t i = from; i < to; ++i, at += stride)
                *at = in[i];
        }
    };
}

bool IRPreviewRateConverter::sideBySide(size_t frames, size_t lanes) const
{
    // Side by side, each lane computes a whole number of phase cycles, the last lane's partly past
    // the end: worth it once that is a small part of the work.
    return exact_ && frames >= 8 * lanes * phases_;
}

bool IRPreviewRateConverter::convertsReading(size_t inputFrames) const
{
    return sideBySide(outputFrames(inputFrames), hasAVX2() ? 8 : 4);
}

std::vector<std::vector<float>> IRPreviewRateConverter::convertReading(size_t channels, size_t inputFrames,
                                                                       const Read& read,
                                                                       const std::function<void()>& bankMade) const
{
    return convertSideBySide(channels, inputFrames, read, bankMade, hasAVX2() ? 8 : 4);
}

std::vector<std::vector<float>> IRPreviewRateConverter::convertSideBySide(size_t channels, size_t inputFrames,
                                                                          const Read& read,
                                                                          const std::function<void()>& bankMade,
                                                                          size_t lanes) const
{
    // Lane j computes output frames [j × perLane, (j + 1) × perLane). perLane is whole phase
    // cycles, so that every lane is at the same phase at once, and lane j's input starts
    // j × stride frames on.
    const size_t frames = outputFrames(inputFrames);
    const size_t cycles = (frames + lanes * phases_ - 1) / (lanes * phases_);
    const size_t perLane = cycles * phases_;
    const size_t stride = cycles * size_t(step_);
    std::vector<int64_t> centres(perLane);
    std::vector<uint32_t> phases(perLane);
    const auto wholeStep = int64_t(step_ / phases_);
    const size_t phaseStep = size_t(step_ % phases_);
    int64_t centre = 0;
    size_t phase = 0;
    for (size_t q = 0; q < perLane; ++q) {
        if (q > 0) {
            centre += wholeStep;
            phase += phaseStep;
            if (phase >= phases_) {
                phase -= phases_;
                ++centre;
            }
        }
        centres[q] = centre;
        phases[q] = uint32_t(phase);
    }
    std::vector<std::vector<float>> outputs;
    for (size_t c = 0; c < channels; ++c)
        outputs.push_back(IRPreviewBuffers::overwritten(frames));

    // Row i of the lanes holds, for each lane, what the padded input of dot() holds at i: silence
    // before and after the input. A long input is read and converted in parts on threads of their
    // own, each part into rows of its own: those its frames read, a few rows more than its share.
    const auto lead = int64_t(reach_);
    const auto length = int64_t(inputFrames);
    const size_t rowBytes = lanes * sizeof(float);
    const auto convertPart = [&](size_t fromFrame, size_t toFrame) {
        const int64_t firstRow = centres[fromFrame] + 1;
        const size_t rowCount = size_t(centres[toFrame - 1] + 1 - firstRow) + taps_;
        std::vector<std::vector<float>> storage;
        std::vector<float*> rows;
        for (size_t c = 0; c < channels; ++c) {
            // Each row on a boundary of its own size, so that no load of one straddles two cache lines.
            storage.push_back(IRPreviewBuffers::overwritten(rowCount * lanes + lanes));
            const size_t misalignment = reinterpret_cast<uintptr_t>(storage.back().data()) % rowBytes;
            rows.push_back(storage.back().data() +
                           (misalignment == 0 ? 0 : (rowBytes - misalignment) / sizeof(float)));
        }
        // In blocks of rows that stay in the cache, each lane's stretch read in order.
        constexpr size_t blockRows = 4096;
        std::vector<float*> into(channels);
        for (size_t from = 0; from < rowCount; from += blockRows) {
            const size_t to = std::min(rowCount, from + blockRows);
            for (size_t j = 0; j < lanes; ++j) {
                // The input frame of this part's row i.
                const int64_t first = int64_t(j * stride) - lead + firstRow;
                const int64_t low = first + int64_t(from), high = first + int64_t(to);
                const int64_t readFrom = std::clamp(low, int64_t(0), length);
                const int64_t readTo = std::clamp(high, int64_t(0), length);
                for (size_t c = 0; c < channels; ++c) {
                    float* column = rows[c] + j;
                    const auto silent = [&](int64_t fromInput, int64_t toInput) {
                        for (int64_t k = fromInput; k < toInput; ++k)
                            column[size_t(k - first) * lanes] = 0.0f;
                    };
                    silent(low, std::min(readFrom, high));
                    silent(std::max(readTo, low), high);
                    into[c] = readFrom < readTo ? column + size_t(readFrom - first) * lanes : column;
                }
                if (readFrom < readTo)
                    read(size_t(readFrom), size_t(readTo), into.data(), lanes);
            }
        }
        if (bankMade)
            bankMade();
        for (size_t c = 0; c < channels; ++c)
            (lanes == 8 ? convertEight : convertFour)(rows[c], firstRow, bank_.data(), taps_, usedTaps_,
                                                      toFrame - fromFrame, centres.data() + fromFrame,
                                                      phases.data() + fromFrame, outputs[c].data() + fromFrame,
                                                      perLane, frames - std::min(frames, fromFrame));
        IRPreviewBuffers::give(std::move(storage));
    };
    // Parts of whole frames of every lane; the user waits for one part's reading and converting.
    constexpr size_t framesWorthAPart = size_t(1) << 17;
    const size_t parts = std::clamp<size_t>(frames * channels / framesWorthAPart, 1, 4);
    std::vector<std::future<void>> others;
    const auto partStart = [&](size_t part) { return perLane * part / parts; };
    for (size_t part = 1; part < parts; ++part)
        others.push_back(
            std::async(std::launch::async, [&, part] { convertPart(partStart(part), partStart(part + 1)); }));
    std::exception_ptr failure;
    try {
        convertPart(0, partStart(1));
    } catch (...) {
        failure = std::current_exception();
    }
    for (auto& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure) {
        IRPreviewBuffers::give(std::move(outputs));
        std::rethrow_exception(failure);
    }
    return outputs;
}

} // namespace ostrel
