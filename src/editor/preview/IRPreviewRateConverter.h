#pragma once

#include <cstddef>
#include <vector>

namespace ostrel {

// Band-limited sample-rate conversion for preview clips: a Kaiser-windowed sinc interpolator whose
// pass band follows the lower of the two rates, so a downward conversion does not alias.
class IRPreviewRateConverter {
public:
    IRPreviewRateConverter(double fromRate, double toRate);

    // The number of frames `inputFrames` input frames become.
    size_t outputFrames(size_t inputFrames) const;
    std::vector<float> convert(const std::vector<float>& input) const;

private:
    double ratio_;     // input frames per output frame
    double cutoff_;    // of the input's Nyquist frequency
    double halfWidth_; // taps on each side, in input frames
    int phases_;
    std::vector<float> table_; // the kernel sampled every 1/phases_ input frames from 0 to halfWidth_
};

} // namespace ostrel
