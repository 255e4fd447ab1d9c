#include "app/developer/LibraryWindowBenchmarkRunner.h"

#include "app/developer/RealWindowFrame.h"
#include "app/developer/ResizeBenchmarkScenarios.h"
#include "editor/benchmarks/ResizeBenchmarkReport.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "platform/FileIO.h"
#include "platform/ISO8601.h"
#include "platform/UserDefaults.h"
#include "ui/library/LibraryView.h"
#include "ui/library/QuickLibrarySearchField.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace ostrel::LibraryWindowBenchmarkRunner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double keystrokeGoalMilliseconds = 1000.0 / 60.0;

// `count` Native Preset files in twenty folders of the user's Native Presets folder.
void writePresets(const AppPaths& paths, size_t count)
{
    const auto folder = paths.libraryFolder() / "Native Presets";
    const char* words[] = {"Hall", "Plate", "Room", "Chamber", "Spring", "Gate", "Echo", "Shimmer"};
    const auto now = systemNow();
    for (size_t i = 0; i < count; ++i) {
        auto preset = ResizeBenchmark::sampleNativePreset(now);
        preset.name = std::string(words[i % 8]) + " " + std::to_string(i);
        preset.effect.name = preset.name.substr(0, 12);
        const auto file = folder / ("Folder " + std::to_string(i % 20)) / (preset.name + ".pcm91native");
        if (const auto error = writeFileAtomically(file, NativePresetFileDocument::encodePreset(preset)))
            throw std::runtime_error("The Native Preset " + file.string() + " cannot be written: " + error.message());
    }
}

// A home of the benchmark's own under the temporary folder, removed when it ends: the user's
// Native Presets folder is never written.
struct ScratchHome {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("ostrel-library-benchmark-" + std::to_string(juce::Time::currentTimeMillis()) + "-" +
                                  std::to_string(juce::Random::getSystemRandom().nextInt()));
    ScratchHome() { std::filesystem::create_directories(root); }
    ~ScratchHome()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
};

LibraryView* libraryPage(BenchmarkEditorHost& host)
{
    return dynamic_cast<LibraryView*>(host.content().page());
}

} // namespace

void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths&, std::ostream& out)
{
    const ScratchHome home;
    const auto paths = AppPaths::underRoot(home.root);
    size_t count = 10000;
    if (const auto it = developer.find("PCM91_LIBRARY_BENCHMARK_FILES"); it != developer.end())
        count = size_t(std::clamp<int64_t>(ResizeBenchmark::decimalInteger(it->second).value_or(10000), 1, 100000));
    ResizeBenchmarkRunner::Benchmark b{queue, paths, std::make_shared<UserDefaults>(paths.defaultsFile()), developer,
                                       out};
    writePresets(paths, count);

    auto session = b.makeBenchmarkSession({});
    auto host = b.host(session, AppSection::library, CantorelPresentationModel::fullSize, true);
    const EditorSessionViewAdapter view{session};
    const auto listed = Clock::now() + std::chrono::seconds(180);
    while (view.nativePresetFiles().size() < count && Clock::now() < listed)
        runMessageLoop(0.02);
    if (view.nativePresetFiles().size() < count)
        throw std::runtime_error(fmt::format("only {} of {} Native Presets were listed", view.nativePresetFiles().size(),
                                             count));
    ResizeBenchmarkRunner::settle(*host, 0.3);
    auto* page = libraryPage(*host);
    if (!page)
        throw std::runtime_error("the Library page is not shown");
    auto& field = page->searchField();
    field.grabKeyboardFocus();
    (void)RealWindowFrame::present(*host);

    // Typing "hall" and taking it back, fifteen times: each key from its press to the new rows on
    // the display, enough keys for the p95 to hold still between runs.
    std::vector<double> samples;
    for (int round = 0; round < 15; ++round)
        for (const bool typing : {true, false}) {
            for (const char c : std::string("hall")) {
                const auto start = Clock::now();
                if (typing) {
                    field.moveCaretToEnd();
                    field.insertTextAtCaret(juce::String::charToString(juce::juce_wchar(c)));
                } else {
                    field.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
                }
                (void)RealWindowFrame::present(*host);
                samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            if (field.getText() != (typing ? "hall" : ""))
                throw std::runtime_error("the search field reads \"" + field.getText().toStdString() + "\"");
        }
    std::sort(samples.begin(), samples.end());
    const double p95 = ResizeBenchmark::percentile(samples, 0.95);
    const double median = ResizeBenchmark::percentile(samples, 0.5);
    b.print(fmt::format("[Library keystroke · real window] {} Native Preset files · {} keystrokes from the key to the "
                        "display · median {:.2f} ms · p95 {:.2f} ms · max {:.2f} ms (goal p95 ≤ {:.1f} ms) · {}",
                        count, samples.size(), median, p95, samples.back(), keystrokeGoalMilliseconds,
                        p95 <= keystrokeGoalMilliseconds ? "goal met" : "goal not met"));
}

} // namespace ostrel::LibraryWindowBenchmarkRunner
