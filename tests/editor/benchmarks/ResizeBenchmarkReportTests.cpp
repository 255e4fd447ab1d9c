/*
 * Pins down how the resize benchmark reads its settings, measures its samples and words its
 * results. Settings go in as a plain map of names to texts, so no real environment is touched.
 * Results are filled in by hand and passed to the pass checks and line formatters, whose texts are
 * compared in full; a change of wording, rounding or limit therefore shows up here.
 */
#include "editor/benchmarks/ResizeBenchmarkReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ostrel {
namespace {

using namespace ResizeBenchmark;

TEST(ResizeBenchmarkReport, ReadsItsSwitchesAsADeveloperWritesThem)
{
    // The count is held to 1 through 20, so "25" gives 20 and "-3" gives 1. Text that is not
    // wholly a number in range, such as "7 " or the overflowing one, falls back to 1 and not to
    // the upper limit.
    const std::vector<std::pair<std::string, int>> repeats = {
        {"0", 1}, {"-3", 1}, {"25", 20}, {"abc", 1}, {"", 1}, {"+7", 7}, {"7 ", 1}, {"99999999999999999999", 1},
    };
    for (const auto& [text, expected] : repeats)
        EXPECT_EQ(readSettings({{"PCM91_RESIZE_BENCHMARK_REPEATS", text}}).repeats, expected) << text;
    EXPECT_EQ(readSettings({}).repeats, 1);
    EXPECT_EQ(readSettings({{"PCM91_RESIZE_BENCHMARK_PAGE", "x"}}).page, 0);
    // Unlike the repeats, the page is not raised to a minimum: -2 is kept, while text that is no
    // number gives 0.
    EXPECT_EQ(readSettings({{"PCM91_RESIZE_BENCHMARK_PAGE", "-2"}}).page, -2);
    for (const auto* text : {"yes", "true", "01"})
        EXPECT_FALSE(readSettings({{"PCM91_RESIZE_BENCHMARK_RASTERIZE", text}}).rasterize) << text;
    EXPECT_TRUE(readSettings({{"PCM91_RESIZE_BENCHMARK_RASTERIZE", "1"}}).rasterize);
    // With both names set, the benchmark's own one wins; the guide's is the fallback.
    EXPECT_EQ(readSettings({{"PCM91_GUIDE_NATIVE_PRESET", "/b"}, {"PCM91_RESIZE_BENCHMARK_NATIVE_PRESET", "/a"}}).nativePreset,
              "/a");
    EXPECT_EQ(readSettings({{"PCM91_GUIDE_NATIVE_PRESET", "/b"}}).nativePreset, "/b");

    Settings settings;
    settings.repeats = 3;
    EXPECT_EQ(headerLines(std::nullopt, 12, settings),
              (std::vector<std::string>{"PCM91 Resize Benchmark", "Effect: none · active metadata: 12",
                                        "Trajectory: 8 sizes × 3 repeats = 24 frames per path",
                                        "Forced rasterization: off"}));
}

TEST(ResizeBenchmarkReport, MeasuresWithTheSharedHelpers)
{
    EXPECT_EQ(percentile({5, 1, 3}, 0.5), 3);
    EXPECT_EQ(percentile({5, 1, 3}, 0.95), 5);
    // With an even count the upper of the two middle values is taken: sorted 1, 2, 3, 4 gives 3,
    // not the average 2.5.
    EXPECT_EQ(percentile({4, 1, 3, 2}, 0.5), 3);
    EXPECT_EQ(percentile({}, 0.5), 0);
    EXPECT_EQ(distinctValueCount({10, 10.5, 12, 12.9, 20}, 1.0), 3);
    // Values are compared with the first of their group, not with their neighbour: 221.3 is 0.9
    // from 220.4 but 1.3 from 220, so it opens a fourth group.
    EXPECT_EQ(distinctValueCount({100, 100.5, 100.8, 160, 160.2, 160.9, 220, 220, 220.4, 221.3}, 1.0), 4);
    // A difference of exactly 0.5 still matches; 0.6 does not.
    EXPECT_TRUE(rectsMatch({0, 0, 980, 680}, {0.5, -0.5, 980.5, 679.5}));
    EXPECT_FALSE(rectsMatch({0, 0, 980, 680}, {0, 0, 980.6, 680}));
    EXPECT_EQ(expectedFullSize(CantorelSize{1280, 800}), (CantorelSize{1280, 800}));
    // The screen's size is held between 980×680 and 1440×900, and the upper limit stands in when
    // no size is known.
    EXPECT_EQ(expectedFullSize(CantorelSize{2560, 1440}), (CantorelSize{1440, 900}));
    EXPECT_EQ(expectedFullSize(CantorelSize{800, 600}), (CantorelSize{980, 680}));
    EXPECT_EQ(expectedFullSize(std::nullopt), (CantorelSize{1440, 900}));
    // The count includes the closing line, which is kept even when the count is 0.
    EXPECT_EQ(diagnosticLog("r", "last", 200).size(), 200u);
    EXPECT_EQ(diagnosticLog("r", "last", 200)[198], "r");
    EXPECT_EQ(diagnosticLog("r", "last", 0), std::vector<std::string>{"last"});
}

TEST(ResizeBenchmarkReport, PassesZoomTransitionsOnlyWhenDeferredNonReentrantAndAtFullSize)
{
    ZoomTransitionResult r{50, 0, 1, "full", {1280, 800}, {1280, 800}};
    EXPECT_TRUE(passed(r));
    EXPECT_EQ(passLine(r), "[Repeated zoom transitions] passed · 50 Full/Compact transitions · synchronous burst "
                           "frame changes 0 · maximum setFrame depth 1 · final 1280×800");
    // Spoils one condition at a time on a fresh copy, so a check that ignored that condition would
    // be caught. A width one point off is enough to fail.
    for (auto spoil : std::vector<std::function<void(ZoomTransitionResult&)>>{
             [](auto& x) { x.synchronousFrameChanges = 1; }, [](auto& x) { x.maximumSetFrameDepth = 2; },
             [](auto& x) { x.finalTier = "reduced"; }, [](auto& x) { x.finalSize.width = 1279; }}) {
        auto failed = r;
        spoil(failed);
        EXPECT_FALSE(passed(failed));
    }
    r.maximumSetFrameDepth = 2;
    EXPECT_EQ(BenchmarkError::programmaticResizeRecovery(failureMessage(r)).what(),
              std::string("Programmatic resize recovery failed: repeated zoom transitions did not remain deferred and "
                          "non-reentrant (transitions=50, synchronous=0, depth=2, tier=full, frame=1280.0×800.0 pt)"));
}

TEST(ResizeBenchmarkReport, ReportsTheDiagnosticLogWithFiniteTimingsOnly)
{
    DiagnosticLogResult r;
    r.lineCount = 200;
    r.fullRenderMilliseconds = 170.5;
    r.fullUpdateMilliseconds = 3.25;
    r.compactUpdateMilliseconds = 2.5;
    r.fullDocumentHeight = 4000;
    // A quarter has an exact binary form, so printing one decimal is a tie that goes to the even
    // digit: 4400.2.
    r.compactDocumentHeight = 4400.25;
    r.resizeFrameMilliseconds = {1, 2, 6};
    r.frameCount = 3;
    r.fullScrolled = r.compactScrolled = true;
    EXPECT_TRUE(timingsAreFinite(r));
    EXPECT_EQ(passLine(r), "[Device diagnostic log] passed · 200 repeated lines · Full render/update 170.50/3.25 ms · "
                           "Compact update 2.50 ms · document 4000.0/4400.2 pt · resize mean/max 3.00/6.00 ms across 3 "
                           "frames · Full/Compact scroll true/true");
    r.resizeFrameMilliseconds.push_back(NAN);
    EXPECT_FALSE(timingsAreFinite(r));
    // A negative time is finite, yet it is refused like NaN.
    r.resizeFrameMilliseconds = {-1};
    EXPECT_FALSE(timingsAreFinite(r));
}

} // namespace
} // namespace ostrel
