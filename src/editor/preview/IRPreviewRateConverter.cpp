#include "editor/preview/IRPreviewRateConverter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel {

namespace {

constexpr int zeroCrossings = 24;
constexpr double kaiserBeta = 9.0;
// A little below Nyquist, so the window's transition band lies under it.
constexpr double passBand = 0.95;

} // namespace

IRPreviewRateConverter::IRPreviewRateConverter(double fromRate, double toRate)
    : ratio_(fromRate / toRate), cutoff_(passBand * std::min(1.0, toRate / fromRate)),
      halfWidth_(zeroCrossings / cutoff_), phases_(256)
{
    const auto count = size_t(std::ceil(halfWidth_ * phases_)) + 2;
    table_.resize(count);
    const double norm = std::cyl_bessel_i(0.0, kaiserBeta);
    for (size_t i = 0; i < count; ++i) {
        const double x = double(i) / phases_;
        if (x >= halfWidth_) {
            table_[i] = 0.0f;
            continue;
        }
        const double arg = std::numbers::pi * cutoff_ * x;
        const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
        const double r = x / halfWidth_;
        const double window = std::cyl_bessel_i(0.0, kaiserBeta * std::sqrt(1.0 - r * r)) / norm;
        table_[i] = float(cutoff_ * sinc * window);
    }
}

size_t IRPreviewRateConverter::outputFrames(size_t inputFrames) const
{
    return size_t(std::llround(double(inputFrames) / ratio_));
}

std::vector<float> IRPreviewRateConverter::convert(const std::vector<float>& input) const
{
    const size_t frames = outputFrames(input.size());
    std::vector<float> output(frames);
    if (input.empty())
        return output;
    const auto last = int64_t(input.size()) - 1;
    const auto reach = int64_t(std::ceil(halfWidth_));
    for (size_t n = 0; n < frames; ++n) {
        const double position = double(n) * ratio_;
        const auto centre = int64_t(std::floor(position));
        const int64_t first = std::max<int64_t>(0, centre - reach + 1);
        const int64_t end = std::min<int64_t>(last, centre + reach);
        double sum = 0.0;
        for (int64_t k = first; k <= end; ++k) {
            const double at = std::fabs(position - double(k)) * phases_;
            const auto index = size_t(at);
            if (index + 1 >= table_.size())
                continue;
            const double fraction = at - double(index);
            const double tap = table_[index] + (table_[index + 1] - table_[index]) * fraction;
            sum += double(input[size_t(k)]) * tap;
        }
        output[n] = float(sum);
    }
    return output;
}

} // namespace ostrel
