// The Library with the user's Native Preset files: a session on the VOR 91 emulator whose Native
// Presets folder holds N files (100, 1,000, 10,000, 50,000), laid out in twenty folders or, as a
// user who never makes folders has them, nine in ten in the top folder; each step timed in
// wall-clock milliseconds as the user waits for it. The window's own drawing is not included.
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

#include <algorithm>
#include <chrono>
#include <fstream>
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

constexpr double frameMilliseconds = 1000.0 / 60.0;

// Where the files lie: all in twenty folders, or nine in ten in the top folder and the rest in
// twenty folders.
enum class Layout { subFolders = 0, mostlyTopFolder = 1 };

fs::path nativePresetsFolder(const fs::path& root)
{
    return AppPaths::underRoot(root).documents / "Ostrel" / "Native Presets";
}

PCM91NativePreset samplePreset(size_t i)
{
    const char* words[] = {"Hall", "Plate", "Room", "Chamber", "Spring", "Gate", "Echo", "Shimmer"};
    PCM91NativePreset preset;
    preset.name = std::string(words[i % 8]) + " " + std::to_string(i);
    preset.baseFactoryBank = uint8_t(i % 9);
    preset.baseFactoryProgram = uint8_t(i % 50);
    preset.baseFactoryName = "Large Hall";
    preset.effect = VOR91Emulator::makeEffect(preset.name, int(i % 5));
    return preset;
}

// A folder of `count` Native Preset files, written once per size and layout and kept for the run.
// The files are written plainly (a scratch folder needs no atomic, synced writes).
struct PresetFolder {
    testsupport::ScratchFolder root;
    size_t count;
    std::vector<fs::path> files;

    PresetFolder(size_t n, Layout layout) : count(n)
    {
        const auto folder = nativePresetsFolder(root.path());
        files.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const auto preset = samplePreset(i);
            const bool top = layout == Layout::mostlyTopFolder && i % 10 != 0;
            const auto parent = top ? folder : folder / ("Folder " + std::to_string(i % 20));
            std::error_code error;
            fs::create_directories(parent, error);
            const auto file = parent / (preset.name + ".pcm91native");
            const auto bytes = NativePresetFileDocument::encodePreset(preset);
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        std::streamsize(bytes.size()));
            files.push_back(file);
        }
    }
};

