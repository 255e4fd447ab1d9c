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

    // How convert() evaluates its dot products. Every way sums the same products in the same order,
    // so that all give the same frames to the last bit: one output frame at a time, or (with exact
    // phases and a long enough input) several frames from evenly spaced stretches of the input side
    // by side in one vector register, four wide or, where the processor has AVX2, eight.
    enum class Evaluation { fastest, oneFrameAtATime, fourSideBySide, eightSideBySide };
    static bool canEvaluate(Evaluation evaluation);
    std::vector<float> convert(const std::vector<float>& input, Evaluation evaluation = Evaluation::fastest) const;

private:
    std::vector<float> convertSideBySide(const std::vector<float>& input, size_t frames, size_t lanes) const;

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
    size_t usedTaps_ = 0;     // taps_ without the columns that are zero in every row
};

} // namespace ostrel
