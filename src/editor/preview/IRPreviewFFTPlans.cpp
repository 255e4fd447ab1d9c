#include "editor/preview/IRPreviewFFTPlans.h"

#include "platform/FileIO.h"

#include <chrono>
#include <dlfcn.h>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

namespace ostrel {

namespace {

// FFTW's planner and its wisdom are process-wide and not re-entrant; only executing a plan is.
// Measuring a size holds the planner for about two seconds, so it is done by a second copy of the
// library, loaded in a link namespace of its own with a planner and wisdom of its own: the
// process's planner, which makes the estimates and the plans its wisdom already knows, is then
// never held for longer than an estimate.
struct MeasuringLibrary {
    fftwf_plan (*planForward)(int, float*, fftwf_complex*, unsigned) = nullptr;
    fftwf_plan (*planInverse)(int, fftwf_complex*, float*, unsigned) = nullptr;
    void (*executeForward)(fftwf_plan, float*, fftwf_complex*) = nullptr;
    void (*executeInverse)(fftwf_plan, fftwf_complex*, float*) = nullptr;
    void (*destroyPlan)(fftwf_plan) = nullptr;
    void (*setTimeLimit)(double) = nullptr;
    char* (*exportWisdom)() = nullptr;
    int (*importWisdom)(const char*) = nullptr;
    void (*freeMemory)(void*) = nullptr; // what that copy allocated, its wisdom text among it

    // The copy of the library this process runs, loaded once more; none where it cannot be (a
    // library linked into the program, or no namespace left).
    static std::optional<MeasuringLibrary> load()
    {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&fftwf_plan_dft_r2c_1d), &info) == 0 || !info.dli_fname)
            return std::nullopt;
        void* handle = ::dlmopen(LM_ID_NEWLM, info.dli_fname, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        MeasuringLibrary library;
        const auto find = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        // Never unloaded: its plans live as long as the process.
        if (find(library.planForward, "fftwf_plan_dft_r2c_1d") && find(library.planInverse, "fftwf_plan_dft_c2r_1d") &&
            find(library.executeForward, "fftwf_execute_dft_r2c") &&
            find(library.executeInverse, "fftwf_execute_dft_c2r") && find(library.destroyPlan, "fftwf_destroy_plan") &&
            find(library.setTimeLimit, "fftwf_set_timelimit") &&
            find(library.exportWisdom, "fftwf_export_wisdom_to_string") &&
            find(library.importWisdom, "fftwf_import_wisdom_from_string") && find(library.freeMemory, "fftwf_free") &&
            reinterpret_cast<void*>(library.planForward) != reinterpret_cast<void*>(&fftwf_plan_dft_r2c_1d))
            return library;
        return std::nullopt;
    }
};

struct Planner {
    std::mutex lock;      // the maps and the wisdom file
    std::mutex planning;  // the process's FFTW planner, taken after `lock` is released
    std::mutex measuring; // the measuring copy's planner (or, where there is none, measuring)
    std::condition_variable measured;
    std::map<size_t, IRPreviewFFTPlans::Pair> estimated; // kept for the life of the process
    std::map<size_t, IRPreviewFFTPlans::Pair> measuredPlans;
    std::set<size_t> beingMeasured;
    std::optional<std::filesystem::path> wisdomFile;
    std::once_flag loadingMeasuringLibrary; // under `measuring`
    std::optional<MeasuringLibrary> measuringLibrary;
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

// The functions of one copy of FFTW that planning needs.
struct PlanningFunctions {
    fftwf_plan (*planForward)(int, float*, fftwf_complex*, unsigned);
    fftwf_plan (*planInverse)(int, fftwf_complex*, float*, unsigned);
    void (*executeForward)(fftwf_plan, float*, fftwf_complex*);
    void (*executeInverse)(fftwf_plan, fftwf_complex*, float*);
    void (*destroyPlan)(fftwf_plan);
    void (*setTimeLimit)(double);
};

const PlanningFunctions processLibrary{&fftwf_plan_dft_r2c_1d, &fftwf_plan_dft_c2r_1d, &fftwf_execute_dft_r2c,
                                       &fftwf_execute_dft_c2r,  &fftwf_destroy_plan,    &fftwf_set_timelimit};

// The pair for `size` planned with `flags` by `library`, whose planner the caller holds; none when
// FFTW cannot (or, with FFTW_WISDOM_ONLY, when its wisdom does not know the size).
std::optional<IRPreviewFFTPlans::Pair> plan(const PlanningFunctions& library, size_t size, unsigned flags)
{
    // Measuring overwrites the buffers; these exist only to plan on. Both copies align alike.
    std::unique_ptr<float, Free> real(static_cast<float*>(fftwf_malloc(sizeof(float) * size)));
    std::unique_ptr<fftwf_complex, Free> bins(
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (size / 2 + 1))));
    if (!real || !bins)
        return std::nullopt;
    library.setTimeLimit(planningSecondsLimit);
    IRPreviewFFTPlans::Pair pair;
    pair.forward = library.planForward(int(size), real.get(), bins.get(), flags);
    pair.inverse = library.planInverse(int(size), bins.get(), real.get(), flags);
    pair.executeForward = library.executeForward;
    pair.executeInverse = library.executeInverse;
    if (!pair.forward || !pair.inverse) {
        if (pair.forward)
            library.destroyPlan(pair.forward);
        if (pair.inverse)
            library.destroyPlan(pair.inverse);
        return std::nullopt;
    }
    return pair;
}