PresetFolder& folderOf(size_t count, Layout layout)
{
    static std::map<std::pair<size_t, Layout>, std::unique_ptr<PresetFolder>> folders;
    auto& folder = folders[{count, layout}];
    if (!folder) {
        folders.clear(); // one size on the disk at a time: 50,000 files take room
        folders[{count, layout}] = std::make_unique<PresetFolder>(count, layout);
    }
    return *folders[{count, layout}];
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
    // queue is empty; the main thread's busy milliseconds on the way, and its longest turn.
    template <class Condition> double runUntil(Condition done, double* longest = nullptr)
    {
        double busy = 0;
        while (!done()) {
            const auto start = Clock::now();
            const bool ran = queue.runNext();
            if (ran) {
                const double turn = millisecondsSince(start);
                busy += turn;
                if (longest)
                    *longest = std::max(*longest, turn);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        return busy;
    }
};

// What the Library page builds when it refreshes: the model over the session's lists with the
// search typed, the rows grouped by folder and the count shown.
size_t pageRefresh(const EditorSessionViewAdapter& session, const std::string& search)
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

template <class Step> double timed(Step&& step)
{
    const auto start = Clock::now();
    step();
    return millisecondsSince(start);
}

// One file of the folder saved again with one value changed, as the user saves an edited preset.
void changeOneFile(const EditorSessionViewAdapter& view, const fs::path& file)
{
    const auto listed = std::ranges::find_if(view.nativePresetFiles(), [&](const NativePresetLibraryItem& item) {
        return item.url == file;
    });
    auto preset = listed->document.preset;
    preset.effect.type1Parameters.at(0).lowByte ^= 1;
    (void)writeFileAtomically(file, NativePresetFileDocument::encodePreset(preset));
}

// Each step the user meets, on the main thread, in milliseconds:
// - firstListingMilliseconds: from the session's start to every file listed, the files read on
//   the listing's own threads (goal ≤ 300 at 10,000); mainThreadBusyMilliseconds, the main
//   thread's share of it with the session's start, longestListingTurnMilliseconds its longest
//   turn while the files are read; sessionStartMilliseconds the session's start (one turn: the
//   first walk of a small folder included), visitDuringListingMilliseconds the Library page
//   visited while the files are read (a rescan asked for and the page built);
//   longestMainThreadTurnMilliseconds the longest of all these turns, the one the window freezes
//   for at the first listing (goal one frame);
// - firstKeystrokeMilliseconds: the first keystroke of a search on that listing;
//   keystrokeMilliseconds and keystrokeMaxMilliseconds: typing "ha", "hal", "hall" and back, the
//   mean and the longest;
// - unchangedRescanMilliseconds: window activation when no file changed;
// - changedFileMilliseconds: one file saved again, then window activation: the rescan, the
//   listing published and the page refreshed with the search typed; changedFileRescanMilliseconds
//   the rescan alone, to the file listed (goal ≤ 5 at 10,000: in proportion to what changed);
// - keystrokeAfterChangeMilliseconds: the next keystroke after that change;
// - savedPresetMilliseconds: "Save as Native Preset" writes a new file into the top folder and the
//   page lists it;
// - pageVisitMilliseconds: a later visit to the page: the rescan and the page built.
// Goal of every main-thread step: one frame (16.7 ms) up to 10,000 files, 33 ms at 50,000.
void BM_LibraryNativePresets(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    const auto layout = Layout(state.range(1));
    auto& folder = folderOf(count, layout);
    double first = 0, busy = 0, longestTurn = 0, startTurn = 0, visitDuring = 0, longestMainTurn = 0, firstKey = 0,
           typing = 0, typingMax = 0, unchanged = 0, changed = 0, changedRescan = 0, afterChange = 0, saved = 0,
           visit = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        LibrarySession s(folder.root.path());
        startTurn = millisecondsSince(start); // the session's start, a small folder's walk included
        EditorSessionViewAdapter view(s.session);
        // The user opens the Library while the files are read, as the page's appearance asks.
        visitDuring = timed([&] {
            view.scanNativePresetFolder();
            benchmark::DoNotOptimize(pageRefresh(view, ""));
        });
        busy = startTurn + visitDuring;
        longestTurn = 0;
        busy += s.runUntil([&] { return view.nativePresetFiles().size() == count; }, &longestTurn);
        first = millisecondsSince(start);
        longestMainTurn = std::max({startTurn, visitDuring, longestTurn});

        firstKey = timed([&] { benchmark::DoNotOptimize(pageRefresh(view, "h")); });
        const std::vector<std::string> typed{"ha", "hal", "hall", "hal", "ha", "h", ""};
        typing = typingMax = 0;
        for (const auto& search : typed) {
            const double key = timed([&] { benchmark::DoNotOptimize(pageRefresh(view, search)); });
            typing += key / double(typed.size());
            typingMax = std::max(typingMax, key);
        }

        constexpr int rescans = 10;
        unchanged = timed([&] {
                        for (int i = 0; i < rescans; ++i)
                            view.scanNativePresetFolder();
                    }) /
                    rescans;

        // The search stays typed while the file changes, as the page keeps it.
        const std::string search = "hall";
        changeOneFile(view, folder.files[count / 2]);
        const auto changedStart = Clock::now();
        const auto listing = view.nativePresetFiles();
        view.scanNativePresetFolder();
        const double rescanBusy = millisecondsSince(changedStart) +
                                  s.runUntil([&] { return !(view.nativePresetFiles() == listing); });
        changedRescan = millisecondsSince(changedStart);
        changed = rescanBusy + timed([&] { benchmark::DoNotOptimize(pageRefresh(view, search)); });
        afterChange = timed([&] { benchmark::DoNotOptimize(pageRefresh(view, "hal")); });

        auto preset = samplePreset(count + 1);
        preset.name = "Saved Here";
        const auto savedFile = nativePresetsFolder(folder.root.path()) / "Saved Here.pcm91native";
        (void)writeFileAtomically(savedFile, NativePresetFileDocument::encodePreset(preset));
        const auto savedStart = Clock::now();
        view.scanNativePresetFolder();
        saved = millisecondsSince(savedStart) +
                s.runUntil([&] { return view.nativePresetFiles().size() == count + 1; }) +
                timed([&] { benchmark::DoNotOptimize(pageRefresh(view, "hal")); });
        std::error_code ignored;
        fs::remove(savedFile, ignored);
        view.scanNativePresetFolder();
        s.runUntil([&] { return view.nativePresetFiles().size() == count; });

        visit = timed([&] {
            view.scanNativePresetFolder();
            benchmark::DoNotOptimize(pageRefresh(view, ""));
        });
    }
    state.counters["files"] = double(count);
    state.counters["topFolder"] = double(layout == Layout::mostlyTopFolder);
    state.counters["firstListingMilliseconds"] = first;
    state.counters["mainThreadBusyMilliseconds"] = busy;
    state.counters["longestListingTurnMilliseconds"] = longestTurn;
    state.counters["sessionStartMilliseconds"] = startTurn;
    state.counters["visitDuringListingMilliseconds"] = visitDuring;
    state.counters["longestMainThreadTurnMilliseconds"] = longestMainTurn;
    state.counters["firstKeystrokeMilliseconds"] = firstKey;
    state.counters["keystrokeMilliseconds"] = typing;
    state.counters["keystrokeMaxMilliseconds"] = typingMax;
    state.counters["keystrokeFrames"] = typing / frameMilliseconds;
    state.counters["unchangedRescanMilliseconds"] = unchanged;
    state.counters["changedFileMilliseconds"] = changed;
    state.counters["changedFileRescanMilliseconds"] = changedRescan;
    state.counters["keystrokeAfterChangeMilliseconds"] = afterChange;
    state.counters["savedPresetMilliseconds"] = saved;
    state.counters["pageVisitMilliseconds"] = visit;

    const double frame = count > 10000 ? 33.0 : frameMilliseconds;
    const double proportional = count > 10000 ? 33.0 : 5.0;
    const double listed = count == 10000 ? 300.0 : 0.0;
    const std::initializer_list<bench::Goal> steps{
        bench::atMost("longestMainThreadTurnMilliseconds", longestMainTurn, frame),
        bench::atMost("firstKeystrokeMilliseconds", firstKey, frame),
        bench::atMost("keystrokeMaxMilliseconds", typingMax, frame),
        bench::atMost("unchangedRescanMilliseconds", unchanged, frame),
        bench::atMost("changedFileMilliseconds", changed, frame),
        bench::atMost("changedFileRescanMilliseconds", changedRescan, proportional),
        bench::atMost("keystrokeAfterChangeMilliseconds", afterChange, frame),
        bench::atMost("savedPresetMilliseconds", saved, frame),
        bench::atMost("pageVisitMilliseconds", visit, frame)};
    std::vector<bench::Goal> goals(steps);
    if (listed > 0)
        goals.insert(goals.begin(), bench::atMost("firstListingMilliseconds", first, listed));
    bench::labelGoals(state, goals);
}
BENCHMARK(BM_LibraryNativePresets)
    ->ArgNames({"files", "topFolder"})
    ->ArgsProduct({{100, 1000, 10000, 50000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
