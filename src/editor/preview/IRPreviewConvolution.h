#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// One FFT convolution of a signal with the channels of an impulse response, in steps that can run
// as their inputs arrive: an impulse channel's transform as soon as the response is decoded, the
// signal's as soon as the sample is, then each side's product and transform back. Holds the shared
// transform buffers from construction to destruction (another convolution waits meanwhile), so it
// is made and ended on one thread; its steps may run on others. The two buffer slots let two
// impulse channels transform at once.
class IRPreviewConvolution {
public:
    static constexpr size_t slots = 2;

    // For a signal of `signalLength` frames and impulse channels of at most `impulseLength`.
    IRPreviewConvolution(size_t signalLength, size_t impulseLength);
    ~IRPreviewConvolution();
    IRPreviewConvolution(const IRPreviewConvolution&) = delete;
    IRPreviewConvolution& operator=(const IRPreviewConvolution&) = delete;

    // False when either length is zero, the result would be too long, or the FFT cannot be set up:
    // then no step may be run.
    bool usable() const;
    // The transform length.
    size_t size() const;

    // The signal's transform: `load(time)` writes the signal's frames from `time` on; the rest of
    // the transform's length is zeroed here.
    void transformSignal(const std::function<void(float* time)>& load);
    // The transform of one impulse channel (at most impulseLength frames) into `slot`.
    void transformImpulse(size_t slot, const std::vector<float>& impulse);
    // After both: the product in `slot` and its transform back; `use(result, length)` is handed the
    // convolution, signalLength + impulseFrames - 1 values, valid during the call.
    void finish(size_t slot, size_t impulseFrames, const std::function<void(const float* result, size_t length)>& use);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ostrel
