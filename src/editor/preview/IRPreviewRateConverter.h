#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ostrel {

// Band-limited sample-rate conversion for preview clips: a Kaiser-windowed sinc interpolator whose
// pass band follows the lower of the two rates, so a downward conversion does not alias. Polyphase:
// the taps of every position an output frame can fall on between two input frames are computed
// once, so each output frame is one dot product over consecutive input frames.
class IRPreviewRateConverter {
public:
    IRPreviewRateConverter(double fromRate, double toRate);
    // Without its filter, which makeBank() makes; until it has, only outputFrames() and
    // convertsReading() may be called. Making the filter is most of a converter's making: it can run
    // on a thread of its own while the input is still being read.
    struct WithoutBank {};
    IRPreviewRateConverter(double fromRate, double toRate, WithoutBank);
    void makeBank();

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

    // Decodes frames [from, to) of the input (within its length) of every channel, channel c's frame
    // from + i to into[c][i × stride]. Called on several threads at once for different frames.
    using Read = std::function<void(size_t from, size_t to, float* const* into, size_t stride)>;
    // Whether convertReading() serves an input of `inputFrames` frames.
    bool convertsReading(size_t inputFrames) const;
    // convert() of each of `channels` channels of `inputFrames` frames, which `read` decodes
    // straight into the rows the evaluation side by side reads: no copy of the input is made.
    // `bankMade()` returns once the filter is made (when the converter was made without it);
    // `read`'s exceptions pass through.
    std::vector<std::vector<float>> convertReading(size_t channels, size_t inputFrames, const Read& read,
                                                   const std::function<void()>& bankMade) const;

    // convert() of each input, on shared threads: side by side, inputs of one length are read and
    // converted together, a part of each on each thread.
    std::vector<std::vector<float>> convert(const std::vector<std::vector<float>>& inputs) const;

private:
    // Reads from the inputs.
    static Read copying(std::vector<const std::vector<float>*> inputs);
    bool sideBySide(size_t frames, size_t lanes) const;
    std::vector<std::vector<float>> convertSideBySide(size_t channels, size_t inputFrames, const Read& read,
                                                      const std::function<void()>& bankMade, size_t lanes) const;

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
