#pragma once

#include <fftw3.h>

#include <cstddef>
#include <filesystem>
#include <optional>

namespace ostrel {

// Measured FFT plans for the preview's convolution, one pair per transform size, made once in the
// process and shared by every render; the convolution keeps to a few sizes, so there are few. Measuring a plan costs
// more than a preview, so what FFTW learns is kept in a wisdom file in the user's cache folder and read again at the
// next start.
class IRPreviewFFTPlans {
public:
    // The real transforms of `size` points. They run on any buffers from
    // fftwf_malloc, out of place: `size` floats one way, size / 2 + 1 complex values the other.
    struct Pair {
        fftwf_plan forward = nullptr; // real to complex
        fftwf_plan inverse = nullptr; // complex to real, unscaled; destroys its input
    };

    // The plans for `size`, or nullptr when FFTW cannot make them. Thread-safe.
    static const Pair* forSize(size_t size);

    // Reads the wisdom kept in `file`, if any, and writes what later plans learn back to it;
    // nothing: later plans are kept in memory only.
    static void useWisdomFile(const std::optional<std::filesystem::path>& file);
};

} // namespace ostrel
