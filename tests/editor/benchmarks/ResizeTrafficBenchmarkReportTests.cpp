/*
 * Covers the report of the traffic benchmark, from its switches through its headings and table
 * rows to its verdicts. Measurements are built by hand and handed to the formatters, so the
 * expected texts fix column widths, rounding and limits. A replayed read that stopped short must
 * make validate throw, with the state it reached in the message. The real window's line instead
 * states whether its goals were met.
 */
#include "editor/benchmarks/ResizeTrafficBenchmarkReport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace ostrel {
namespace {

using namespace ResizeTrafficBenchmark;

// Turns the outcome of reading into a text: the error's message, or "read" when the settings were
// accepted. A missing error then shows as a plain mismatch, and an exception of another type is
// not swallowed.
std::string errorOf(const std::map<std::string, std::string>& developer)
{
    try {
        readSettings(developer);
    } catch (const TrafficBenchmarkError& error) {
        return error.what();
    }
    return "read";
}

TEST(ResizeTrafficBenchmarkReport, ReadsItsSwitchesAsADeveloperWritesThem)
{
    // Absent or unparsable text, including a leading space or a trailing unit, gives the default
    // of 75. Numbers are held to 10 through 300, and "nan" counts as a number that ends at the
    // lower limit instead of slipping through the comparisons.
    const std::vector<std::pair<std::optional<std::string>, double>> caps = {
        {std::nullopt, 75}, {"abc", 75},   {"", 75},       {" 42", 75}, {"42s", 75},
        {"5", 10},          {"1000", 300}, {"42.5", 42.5}, {"nan", 10},
    };
    for (const auto& [text, cap] : caps) {
        std::map<std::string, std::string> developer;
        // An absent switch is left out of the map, which keeps it distinct from the case of an
        // empty text.
        if (text)
            developer["PCM91_RESIZE_BENCHMARK_TRAFFIC_SECONDS"] = *text;
        EXPECT_EQ(readSettings(developer).cap, cap) << text.value_or("(absent)");
    }

    // With no tier named both are run, Full first; a named tier replaces the pair, and its letter
    // case does not matter.
    EXPECT_EQ(readSettings({}).tiers, (std::vector<Tier>{Tier::full, Tier::compact}));
    EXPECT_EQ(readSettings({{"PCM91_RESIZE_BENCHMARK_TIER", "cOMPACT"}}).tiers, std::vector<Tier>{Tier::compact});
    EXPECT_EQ(readSettings({{"PCM91_RESIZE_BENCHMARK_SECTION", "patch"}}).section, AppSection::patch);
    EXPECT_EQ(readSettings({}).section, std::nullopt);
    EXPECT_EQ(errorOf({{"PCM91_RESIZE_BENCHMARK_TIER", "Wide"}}),
              "Unknown AE1 benchmark tier 'Wide'; use Full or Compact.");
    EXPECT_EQ(errorOf({{"PCM91_RESIZE_BENCHMARK_SECTION", "Mixer"}}),
              "Unknown AE1 benchmark section 'Mixer'; use Edit, Library, or Device.");
}

TEST(ResizeTrafficBenchmarkReport, HeadsTheReportForARotatingOrAFixedPage)
{
    // Untouched settings have no section, which is what selects the rotating page and the 75
    // second cap.
    Settings rotating;
    EXPECT_EQ(headerLines(rotating),
              (std::vector<std::string>{
                  "PCM91 Resize Benchmark · AE1 startup Read PCM traffic",
                  "Traffic safety cap 75.0 s · resize sampling 10 Hz · Edit/Library/Device rotate every 5.0 s",
                  "Wire replies use the P0/0 capture's exact packet boundaries and relative timestamps"}));
    Settings fixed;
    fixed.cap = 42.5;
    // A fixed section replaces the rotation text in the second line and adds a fourth line naming
    // the page.
    fixed.section = AppSection::patch;
    EXPECT_EQ(
        headerLines(fixed),
        (std::vector<std::string>{"PCM91 Resize Benchmark · AE1 startup Read PCM traffic",
                                  "Traffic safety cap 42.5 s · resize sampling 10 Hz · fixed Patch page",
                                  "Wire replies use the P0/0 capture's exact packet boundaries and relative timestamps",
                                  "Fixed detail page: Patch"}));
    EXPECT_EQ(resultsHeading(fixed), "[AE1 results · body rates use total wall time; fixed detail page]");
    // Progress shows whole seconds, so 15.2 appears as 15.
    EXPECT_EQ(progressLine(Tier::compact, false, 15.2, 75), "[AE1] Compact without traffic 15/75 s");
}

TEST(ResizeTrafficBenchmarkReport, RowsLineUpUnderTheirHeadingsWithRatesOverTheWholeRun)
{
    Measurement m;
    m.tier = Tier::compact;
    m.pageLabel = "Rotating";
    m.hasTraffic = true;
    // Rates are counts divided by the whole elapsed time: 10 publishes in 4 seconds give 2.50, and
    // 6 content view passes give 1.50. Counts left unset print n/a, which keeps "not measured"
    // apart from a measured zero.
    m.elapsed = 4;
    // Unsorted on purpose for the last column: mean 2.50, p95 4.00 and maximum 4.00.
    m.samples = {4, 1, 3, 2};
    m.counts.sessionPublishCount = 10;
    m.counts.contentView = 6;
    EXPECT_EQ(resultRow(m),
              "Compact  Rotating yes          2.50       1.50         n/a         n/a       n/a        n/a       n/a"
              "      2.50/   4.00/   4.00");
    // Layouts use the same division, 2 in 4 seconds giving 0.50, and the row keeps the column
    // positions of the result row.
    m.layouts.softRowCard = 2;
    EXPECT_EQ(layoutRow(m),
              "Compact  Rotating yes       layouts        n/a         n/a        0.50       n/a        n/a       n/a");
    // A run without elapsed time must print rates of 0.00 rather than divide by zero.
    m.elapsed = 0;
    EXPECT_NE(resultRow(m).find("0.00       0.00"), std::string::npos);

    const auto none = statistics({});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.mean + none.p95 + none.max, 0);
    const auto some = statistics({5, 1, 3});
    EXPECT_EQ(some.p95, 5);
    EXPECT_EQ(some.mean, 3);
}

