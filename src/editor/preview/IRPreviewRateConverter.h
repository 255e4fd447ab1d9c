#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

// Band-limited sample-rate conversion for preview clips: a Kaiser-windowed sinc interpolator whose
// pass band follows the lower of the two rates, so a downward conversion does not alias. Polyphase:
// the taps of every position an output frame can fall on between two input frames are computed
// once, so each output frame is one dot product over consecutive input frames.
class IRPreviewRateConverter {
public:
    IRPreviewRateConverter(double fromRate, double toRate);

    // The number of frames `inputFrames` input frames become.
    size_t outputFrames(size_t inputFrames) const;
    // The same without making the filter.
    static size_t outputFrames(double fromRate, double toRate, size_t inputFrames);
    std::vector<float> convert(const std::vector<float>& input) const;

private:
    double ratio_;     // input frames per output frame
    double cutoff_;    // of the input's Nyquist frequency
    double halfWidth_; // taps on each side, in input frames
    int64_t reach_;    // whole input frames on each side of an output frame's position
    size_t taps_;      // taps per phase, padded to whole vector lanes
    // Rates in a small whole-number ratio (44.1 to 48 kHz is 147 to 160) put every output frame on
    // one of `phases_` exact positions; any other pair interpolates between neighbouring phases.
    bool exact_ = false;
    uint64_t step_ = 0; // with exact phases: input frames per output frame is step_ / phases_
    size_t phases_ = 0;
    std::vector<float> bank_; // phases_ (+ 1 when interpolating) rows of taps_ taps
};

} // namespace ostrel
