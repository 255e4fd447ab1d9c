#include "editor/preview/IRPreviewClip.h"

#include <fftw3.h>

#include <algorithm>
#include <complex>
#include <cstring>
#include <memory>
#include <mutex>

namespace ostrel {

namespace {

// FFTW's planner is not re-entrant; only executing a plan is. Every plan of this process is made
// and destroyed under this one lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

struct FftwDeleter {
    void operator()(void* memory) const { fftwf_free(memory); }
};
template <class T> using FftwBuffer = std::unique_ptr<T[], FftwDeleter>;

template <class T> FftwBuffer<T> allocate(size_t count)
{
    return FftwBuffer<T>(static_cast<T*>(fftwf_malloc(sizeof(T) * count)));
}

class Plan {
public:
    Plan() = default;
    explicit Plan(fftwf_plan plan) : plan_(plan) {}
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    Plan& operator=(Plan&& other) noexcept
    {
        std::swap(plan_, other.plan_);
        return *this;
    }
    ~Plan()
    {
        if (plan_) {
            std::lock_guard lock(plannerLock());
            fftwf_destroy_plan(plan_);
        }
    }
    explicit operator bool() const { return plan_ != nullptr; }
    fftwf_plan get() const { return plan_; }

private:
    fftwf_plan plan_ = nullptr;
};

// One real FFT size with its buffers and the forward and inverse plans.
class RealTransform {
public:
    explicit RealTransform(size_t size)
        : size_(size), bins_(size / 2 + 1), real_(allocate<float>(size)), spectrum_(allocate<fftwf_complex>(bins_))
    {
        if (!real_ || !spectrum_)
            return;
        std::lock_guard lock(plannerLock());
        // Estimated plans: planning cost must not outweigh one convolution.
        forward_ = Plan(fftwf_plan_dft_r2c_1d(int(size), real_.get(), spectrum_.get(), FFTW_ESTIMATE));
        inverse_ = Plan(fftwf_plan_dft_c2r_1d(int(size), spectrum_.get(), real_.get(), FFTW_ESTIMATE));
    }

    bool isReady() const { return forward_ && inverse_; }

    // The spectrum of `signal`, zero-padded to the transform's size.
    std::vector<std::complex<float>> spectrum(const std::vector<float>& signal)
    {
        forward(signal);
        std::vector<std::complex<float>> result(bins_);
        std::memcpy(static_cast<void*>(result.data()), spectrum_.get(), sizeof(fftwf_complex) * bins_);
        return result;
    }

    // The linear convolution of `impulse` with the signal whose spectrum is given: the product of
    // the spectra, back in time, its first `length` samples scaled to unity.
    std::vector<float> convolved(const std::vector<float>& impulse, const std::vector<std::complex<float>>& by,
                                 size_t length)
    {
        forward(impulse);
        auto* bins = spectrum_.get();
        for (size_t bin = 0; bin < bins_; ++bin) {
            const float a = bins[bin][0], b = bins[bin][1];
            const float c = by[bin].real(), d = by[bin].imag();
            bins[bin][0] = a * c - b * d;
            bins[bin][1] = a * d + b * c;
        }
        fftwf_execute(inverse_.get());
        const float scale = 1.0f / float(size_);
        std::vector<float> result(length);
        for (size_t i = 0; i < length; ++i)
            result[i] = real_[i] * scale;
        return result;
    }

private:
    void forward(const std::vector<float>& signal)
    {
        const size_t count = std::min(signal.size(), size_);
        std::copy_n(signal.begin(), count, real_.get());
        std::fill(real_.get() + count, real_.get() + size_, 0.0f);
        fftwf_execute(forward_.get());
    }

    size_t size_;
    size_t bins_;
    FftwBuffer<float> real_;
    FftwBuffer<fftwf_complex> spectrum_;
    Plan forward_;
    Plan inverse_;
};

} // namespace

std::vector<IRPreviewClip::Channel> IRPreviewClip::convolve(const Channel& signal, const std::vector<Channel>& impulses)
{
    std::vector<Channel> empty(impulses.size());
    size_t longest = 0;
    for (const auto& impulse : impulses)
        longest = std::max(longest, impulse.size());
    if (signal.empty() || longest == 0)
        return empty;

    const size_t total = signal.size() + longest - 1;
    size_t size = 2;
    while (size < total)
        size *= 2;
    if (size > size_t(1) << 30)
        return empty;

    RealTransform transform(size);
    if (!transform.isReady())
        return empty;
    const auto signalSpectrum = transform.spectrum(signal);
    std::vector<Channel> result;
    result.reserve(impulses.size());
    for (const auto& impulse : impulses) {
        if (impulse.empty()) {
            result.emplace_back();
            continue;
        }
        result.push_back(transform.convolved(impulse, signalSpectrum, signal.size() + impulse.size() - 1));
    }
    return result;
}

} // namespace ostrel
