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
#include <fstream>
#include <optional>
#include <stdexcept>

namespace ostrel::LibraryWindowBenchmarkRunner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double keystrokeGoalMilliseconds = 1000.0 / 60.0;

// Where the files lie: all in twenty folders, or nine in ten in the top folder (as a user who never
// makes folders has them) and the rest in twenty folders.
enum class Layout { subFolders, mostlyTopFolder };

const char* layoutName(Layout layout)
{
    return layout == Layout::subFolders ? "in twenty folders" : "nine in ten in the top folder";
}

// `count` Native Preset files in the user's Native Presets folder, as `layout` lays them out; the
// file in the middle, which the benchmark changes. Written plainly: a scratch folder needs no
// synced writes, and 50,000 of them would take minutes.
std::filesystem::path writePresets(const AppPaths& paths, size_t count, Layout layout)
{
    const auto folder = paths.libraryFolder() / "Native Presets";
    const char* words[] = {"Hall", "Plate", "Room", "Chamber", "Spring", "Gate", "Echo", "Shimmer"};
    const auto now = systemNow();
    std::filesystem::path middle;
    for (size_t i = 0; i < count; ++i) {
        auto preset = ResizeBenchmark::sampleNativePreset(now);
        preset.name = std::string(words[i % 8]) + " " + std::to_string(i);
        preset.effect.name = preset.name.substr(0, 12);
        const bool top = layout == Layout::mostlyTopFolder && i % 10 != 0;
        const auto parent = top ? folder : folder / ("Folder " + std::to_string(i % 20));
        std::filesystem::create_directories(parent);
        const auto file = parent / (preset.name + ".pcm91native");
        const auto bytes = NativePresetFileDocument::encodePreset(preset);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("The Native Preset " + file.string() + " cannot be written");
        if (i == count / 2)
            middle = file;
    }
    return middle;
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

// The longest the message thread was held while it ran: the longest gap between the beats of a
// timer that asks for one every millisecond.
class Heartbeat final : private juce::Timer {
public:
    Heartbeat() { startTimer(1); }
    ~Heartbeat() override { stopTimer(); }
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;
    double longestMilliseconds() const { return longest_; }

private:
    void timerCallback() override
    {
        const auto now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    Clock::time_point last_ = Clock::now();
    double longest_ = 0;
};

LibraryView* libraryPage(BenchmarkEditorHost& host)
{
    return dynamic_cast<LibraryView*>(host.content().page());
}

// One layout's run: the listing, its first keystroke, typing "hall" and taking it back fifteen
// times, then one file saved again, the window activated and the next keystroke. Each key is
// timed from its press to the new rows on the display, the activation from the rescan to the
// display.
void runLayout(const std::map<std::string, std::string>& developer, MainQueue& queue, std::ostream& out, size_t count,
               Layout layout)
{
    const ScratchHome home;
    const auto paths = AppPaths::underRoot(home.root);
    ResizeBenchmarkRunner::Benchmark b{queue, paths, std::make_shared<UserDefaults>(paths.defaultsFile()), developer,
                                       out};
    const auto changed = writePresets(paths, count, layout);

    // The session's start and the Library page's first showing are one turn of the message
    // thread each, as in the application; then every turn until the files are listed.
    const auto startClock = Clock::now();
    auto session = b.makeBenchmarkSession({});
    const double sessionStart = std::chrono::duration<double, std::milli>(Clock::now() - startClock).count();
    const auto hostClock = Clock::now();
    auto host = b.host(session, AppSection::library, CantorelPresentationModel::fullSize, true);
    const double shown = std::chrono::duration<double, std::milli>(Clock::now() - hostClock).count();
    EditorSessionViewAdapter view{session};
    std::optional<Heartbeat> heartbeat(std::in_place);
    const auto listed = Clock::now() + std::chrono::seconds(300);
    while (view.nativePresetFiles().size() < count && Clock::now() < listed)
        runMessageLoop(0.02);
    if (view.nativePresetFiles().size() < count)
        throw std::runtime_error(fmt::format("only {} of {} Native Presets were listed", view.nativePresetFiles().size(),
                                             count));
    // The page's refresh for the listing published.
    runMessageLoop(0.05);
    const double listingTurn = heartbeat->longestMilliseconds();
    heartbeat.reset();
    ResizeBenchmarkRunner::settle(*host, 0.3);
    auto* page = libraryPage(*host);
    if (!page)
        throw std::runtime_error("the Library page is not shown");
    auto& field = page->searchField();
    field.grabKeyboardFocus();
    (void)RealWindowFrame::present(*host);

    const auto press = [&](std::optional<char> c) {
        const auto start = Clock::now();
        if (c) {
            field.moveCaretToEnd();
            field.insertTextAtCaret(juce::String::charToString(juce::juce_wchar(*c)));
        } else {
            field.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
        }
        (void)RealWindowFrame::present(*host);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> samples;
    // The first keystroke of the listing, "h" of the first "hall".
    const double first = press('h');
    samples.push_back(first);
    for (int round = 0; round < 15; ++round)
        for (const bool typing : {true, false}) {
            const std::string word = round == 0 && typing ? "all" : "hall";
            for (const char c : word)
                samples.push_back(press(typing ? std::optional<char>(c) : std::nullopt));
            if (field.getText() != (typing ? "hall" : ""))
                throw std::runtime_error("the search field reads \"" + field.getText().toStdString() + "\"");
        }
    samples.push_back(press('h'));

    // One file saved again with one value changed, then the window activated, as when the user
    // comes back from another program that wrote it; then the next keystroke.
    const auto listing = view.nativePresetFiles();
    const auto item = std::ranges::find_if(listing, [&](const NativePresetLibraryItem& i) { return i.url == changed; });
    if (item == listing.end())
        throw std::runtime_error("the changed file " + changed.string() + " is not listed");
    auto preset = item->document.preset;
    preset.effect.type1Parameters.at(0).lowByte ^= 1;
    const auto bytes = NativePresetFileDocument::encodePreset(preset);
    std::ofstream(changed, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto activationStart = Clock::now();
    view.scanNativePresetFolder();
    const auto relisted = Clock::now() + std::chrono::seconds(30);
    while (view.nativePresetFiles() == listing && Clock::now() < relisted)
        runMessageLoop(0.001);
    if (view.nativePresetFiles() == listing)
        throw std::runtime_error("the changed file was not listed again");
    (void)RealWindowFrame::present(*host);
    const double activation = std::chrono::duration<double, std::milli>(Clock::now() - activationStart).count();
    const double afterChange = press('a');
    samples.push_back(afterChange);

    const double goal = count > 10000 ? 33.0 : keystrokeGoalMilliseconds;
    const double longestTurn = std::max({sessionStart, shown, listingTurn});
    b.print(fmt::format("[Library first listing · real window] {} Native Preset files {} · the session's start {:.2f} "
                        "ms · the Library page shown {:.2f} ms · the longest turn of the message thread until every "
                        "file is listed and shown {:.2f} ms (goal each ≤ {:.1f} ms) · {}",
                        count, layoutName(layout), sessionStart, shown, listingTurn, goal,
                        longestTurn <= goal ? "goal met" : "goal not met"));
    std::sort(samples.begin(), samples.end());
    const double p95 = ResizeBenchmark::percentile(samples, 0.95);
    const double median = ResizeBenchmark::percentile(samples, 0.5);
    const double longest = std::max(samples.back(), activation);
    b.print(fmt::format("[Library keystroke · real window] {} Native Preset files {} · {} keystrokes from the key to the "
                        "display · first {:.2f} ms · median {:.2f} ms · p95 {:.2f} ms · max {:.2f} ms · one file changed "
                        "then the window activated {:.2f} ms · the next keystroke {:.2f} ms (goal every one and the "
                        "activation ≤ {:.1f} ms) · {}",
                        count, layoutName(layout), samples.size(), first, median, p95, samples.back(), activation,
                        afterChange, goal, longest <= goal ? "goal met" : "goal not met"));
}

} // namespace

void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths&, std::ostream& out)
{
    size_t count = 10000;
    if (const auto it = developer.find("PCM91_LIBRARY_BENCHMARK_FILES"); it != developer.end())
        count = size_t(std::clamp<int64_t>(ResizeBenchmark::decimalInteger(it->second).value_or(10000), 1, 100000));
    for (const auto layout : {Layout::subFolders, Layout::mostlyTopFolder})
        runLayout(developer, queue, out, count, layout);
}

} // namespace ostrel::LibraryWindowBenchmarkRunner
