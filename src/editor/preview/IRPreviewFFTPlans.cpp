#include "editor/preview/IRPreviewFFTPlans.h"

#include "platform/FileIO.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

namespace {

// FFTW's planner and its wisdom are process-wide and not re-entrant; only executing a plan is.
struct Planner {
    std::mutex lock;
    std::map<size_t, IRPreviewFFTPlans::Pair> plans; // kept for the life of the process
    std::optional<std::filesystem::path> wisdomFile;
};

// Never destroyed: the plans live as long as the process, and a render queue may still execute
// one while the process exits; a destroyed map would also leave them unreachable.
Planner& planner()
{
    static auto* shared = new Planner;
    return *shared;
}

// Measuring one size takes about a second; a bound keeps a slow machine's first preview short.
constexpr double planningSecondsLimit = 1.0;
// Below this many points (under three seconds of audio) a transform takes a few milliseconds
// whatever the plan: FFTW's estimate costs nothing to make and is good enough.
constexpr size_t smallestMeasuredSize = size_t(1) << 17;

void saveWisdom(const std::filesystem::path& file)
{
    std::unique_ptr<char, decltype(&fftwf_free)> text(fftwf_export_wisdom_to_string(), &fftwf_free);
    if (!text)
        return;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // A cache: a failed write only means measuring again next time.
    (void)writeFileAtomically(file, std::string_view(text.get()));
}

} // namespace

const IRPreviewFFTPlans::Pair* IRPreviewFFTPlans::forSize(size_t size)
{
    if (size < 2 || size > (size_t(1) << 30))
        return nullptr;
    auto& p = planner();
    std::lock_guard guard(p.lock);
    if (const auto found = p.plans.find(size); found != p.plans.end())
        return &found->second;

    // Measuring overwrites the buffers; these exist only to plan on.
    struct Free {
        void operator()(void* memory) const { fftwf_free(memory); }
    };
    std::unique_ptr<float, Free> real(static_cast<float*>(fftwf_malloc(sizeof(float) * size)));
    std::unique_ptr<fftwf_complex, Free> bins(
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1))));
    if (!real || !bins)
        return nullptr;
    const bool measured = size >= smallestMeasuredSize;
    const unsigned flags = measured ? FFTW_MEASURE : FFTW_ESTIMATE;
    fftwf_set_timelimit(planningSecondsLimit);
    Pair pair;
    pair.forward = fftwf_plan_dft_r2c_1d(int(size), real.get(), bins.get(), flags);
    pair.inverse = fftwf_plan_dft_c2r_1d(int(size), bins.get(), real.get(), flags);
    if (!pair.forward || !pair.inverse) {
        if (pair.forward)
            fftwf_destroy_plan(pair.forward);
        if (pair.inverse)
            fftwf_destroy_plan(pair.inverse);
        return nullptr;
    }
    if (measured && p.wisdomFile)
        saveWisdom(*p.wisdomFile);
    return &p.plans.emplace(size, pair).first->second;
}

void IRPreviewFFTPlans::useWisdomFile(const std::optional<std::filesystem::path>& file)
{
    auto& p = planner();
    std::lock_guard guard(p.lock);
    p.wisdomFile = file;
    if (!file)
        return;
    std::error_code error;
    // Wisdom is a hint: FFTW refuses a damaged or foreign file, and plans are then measured anew.
    if (const auto text = readFileText(*file, error, uintmax_t(1) << 22))
        (void)fftwf_import_wisdom_from_string(text->c_str());
}

} // namespace ostrel