// A plan made by the process's own planner.
std::optional<IRPreviewFFTPlans::Pair> planHere(size_t size, unsigned flags)
{
    std::lock_guard guard(planner().planning);
    return plan(processLibrary, size, flags);
}

// The process's wisdom, as text.
std::optional<std::string> processWisdom()
{
    std::unique_ptr<char, decltype(&fftwf_free)> text(nullptr, &fftwf_free);
    {
        std::lock_guard guard(planner().planning);
        text.reset(fftwf_export_wisdom_to_string());
    }
    if (!text)
        return std::nullopt;
    return std::string(text.get());
}

// Measures `size`, by the measuring copy where there is one: it first learns what the process's
// wisdom knows, and the process then learns what it measured, for the wisdom file and the
// plans of the next start. Takes the measuring planner.
std::optional<IRPreviewFFTPlans::Pair> measure(size_t size)
{
    auto& p = planner();
    std::lock_guard guard(p.measuring);
    std::call_once(p.loadingMeasuringLibrary, [&] { p.measuringLibrary = MeasuringLibrary::load(); });
    if (!p.measuringLibrary)
        return planHere(size, FFTW_MEASURE);
    const auto& library = *p.measuringLibrary;
    if (const auto known = processWisdom())
        (void)library.importWisdom(known->c_str());
    const PlanningFunctions functions{library.planForward,    library.planInverse,  library.executeForward,
                                      library.executeInverse, library.destroyPlan, library.setTimeLimit};
    auto measured = plan(functions, size, FFTW_MEASURE);
    if (char* learned = library.exportWisdom()) {
        {
            std::lock_guard planning(p.planning);
            (void)fftwf_import_wisdom_from_string(learned);
        }
        library.freeMemory(learned);
    }
    return measured;
}

void saveWisdom(const std::filesystem::path& file)
{
    const auto text = processWisdom();
    if (!text)
        return;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // A cache: a failed write only means measuring again next time.
    (void)writeFileAtomically(file, std::string_view(*text));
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
        if (const auto known = planHere(size, FFTW_MEASURE | FFTW_WISDOM_ONLY)) {
            std::lock_guard guard(p.lock);
            return &p.measuredPlans.try_emplace(size, *known).first->second;
        }
    }
    // The first preview of a size does not wait for measuring (about two seconds): it runs on
    // FFTW's estimate, and the size is measured on a thread of its own for the previews after it.
    const auto estimate = planHere(size, FFTW_ESTIMATE);
    if (!estimate)
        return nullptr;
    std::lock_guard guard(p.lock);
    const auto* pair = &p.estimated.try_emplace(size, *estimate).first->second;
    if (measures && p.beingMeasured.insert(size).second)
        std::thread([size] {
            auto measured = measure(size);
            auto& shared = planner();
            std::lock_guard done(shared.lock);
            if (measured) {
                shared.measuredPlans.try_emplace(size, *measured);
                if (shared.wisdomFile)
                    saveWisdom(*shared.wisdomFile);
            }
            shared.beingMeasured.erase(size);
            shared.measured.notify_all();
        }).detach();
    return pair;
}

bool IRPreviewFFTPlans::finishMeasuring(double timeoutSeconds)
{
    auto& p = planner();
    std::unique_lock guard(p.lock);
    return p.measured.wait_for(guard, std::chrono::duration<double>(timeoutSeconds), [&] { return p.beingMeasured.empty(); });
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
