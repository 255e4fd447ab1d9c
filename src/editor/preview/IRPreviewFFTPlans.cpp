#include "editor/preview/IRPreviewFFTPlans.h"

#include "platform/FileIO.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace ostrel {

namespace {

// FFTW's planner and its wisdom are process-wide and not re-entrant; only executing a plan is.
struct Planner {
    std::mutex lock;     // the maps and the wisdom file
    std::mutex planning; // FFTW's planner, taken after `lock` is released
    std::condition_variable measured;
    std::map<size_t, IRPreviewFFTPlans::Pair> estimated; // kept for the life of the process
    std::map<size_t, IRPreviewFFTPlans::Pair> measuredPlans;
    std::set<size_t> measuring;
    std::optional<std::filesystem::path> wisdomFile;
};

// Never destroyed: the plans live as long as the process, and a render queue may still execute
// one while the process exits; a destroyed map would also leave them unreachable.
Planner& planner()
{
    static auto* shared = new Planner;
    return *shared;
}

// Measuring one size takes about a second; a bound keeps a slow machine's measuring short.
constexpr double planningSecondsLimit = 1.0;
// Below this many points (under three seconds of audio) a transform takes a few milliseconds
// whatever the plan: FFTW's estimate costs nothing to make and is good enough.
constexpr size_t smallestMeasuredSize = size_t(1) << 17;

struct Free {
    void operator()(void* memory) const { fftwf_free(memory); }
};

// The pair for `size` planned with `flags`; none when FFTW cannot (or, with FFTW_WISDOM_ONLY, when
// its wisdom does not know the size). Takes the planner.
std::optional<IRPreviewFFTPlans::Pair> plan(size_t size, unsigned flags)
{
    // Measuring overwrites the buffers; these exist only to plan on.
    std::unique_ptr<float, Free> real(static_cast<float*>(fftwf_malloc(sizeof(float) * size)));
    std::unique_ptr<fftwf_complex, Free> bins(
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1))));
    if (!real || !bins)
        return std::nullopt;
    std::lock_guard guard(planner().planning);
    fftwf_set_timelimit(planningSecondsLimit);
    IRPreviewFFTPlans::Pair pair;
    pair.forward = fftwf_plan_dft_r2c_1d(int(size), real.get(), bins.get(), flags);
    pair.inverse = fftwf_plan_dft_c2r_1d(int(size), bins.get(), real.get(), flags);
    if (!pair.forward || !pair.inverse) {
        if (pair.forward)
            fftwf_destroy_plan(pair.forward);
        if (pair.inverse)
            fftwf_destroy_plan(pair.inverse);
        return std::nullopt;
    }
    return pair;
}

void saveWisdom(const std::filesystem::path& file)
{
    std::unique_ptr<char, decltype(&fftwf_free)> text(nullptr, &fftwf_free);
    {
        std::lock_guard guard(planner().planning);
        text.reset(fftwf_export_wisdom_to_string());
    }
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
    {
        std::lock_guard guard(p.lock);
        if (const auto found = p.measuredPlans.find(size); found != p.measuredPlans.end())
            return &found->second;
        if (const auto found = p.estimated.find(size); found != p.estimated.end())
            return &found->second;
    }
    const bool measures = size >= smallestMeasuredSize;
    // What an earlier run measured and kept in the wisdom file costs nothing to plan again.
    if (measures) {
        if (const auto known = plan(size, FFTW_MEASURE | FFTW_WISDOM_ONLY)) {
            std::lock_guard guard(p.lock);
            return &p.measuredPlans.try_emplace(size, *known).first->second;
        }
    }
    // The first preview of a size does not wait for measuring (about two seconds): it runs on
    // FFTW's estimate, and the size is measured on a thread of its own for the previews after it.
    const auto estimate = plan(size, FFTW_ESTIMATE);
    if (!estimate)
        return nullptr;
    std::lock_guard guard(p.lock);
    const auto* pair = &p.estimated.try_emplace(size, *estimate).first->second;
    if (measures && p.measuring.insert(size).second)
        std::thread([size] {
            auto measured = plan(size, FFTW_MEASURE);
            auto& shared = planner();
            std::lock_guard done(shared.lock);
            if (measured) {
                shared.measuredPlans.try_emplace(size, *measured);
                if (shared.wisdomFile)
                    saveWisdom(*shared.wisdomFile);
            }
            shared.measuring.erase(size);
            shared.measured.notify_all();
        }).detach();
    return pair;
}

bool IRPreviewFFTPlans::finishMeasuring(double timeoutSeconds)
{
    auto& p = planner();
    std::unique_lock guard(p.lock);
    return p.measured.wait_for(guard, std::chrono::duration<double>(timeoutSeconds), [&] { return p.measuring.empty(); });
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
    if (const auto text = readFileText(*file, error, uintmax_t(1) << 22)) {
        std::lock_guard planning(p.planning);
        (void)fftwf_import_wisdom_from_string(text->c_str());
    }
}

} // namespace ostrel
