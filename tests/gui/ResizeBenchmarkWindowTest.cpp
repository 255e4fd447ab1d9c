/*
 * Runs the resize benchmark inside the test process on a scratch home and collects its report in a
 * string. The report is then compared line by line with an ordered list of regular expressions,
 * which fix the wording and order but leave measured figures open. A setting written before the
 * run and read from the file afterwards shows whether the benchmark put the editor's view state
 * back.
 */
#include "app/developer/ResizeBenchmarkRunner.h"
#include "devicemap/ScratchFolder.h"
#include "platform/UserDefaults.h"
#include "toolkit/JuceMainQueue.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace ostrel {
namespace {

// Empty lines are kept and a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The resize benchmark on the real editor views: every scenario passes and the report has its
// shape, each line where it belongs. Timings are printed, never judged.
TEST(ResizeBenchmarkWindow, RunsEveryScenarioAndReportsInOrder)
{
    testsupport::ScratchFolder home;
    const auto paths = AppPaths::underRoot(home.path());
    {
        // The inner scope ends this object before the run, and flush() has written the file by
        // then, so the benchmark starts from the stored value.
        UserDefaults before(paths.defaultsFile());
        before.set("cantorelPage", int64_t(2));
        before.flush();
    }
    JuceMainQueue queue;
    std::ostringstream out;
    try {
        // The switch is handed over as an argument, so the process's real environment stays
        // untouched.
        ResizeBenchmarkRunner::run({{"PCM91_RESIZE_BENCHMARK", "1"}}, queue, paths, out);
    } catch (const std::exception& error) {
        // Shows the report as far as it got, which tells in which scenario the exception came up.
        FAIL() << error.what() << "\n" << out.str();
    }
    const auto lines = linesOf(out.str());

    // Patterns met in this order, each on a line of its own (other lines may stand between them).
    const std::vector<std::string> expected = {
        "PCM91 Resize Benchmark",
        "Effect: Air 1/Air 2 · active metadata: \\d+",
        "Trajectory: 8 sizes × 1 repeats = 8 frames per path",
        "Forced rasterization: off",
        "n/a: .*",
        "\\[Simple layout · P5-1\\]",
        "  window 1920×1080 · required [0-9.]+×[0-9.]+ pt · viewport .*",
        "  window 980×680 · required .*",
        "\\[Simple height breakdown · 1920×1080\\]",
        "  Soft Row grid +[0-9.]+ pt · \\d+ rows \\((card frames|width fallback)\\)",
        "  vertical overflow +[0-9.]+ pt",
        "  narrower-window reflow: (yes|no)",
        "\\[Simple minimum height · width 1920\\] .*",
        "\\[Actual NSWindow sizing diagnostics · before setFrame\\]",
        "  initial actual window/frame     1600.0×900.0 pt · grid [0-9.]+ pt · \\d+ columns",
        "\\[Live setFrame layout\\] passed · requested 980×680 · actual 980×680 · .* grid columns \\d+→3 \\(expected "
        "3\\)",
        "\\[Compact Library\\] passed · .*",
        "\\[Scaled parameter interaction routing\\] passed · scale 1.000 · .* yes/yes/yes/yes/yes/yes/yes/yes",
        "\\[Read-time scrolling\\] passed · .*",
        "\\[Repeated zoom transitions\\] passed · 50 Full/Compact transitions · .*",
        "\\[Device diagnostic log\\] passed · 200 repeated lines · .*",
        "\\[Simple\\]",
        "  full reflow   mean .*",
        "  live content  mean .*",
        "               live-resize begin .* · final layout .*",
        "  frame speed-up: [0-9.]+x",
        "\\[Expert\\]",
        "  frame speed-up: [0-9.]+x",
        "\\[Expert interactions\\]",
        "  Simple → Expert   mean .*",
        "  Expert page switch mean .*",
        "  one parameter     mean .*",
        "    CA commit       n/a",
    };
    // Moves on by one pattern for each line that matches it in full, leading spaces included. The
    // speed-up pattern stands in the list twice: the second can only match after "[Expert]" has
    // been met, so the line under "[Simple]" cannot serve for both.
    size_t next = 0;
    for (const auto& line : lines)
        if (next < expected.size() && std::regex_match(line, std::regex(expected[next])))
            ++next;
    // After the loop next is the index of the first pattern not met, which the message prints. The
    // range check keeps it from reading past the list when all were found.
    EXPECT_EQ(next, expected.size()) << "missing: " << (next < expected.size() ? expected[next] : "") << "\n"
                                     << out.str();

    // The editor's view settings are as they were before the run.
    UserDefaults after(paths.defaultsFile());
    // The page must hold the 2 stored before the run. The other two keys were not set beforehand,
    // so they must still have no value at all.
    EXPECT_EQ(after.value("cantorelPage"), nlohmann::json(2));
    EXPECT_FALSE(after.value("cantorelDetailMode"));
    EXPECT_FALSE(after.value("cantorelViewMode"));
}

} // namespace
} // namespace ostrel
