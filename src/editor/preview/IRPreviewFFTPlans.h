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
// the user's cache folder, so that the next start plans it measured at once. Measuring holds a
// planner of its own, so that the first preview of another size never waits for it.
class IRPreviewFFTPlans {
public:
    // The real transforms of `size` points. They run on any buffers from
    // fftwf_malloc, out of place: `size` floats one way, size / 2 + 1 complex values the other.
    // A plan runs through the functions of the planner that made it.
    struct Pair {
        fftwf_plan forward = nullptr; // real to complex
        fftwf_plan inverse = nullptr; // complex to real, unscaled; destroys its input
        void (*executeForward)(fftwf_plan, float*, fftwf_complex*) = &fftwf_execute_dft_r2c;
        void (*executeInverse)(fftwf_plan, fftwf_complex*, float*) = &fftwf_execute_dft_c2r;

        void transform(float* time, fftwf_complex* spectrum) const { executeForward(forward, time, spectrum); }
        void transformBack(fftwf_complex* spectrum, float* time) const { executeInverse(inverse, spectrum, time); }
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