TEST(ResizeTrafficBenchmarkReport, ARunWhoseReplayedReadDidNotCompleteFailsWithWhatItReached)
{
    Measurement m;
    m.tier = Tier::full;
    m.hasTraffic = true;
    m.samples = {2, 4};
    StartupReadTrafficReplay::Summary s;
    // 0x24 has no entry here and must be reported as 0. The specifications are complete at 68 of
    // 68, but the displays stop at 60 of 66.
    s.responsesByMessageID = {{0x02, 1}, {0x12, 10}, {0x16, 68}, {0x17, 60}};
    s.expectedParameterSpecificationCount = 68;
    s.expectedParameterDisplayCount = 66;
    s.metadataProgress = 0.5;
    s.sentMessageIDs = {0x7F, 0x0B};
    // These are printed in decimal, 36 and 28, while the sent IDs above are printed in
    // hexadecimal.
    s.unhandledRequestIDs = {0x24, 0x1C};
    s.recentLog = {"newest", "older"};
    s.effectName = "Deep Blue";
    m.replaySummary = s;
    try {
        validate(m);
        FAIL() << "a read that did not complete passed";
    } catch (const TrafficBenchmarkError& error) {
        EXPECT_STREQ(error.what(), "The simulated startup Read PCM did not complete: Full · frames 2 mean/p95/max "
                                   "3.00/4.00/4.00 ms · CEB 1, 0x24 0, 0x12 10, 0x16 68/68, 0x17 60/66, metadata 50%, "
                                   "effect Deep Blue, status nil, error nil, sent IDs 7F,0B, unhandled [36, 28], "
                                   "failure none, log newest | older");
    }
    // The replay line is available for an incomplete read too; it gives the 0x16 count without its
    // total and adds the fragments.
    EXPECT_EQ(replayLine(m), "  Full replay: CEB 1, 0x24 0, 0x12 10, 0x16 68, 0x17 60/66, fragments 0, metadata 50%");
    // Runs without traffic have nothing to validate.
    m.replaySummary.reset();
    EXPECT_NO_THROW(validate(m));
}

// The real window's line: the p95 of each part and the whole frame's p50, p95 and longest, the
// p95 judged against a 120 Hz frame and the longest against a 60 Hz frame, each at its edge.
TEST(ResizeTrafficBenchmarkReport, TheRealWindowLineJudgesTheFramesP95AndLongestAgainstTheirGoals)
{
    Measurement m;
    m.tier = Tier::compact;
    m.pageLabel = "Edit";
    m.hasTraffic = true;
    m.realWindow = true;
    m.layoutSamples = {1, 2, 3};
    m.paintSamples = {4, 5, 6};
    // The mean is 20 / 3 = 6.67, the middle frame 7, and the p95 is the longest of three, 8.00,
    // which just meets its goal.
    m.samples = {5, 7, 8};
    EXPECT_EQ(realWindowLine(m), "[Real window] Compact Edit with traffic · 3 frames through the peer, one per 8.3 ms "
                                 "tick · layout p95 3.00 ms · refreshes, paint and blit p95 6.00 ms · frame p50/mean "
                                 "7.00/6.67 ms · frame p95 8.00 ms (goal ≤ 8.0 ms) met · frame max 8.00 ms (goal ≤ "
                                 "16.7 ms) met");
    // Forty frames: the thirty-ninth in ascending order is the p95, the fortieth the longest.
    const auto frames = [](double p95, double longest) {
        std::vector<double> samples(38, 1.0);
        samples.push_back(p95);
        samples.push_back(longest);
        return samples;
    };
    // The printed 16.7 is rounded: a 60 Hz frame lasts 1000 / 60 = 16.67 ms, so 16.6 meets the
    // goal and 16.7 does not. For the p95, 8.0 itself still passes.
    const std::vector<std::tuple<std::vector<double>, std::string, std::string>> verdicts{
        {frames(8.0, 16.6), "met", "met"},
        {frames(8.01, 16.6), "not met", "met"},
        {frames(7.5, 16.7), "met", "not met"},
        {frames(8.5, 40), "not met", "not met"},
    };
    for (const auto& [samples, p95, longest] : verdicts) {
        m.samples = samples;
        const auto line = realWindowLine(m);
        // The text is anchored on both sides, since a search for "met" alone would also be
        // satisfied by "not met".
        EXPECT_NE(line.find("(goal ≤ 8.0 ms) " + p95 + " · frame max"), std::string::npos) << line;
        // Takes what follows the last goal up to the end of the line, so the second verdict must
        // match exactly.
        EXPECT_EQ(line.substr(line.rfind("(goal ≤ 16.7 ms) ") + std::string("(goal ≤ 16.7 ms) ").size()), longest)
            << line;
    }
}

} // namespace
} // namespace ostrel
