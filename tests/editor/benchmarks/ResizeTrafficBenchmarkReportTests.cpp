#include "editor/benchmarks/ResizeTrafficBenchmarkReport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ResizeTrafficBenchmark;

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
    const std::vector<std::pair<std::optional<std::string>, double>> caps = {
        {std::nullopt, 75}, {"abc", 75},   {"", 75},       {" 42", 75}, {"42s", 75},
        {"5", 10},          {"1000", 300}, {"42.5", 42.5}, {"nan", 10},
    };
    for (const auto& [text, cap] : caps) {
        std::map<std::string, std::string> developer;
        if (text)
            developer["PCM91_RESIZE_BENCHMARK_TRAFFIC_SECONDS"] = *text;
        EXPECT_EQ(readSettings(developer).cap, cap) << text.value_or("(absent)");
    }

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
    Settings rotating;
    EXPECT_EQ(headerLines(rotating),
              (std::vector<std::string>{
                  "PCM91 Resize Benchmark · AE1 startup Read PCM traffic",
                  "Traffic safety cap 75.0 s · resize sampling 10 Hz · Edit/Library/Device rotate every 5.0 s",
                  "Wire replies use the P0/0 capture's exact packet boundaries and relative timestamps"}));
    Settings fixed;
    fixed.cap = 42.5;
    fixed.section = AppSection::patch;
    EXPECT_EQ(
        headerLines(fixed),
        (std::vector<std::string>{"PCM91 Resize Benchmark · AE1 startup Read PCM traffic",
                                  "Traffic safety cap 42.5 s · resize sampling 10 Hz · fixed Patch page",
                                  "Wire replies use the P0/0 capture's exact packet boundaries and relative timestamps",
                                  "Fixed detail page: Patch"}));
    EXPECT_EQ(resultsHeading(fixed), "[AE1 results · body rates use total wall time; fixed detail page]");
    EXPECT_EQ(progressLine(Tier::compact, false, 15.2, 75), "[AE1] Compact without traffic 15/75 s");
}

TEST(ResizeTrafficBenchmarkReport, RowsLineUpUnderTheirHeadingsWithRatesOverTheWholeRun)
{
    Measurement m;
    m.tier = Tier::compact;
    m.pageLabel = "Rotating";
    m.hasTraffic = true;
    m.elapsed = 4;
    m.samples = {4, 1, 3, 2};
    m.counts.sessionPublishCount = 10;
    m.counts.contentView = 6;
    EXPECT_EQ(resultRow(m),
              "Compact  Rotating yes          2.50       1.50         n/a         n/a       n/a        n/a       n/a"
              "      2.50/   4.00/   4.00");
    m.layouts.softRowCard = 2;
    EXPECT_EQ(layoutRow(m),
              "Compact  Rotating yes       layouts        n/a         n/a        0.50       n/a        n/a       n/a");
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
    s.responsesByMessageID = {{0x02, 1}, {0x12, 10}, {0x16, 68}, {0x17, 60}};
    s.expectedParameterSpecificationCount = 68;
    s.expectedParameterDisplayCount = 66;
    s.metadataProgress = 0.5;
    s.sentMessageIDs = {0x7F, 0x0B};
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
    EXPECT_EQ(replayLine(m), "  Full replay: CEB 1, 0x24 0, 0x12 10, 0x16 68, 0x17 60/66, fragments 0, metadata 50%");
    // Runs without traffic have nothing to validate.
    m.replaySummary.reset();
    EXPECT_NO_THROW(validate(m));
}

// The real window's line: the p95 of each part and of the whole frame, judged against the aim and
// the one-frame goal at their edges.
TEST(ResizeTrafficBenchmarkReport, TheRealWindowLineJudgesTheFramesP95AgainstTheAimAndTheGoal)
{
    Measurement m;
    m.tier = Tier::full;
    m.pageLabel = "Rotating";
    m.hasTraffic = true;
    m.realWindow = true;
    m.layoutSamples = {1, 2, 3};
    m.paintSamples = {4, 5, 6};
    m.samples = {5, 7, 8};
    EXPECT_EQ(realWindowLine(m), "[Real window] Full Rotating with traffic · 3 frames through the peer · layout p95 "
                                 "3.00 ms · refreshes, paint and blit p95 6.00 ms · frame mean/p95/max "
                                 "6.67/8.00/8.00 ms (goal p95 ≤ 16.7 ms, aim ≤ 8 ms) · aim met");
    const std::vector<std::pair<std::vector<double>, std::string>> verdicts{
        {{8.01}, "goal met"}, {{16.6}, "goal met"}, {{16.7}, "goal not met"}, {{1, 40}, "goal not met"}};
    for (const auto& [frames, verdict] : verdicts) {
        m.samples = frames;
        const auto line = realWindowLine(m);
        EXPECT_EQ(line.substr(line.rfind(" · ") + std::string(" · ").size()), verdict) << line;
    }
}

} // namespace
} // namespace ostrel
