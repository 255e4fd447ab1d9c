// The Library with the user's Native Preset files: a session on the VOR 91 emulator whose Native
// Presets folder holds N files (100, 1,000, 10,000, in twenty folders), timed in wall-clock
// milliseconds as the user waits for each step. The window's own drawing is not included.
#include "BenchmarkGoals.h"
#include "devicemap/ScratchFolder.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/presentation/LibraryPageModel.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "platform/ManualMainQueue.h"
#include "platform/SerialQueue.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace {

using namespace ostrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A folder of `count` Native Preset files, written once per size and kept for the run.
struct PresetFolder {
    testsupport::ScratchFolder root;
    size_t count;

    explicit PresetFolder(size_t n) : count(n)
    {
        const auto folder = AppPaths::underRoot(root.path()).documents / "Ostrel" / "Native Presets";
        const char* words[] = {"Hall", "Plate", "Room", "Chamber", "Spring", "Gate", "Echo", "Shimmer"};
        for (size_t i = 0; i < n; ++i) {
            PCM91NativePreset preset;
            preset.name = std::string(words[i % 8]) + " " + std::to_string(i);
            preset.baseFactoryBank = uint8_t(i % 9);
            preset.baseFactoryProgram = uint8_t(i % 50);
            preset.baseFactoryName = "Large Hall";
            preset.effect = VOR91Emulator::makeEffect(preset.name, int(i % 5));
            const auto file = folder / ("Folder " + std::to_string(i % 20)) / (preset.name + ".pcm91native");
            std::error_code error;
            fs::create_directories(file.parent_path(), error);
            const auto bytes = NativePresetFileDocument::encodePreset(preset);
            (void)writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }
};

PresetFolder& folderOf(size_t count)
{
    static std::map<size_t, std::unique_ptr<PresetFolder>> folders;
    auto& folder = folders[count];
    if (!folder)
        folder = std::make_unique<PresetFolder>(count);
    return *folder;
}

struct LibrarySession {
    ManualMainQueue queue;
    VOR91Emulator device{queue};
    std::shared_ptr<EditorSession> session;

    explicit LibrarySession(const fs::path& root)
    {
        EditorSessionEnvironment env;
        env.mainQueue = &queue;
        env.wallClock = [] { return TimePoint{}; };
        env.paths = AppPaths::underRoot(root);
        env.random = std::make_shared<std::mt19937_64>(91);
        env.makeSerialQueue = [](std::string label) -> std::unique_ptr<SerialQueue> {
            return std::make_unique<ManualSerialQueue>(std::move(label), ManualSerialQueue::Mode::inlined);
        };
        session = EditorSession::create(env, device.transport());
    }

    // Runs the main queue until `done` holds, waiting for the listing's own thread where the
    // queue is empty; the main thread's busy milliseconds on the way.
    template <class Condition> double runUntil(Condition done)
    {
        double busy = 0;
        while (!done()) {
            const auto start = Clock::now();
            const bool ran = queue.runNext();
            if (ran)
                busy += millisecondsSince(start);
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return busy;
    }
};

// What the Library page builds for one keystroke of a search: the model over the session's
// lists, the rows grouped by folder and the count shown.
size_t keystroke(const EditorSessionViewAdapter& session, const std::string& search)
{
    LibraryPageModel::Inputs inputs;
    inputs.presets = session.libraryPresets();
    inputs.banks = session.libraryBanks();
    inputs.nativeFiles = session.nativePresetFiles();
    inputs.search = search;
    inputs.details = &PCMFactoryPresetDetail::detailsBySlot();
    const LibraryPageModel model(std::move(inputs));
    size_t rows = 0;
    for (const auto& [folder, items] : model.visibleNativeGroups())
        rows += items.size() + 1;
    for (const auto& bank : session.libraryBanks())
        rows += model.visiblePresets(bank.id).size();
    benchmark::DoNotOptimize(model.shownCount());
    return rows;
}

// firstListingMilliseconds: from the session's start to every file listed (read on the
// listing's own thread); mainThreadBusyMilliseconds: the main thread's share of it, the time the
// window could not answer. unchangedRescanMilliseconds: a page appearance or window activation
// when no file changed (goal ≤ 50). keystrokeMilliseconds: one search keystroke, the mean of
// typing "h", "ha", "hal", "hall" and back (goal ≤ 16.7 at 10,000). changedFileRescanMilliseconds:
// one file saved again, then the rescan that lists it.
void BM_LibraryNativePresets(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    auto& folder = folderOf(count);
    double first = 0, busy = 0, rescan = 0, typing = 0, changed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        LibrarySession s(folder.root.path());
        busy = millisecondsSince(start); // the session's start, its walk of the folder included
        EditorSessionViewAdapter view(s.session);
        busy += s.runUntil([&] { return view.nativePresetFiles().size() == count; });
        first = millisecondsSince(start);

        constexpr int rescans = 10;
        const auto rescanStart = Clock::now();
        for (int i = 0; i < rescans; ++i)
            view.scanNativePresetFolder();
        rescan = millisecondsSince(rescanStart) / rescans;

        const std::vector<std::string> typed{"h", "ha", "hal", "hall", "hal", "ha", "h", ""};
        const auto typingStart = Clock::now();
        for (const auto& search : typed)
            benchmark::DoNotOptimize(keystroke(view, search));
        typing = millisecondsSince(typingStart) / double(typed.size());

        const auto& one = view.nativePresetFiles()[count / 2];
        const auto bytes = NativePresetFileDocument::encodePreset(one.document.preset);
        std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        text += "\n";
        (void)writeFileAtomically(one.url, text);
        const auto changedStart = Clock::now();
        view.scanNativePresetFolder();
        s.runUntil([&] { return !view.nativePresetListing().has_value(); });
        changed = millisecondsSince(changedStart);
    }
    state.counters["files"] = double(count);
    state.counters["firstListingMilliseconds"] = first;
    state.counters["mainThreadBusyMilliseconds"] = busy;
    state.counters["unchangedRescanMilliseconds"] = rescan;
    state.counters["keystrokeMilliseconds"] = typing;
    state.counters["keystrokeFrames"] = typing / (1000.0 / 60.0);
    state.counters["changedFileRescanMilliseconds"] = changed;
    // The keystroke's one frame is the goal at 10,000 files; the smaller folders show the growth.
    if (count >= 10000)
        bench::labelGoals(state, {bench::atMost("unchangedRescanMilliseconds", rescan, 50),
                                  bench::atMost("keystrokeMilliseconds", typing, 1000.0 / 60.0)});
    else
        bench::labelGoals(state, {bench::atMost("unchangedRescanMilliseconds", rescan, 50)});
}
BENCHMARK(BM_LibraryNativePresets)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
