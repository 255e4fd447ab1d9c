#pragma once

#include <fftw3.h>

#include <cstddef>
#include <filesystem>
#include <optional>

namespace ostrel {

// FFT plans for the preview's convolution, one pair per transform size, made once in the process
// and shared by every render; the convolution keeps to a few sizes, so there are few. Measuring a
// plan costs more than a preview: the first render of a large size runs on FFTW's estimate while
// the size is measured on a thread of its own, and what FFTW learns is kept in a wisdom file in
// the user's cache folder, so that the next start plans it measured at once.
class IRPreviewFFTPlans {
public:
    // The real transforms of `size` points. They run on any buffers from
    // fftwf_malloc, out of place: `size` floats one way, size / 2 + 1 complex values the other.
    struct Pair {
        fftwf_plan forward = nullptr; // real to complex
        fftwf_plan inverse = nullptr; // complex to real, unscaled; destroys its input
    };

    // The plans for `size` (measured when known, else estimated), or nullptr when FFTW cannot make
    // them. Plans handed out stay valid for the life of the process. Thread-safe.
    static const Pair* forSize(size_t size);
    // Waits until the sizes being measured are measured (and their wisdom saved); false when
    // `timeoutSeconds` passed first.
    static bool finishMeasuring(double timeoutSeconds);

    // Reads the wisdom kept in `file`, if any, and writes what later plans learn back to it;
    // nothing: later plans are kept in memory only.
    static void useWisdomFile(const std::optional<std::filesystem::path>& file);
};

} // namespace ostrel
