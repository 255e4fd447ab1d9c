/*
 * Checks the measuring, judging and report texts of the resize benchmark without opening a window.
 * Small helpers build frames and page measurements from plain numbers, and the tests pass them to
 * the benchmark's functions. Expected report lines are compared as exact strings, so spacing,
 * rounding and units are part of what is fixed here. Several cases sit just inside and just
 * outside a tolerance to pin down where it ends.
 */
#include "editor/benchmarks/ResizeBenchmarkLayout.h"
#include "editor/benchmarks/ResizeBenchmarkReport.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using namespace ResizeBenchmark;

// A reported frame holds the size twice, on its own and within the rectangle, and this keeps the
// two equal.
ReportedLayoutFrame at(double x, double y, double w, double h)
{
    return {{w, h}, {x, y, w, h}};
}

// Cards of one width whose centres lie at the given points.
LayoutFrames cardsCentredAt(const std::vector<std::pair<double, double>>& centres)
{
    LayoutFrames frames;
    for (size_t i = 0; i < centres.size(); ++i)
        frames[softRowCardPrefix + std::to_string(i)] = at(centres[i].first - 100, centres[i].second - 20, 200, 40);
    return frames;
}

// A Go page whose content is `contentHeight` high in a viewport the window leaves 200 pt less of.
SimpleLayoutMeasurement pageAt(CantorelSize window, double contentHeight)
{
    SimpleLayoutMeasurement m;
    m.windowSize = window;
    // Content and viewport lose the same 40 pt of width, so these pages can overflow only in
    // height.
    m.contentSize = {window.width - 40, contentHeight};
    m.viewportSize = {window.width - 40, window.height - 200};
    return m;
}

TEST(ResizeBenchmarkLayout, SurveysTheGoPageAndBisectsItsLowestFittingWindow)
{
    struct Case {
        double contentHeight; // the viewport fits it from a window of contentHeight + 200
        std::vector<double> measuredHeights;
        std::optional<double> minimumFit, boundary;
    };
    // The two fixed windows come first, 1080 high and then 680. If the page fits at 1080, heights
    // from 680 to 1080 are bisected in whole points. For 521, 718 fails and 724 fits, then 721
    // fits and 720 fails. The fit is then measured again, along with the height one point below. A
    // page that fits at 680 has no such boundary, because the search goes no lower.
    const Case cases[] = {
        {480, {1080, 680, 880, 780, 730, 705, 692, 686, 683, 681, 680, 680}, 680, std::nullopt},
        {521, {1080, 680, 880, 780, 730, 705, 718, 724, 721, 720, 721, 720}, 721, 720},
        {880.6, {1080, 680}, std::nullopt, std::nullopt}, // overflows by 0.6 at 1080: no search
        {880.5, {1080, 680, 880, 980, 1030, 1055, 1068, 1074, 1077, 1079, 1080, 1079}, 1080, 1079},
    };
    for (const auto& c : cases) {
        std::vector<double> measured;
        const auto survey = surveySimpleLayout([&](CantorelSize size) {
            measured.push_back(size.height);
            return pageAt(size, c.contentHeight);
        });
        // The whole sequence is compared, so a repeated or missing measurement shows up as well as
        // a wrong result.
        EXPECT_EQ(measured, c.measuredHeights) << c.contentHeight;
        ASSERT_EQ(survey.measurements.size(), 2u);
        EXPECT_EQ(survey.minimumFit ? std::optional(survey.minimumFit->windowSize.height) : std::nullopt, c.minimumFit);
        EXPECT_EQ(survey.boundary ? std::optional(survey.boundary->windowSize.height) : std::nullopt, c.boundary);
    }

    const auto survey = surveySimpleLayout([](CantorelSize size) { return pageAt(size, 521); });
    const auto lines = surveyLines(survey);
    // Two heading lines, two windows, one line between, fifteen of height breakdown, one on reflow
    // and three on the minimum height. The breakdown therefore starts at index 5 and the reflow
    // line is 20.
    ASSERT_EQ(lines.size(), 2u + 2 + 1 + 15 + 1 + 3);
    EXPECT_EQ(lines[1], "[Simple layout · P5-1]");
    EXPECT_EQ(lines[2], "  window 1920×1080 · required 1880.0×521.0 pt · viewport 1880.0×880.0 pt · overflow H 0.0 / V "
                        "0.0 pt");
    // At 680 the viewport is 480 high, and 521 - 480 leaves 41 pt of overflow.
    EXPECT_EQ(lines[3],
              "  window 980×680 · required 940.0×521.0 pt · viewport 940.0×480.0 pt · overflow H 0.0 / V 41.0 pt");
    EXPECT_EQ(lines[5], "[Simple height breakdown · 1920×1080]");
    EXPECT_EQ(lines[20], "  narrower-window reflow: no");
    EXPECT_EQ(lines[22], "[Simple minimum height · width 1920] 721 pt fits (margin 0.0 pt)");
    EXPECT_EQ(lines[23], "  boundary check 720 pt: overflow 1.0 pt");
    // The viewport is 880 at the tallest window, so a page of 900 is 20 pt short and no search
    // result can be reported.
    EXPECT_EQ(surveyLines(surveySimpleLayout([](CantorelSize size) { return pageAt(size, 900); })).back(),
              "[Simple minimum height · width 1920] not found at or below 1080 pt; shortage 20.0 pt");
}

TEST(ResizeBenchmarkLayout, ProbesTheGoPagesRowsColumnsAndUnattributedHeights)
{
    // Centres less than about a point apart share a column: 0.9 merges and 1.2 does not.
    EXPECT_EQ(columnCount(cardsCentredAt({{100, 0}, {100.8, 60}, {380, 0}, {380.9, 60}, {660, 0}})), 3);
    EXPECT_EQ(columnCount(cardsCentredAt({{100, 0}, {101.2, 60}})), 2);

    auto m = pageAt({1920, 1080}, 700);
    // The last card lies 0.9 below its nearest neighbour but 1.3 below the first card of that
    // group. It counts as a fourth row, so closeness must not be chained from card to card.
    m.components = cardsCentredAt({{0, 100},
                                   {0, 100.5},
                                   {0, 100.8},
                                   {0, 160},
                                   {0, 160.2},
                                   {0, 160.9},
                                   {0, 220},
                                   {0, 220},
                                   {0, 220.4},
                                   {0, 221.3}});
    EXPECT_EQ(softRowGridRows(m).rows, 4);
    EXPECT_TRUE(softRowGridRows(m).fromCardFrames);
    // With one of the ten cards missing, the card frames no longer count and the rows are derived
    // from the grid's width. At 850 pt the answer is 4 rows, which for ten cards means three
    // columns.
    m.components.erase(std::string(softRowCardPrefix) + "9");
    m.components["simple.soft-row-grid"] = at(20, 300, 850, 260);
    EXPECT_EQ(softRowGridRows(m).rows, 4);
    EXPECT_FALSE(softRowGridRows(m).fromCardFrames);
    m.components.erase("simple.soft-row-grid");
    // Without a grid frame either, the fallback is one card per row.
    EXPECT_EQ(softRowGridRows(m).rows, 10);

    m.components["detail.root"] = at(0, 40, 1920, 1040);
    m.components["viewport"] = at(0, 220, 1920, 860);
    m.components["chrome.connection"] = at(0, 40, 1920, 30);
    m.components["chrome.preset"] = at(0, 71, 1920, 104);
    m.components["simple.adjust"] = at(20, 230, 1880, 120);
    m.components["simple.soft-row-title"] = at(20, 360, 900, 20);
    m.components["simple.soft-row-source"] = at(20, 390, 900, 14);
    m.components["simple.quick-snapshots"] = at(20, 600, 1880, 80);
    // The viewport starts at 220 and the detail root at 40, which leaves 180. Taking off the 30
    // and 104 of the two chrome parts leaves 46 unattributed.
    EXPECT_EQ(chromeAboveScrollView(m), 180);
    EXPECT_EQ(unattributedChromeHeight(m), 46);
    // Measured from the top of the title at 360 to the bottom of the source line at 404, so the
    // gap between them is included.
    EXPECT_EQ(softRowHeaderHeight(m), 44);
    // The grid frame was removed above, so its height counts as 0 and its share ends up in the
    // unattributed rest.
    EXPECT_EQ(unattributedContentHeight(m), 700 - 120 - 44 - 80);
    const auto breakdown = heightBreakdown(m);
    ASSERT_EQ(breakdown.size(), 15u);
    EXPECT_EQ(breakdown[1], "  chrome above ScrollView          180.0 pt");
    EXPECT_EQ(breakdown[6], "    chrome spacing/padding         46.0 pt");
    EXPECT_EQ(breakdown[9], "  Soft Row grid                      0.0 pt · 10 rows (width fallback)");
    EXPECT_EQ(breakdown[14], "  vertical overflow                  0.0 pt");

    EXPECT_EQ(requiredSimpleLayoutKinds({1920, 1080}).size(), 12u);
    EXPECT_TRUE(requiredSimpleLayoutKinds({1920, 1080}).contains("chrome.connection"));
    const auto compact = requiredSimpleLayoutKinds({980, 680});
    EXPECT_EQ(compact.size(), 7u);
    // The compact window has no connection chrome of its own, so requiring its frame there would
    // fail a correct layout.
    EXPECT_FALSE(compact.contains("chrome.connection"));
    EXPECT_TRUE(compact.contains("simple.soft-row-grid"));
}

TEST(ResizeBenchmarkLayout, JudgesTheShrunkGoPagesGridAndViewport)
{
    LiveSetFrameLayoutResult r;
    r.actualSize = {980, 680};
    struct Case {
        int initial, final;
        std::optional<std::string> fault;
    };
    // Three columns are expected at this width, yet 3 to 3 is still a fault: a grid that never
    // changed proves nothing about the resize. A grid that changed to the wrong number gets the
    // other message.
    const Case cases[] = {
        {5, 3, std::nullopt},
        {3, 3,
         "the Soft Row grid stayed at 3 columns after the window width changed (window (980.0, 680.0), outer host "
         "(980.0, 652.0), retained host (980.0, 652.0), grid width 901.0)"},
        {5, 4,
         "the Soft Row grid reported 4 columns at an actual 980×680 window; expected 3 (grid width 901.0, retained "
         "host (980.0, 652.0), inner host (980.0, 652.5))"},
    };
    for (const auto& c : cases) {
        r.initialColumns = c.initial;
        r.finalColumns = c.final;
        EXPECT_EQ(columnFault(r, 901, {980, 680}, {980, 652}, {980, 652}, {980, 652.5}), c.fault);
    }
    r.initialColumns = 5;
    r.finalColumns = 3;
    r.layoutMilliseconds = 12.345;
    EXPECT_EQ(passLine(r),
              "[Live setFrame layout] passed · requested 980×680 · actual 980×680 · attached throughout true "
              "· visible true · frame=bounds true · layout 12.35 ms · grid columns 5→3 (expected 3)");

    const LayoutFrames frames{{"viewport", at(0, 0, 900, 400)}};
    // The scaled viewport may exceed the available width by one point: 900 in 899 passes and 900
    // in 898.5 does not.
    EXPECT_EQ(viewportFault(frames, 1.0, 899.0), std::nullopt);
    EXPECT_EQ(
        viewportFault(frames, 1.0, 898.5),
        "Compact viewport is horizontally clipped: 900.0 logical × 1.000 scale = 900.0 physical pt inside 898.5 pt");
    // A missing, too narrow or too low viewport is reported as unusable, even though these would
    // fit the 980 pt available.
    for (const auto& small : {LayoutFrames{}, LayoutFrames{{"viewport", at(0, 0, 700, 400)}},
                              LayoutFrames{{"viewport", at(0, 0, 900, 300)}}})
        EXPECT_EQ(viewportFault(small, 1.0, 980), "Compact did not retain a usable live Simple viewport after resize");

    const auto lines = sizingDiagnosticsLines(r);
    ASSERT_EQ(lines.size(), 12u);
    // The parentheses matter: with braces, the deduced type would be a vector of two iterators
    // instead of the lines between them.
    for (const auto& line : std::vector(lines.begin() + 2, lines.end()))
        EXPECT_EQ(line.find("  "), 0u) << line;
    // A size that was never measured prints as n/a and keeps its line, so the line count stays
    // fixed.
    EXPECT_EQ(lines[4], "  contentView.fittingSize        n/a");
    EXPECT_EQ(initialWindowLine({1600, 900}, 1520.5, 5),
              "  initial actual window/frame     1600.0×900.0 pt · grid 1520.5 pt · 5 columns");
}

TEST(ResizeBenchmarkLayout, ChecksTheCompactLibrarysNavigationAgainstItsFirstActions)
{
    // The numbers leave no slack where it counts: the section control has its greatest allowed
    // width, and the actions start at the left edge of the detail area, which runs from 20 to 960.
    const LayoutFrames good{{"compact.navigation", at(10, 10, 300, 40)},
                            {"compact.section-control", at(10, 10, 90, 28)},
                            {"library.primary-actions", at(20, 60, 900, 30)},
                            {"detail.root", at(20, 50, 940, 600)}};
    EXPECT_EQ(passLine(checkCompactLibrary(good)),
              "[Compact Library] passed · section control 90.0 pt wide · navigation 40.0 pt high · first actions 30.0 "
              "pt high · no overlap and actions inside 940.0 pt detail width");
    struct Case {
        std::string kind;
        ReportedLayoutFrame frame;
        std::string message; // empty: passes
    };
    // The actions may pass the detail area by one point on either side: a left edge of 19 or a
    // right edge of 961 passes, and 18.5 is clipped. Navigation ends at 50, so actions at 45
    // overlap it.
    const Case cases[] = {
        {"compact.section-control", at(10, 10, 90.5, 28), "Compact's Edit/Library section control expanded to 90.5 pt"},
        {"library.primary-actions", at(19, 60, 900, 30), ""},
        {"library.primary-actions", at(18.5, 60, 900, 30),
         "Compact Library's first action row is horizontally clipped"},
        {"library.primary-actions", at(20, 60, 941, 30), ""},
        {"library.primary-actions", at(20, 45, 900, 30), "Compact navigation overlays Library's first action row"},
        {"library.primary-actions", at(20, 50, 900, 30), ""}, // touching is no overlap
    };
    for (const auto& c : cases) {
        auto frames = good;
        frames[c.kind] = c.frame;
        if (c.message.empty()) {
            EXPECT_NO_THROW(checkCompactLibrary(frames));
            continue;
        }
        try {
            checkCompactLibrary(frames);
            // Reached only if the check did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const BenchmarkError& error) {
            EXPECT_EQ(error.what(), "Programmatic resize recovery failed: " + c.message);
        }
    }
    // Removing any one of the required frames must throw, since a check on a missing frame could
    // not judge anything.
    for (const auto& kind : compactLibraryKinds) {
        auto frames = good;
        frames.erase(kind);
        EXPECT_THROW(checkCompactLibrary(frames), BenchmarkError) << kind;
    }
}

TEST(ResizeBenchmarkLayout, ReportsPathsInteractionsScrollingAndRouting)
{
    // The samples are out of order on purpose, since percentiles need sorting. With four samples
    // p50 is the upper of the middle two, here 3.
    ResizePathMeasurement full{{4, 1, 3, 2}, std::nullopt, std::nullopt};
    EXPECT_EQ(pathStatisticsLines("full reflow", full),
              std::vector<std::string>{"  full reflow   mean    2.50 ms · p50    3.00 · p95    4.00 · max    4.00 · "
                                       "total    10.00 ms"});
    // No samples give zeros instead of a division by zero. The second line appears because one of
    // the two optional times is set; the other prints as n/a.
    ResizePathMeasurement live{{}, 1.5, std::nullopt};
    EXPECT_EQ(pathStatisticsLines("live content", live),
              (std::vector<std::string>{"  live content  mean    0.00 ms · p50    0.00 · p95    0.00 · max    0.00 · "
                                        "total     0.00 ms",
                                        "               live-resize begin 1.50 ms · final layout n/a"}));
    // An empty path has a mean of 0, and the ratio is reported as 0.00 rather than infinity. With
    // samples it compares means, not totals: 2.5 / 1.25 is 2.
    EXPECT_EQ(speedUpLine(full, live), "  frame speed-up: 0.00x");
    live.samples = {1, 1.5};
    EXPECT_EQ(speedUpLine(full, live), "  frame speed-up: 2.00x");

    ExpertInteractionSamples samples;
    samples.simpleToExpert = {2, 4};
    const auto lines = expertInteractionLines(samples);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "  Simple → Expert   mean    3.00 ms · p50    4.00 · p95    4.00 · max    4.00");
    EXPECT_EQ(lines[3], "  Expert page switch mean    0.00 ms · p50    0.00 · p95    0.00 · max    0.00");
    EXPECT_EQ(lines[8], "    CA commit       n/a");

    struct Scroll {
        ReadTimeScrollResult r;
        bool passes;
    };
    // A read update may shift the position by one point but not reset it. Scrolling while reading
    // must then move more than 20 pt, counted from the position after the update: 300 to 320
    // fails, 299 to 320 passes.
    for (const auto& [r, passes] : {Scroll{{300, 301, 700}, true}, Scroll{{300, 0, 700}, false},
                                    Scroll{{300, 300, 320}, false}, Scroll{{300, 299, 320}, true}})
        EXPECT_EQ(passed(r), passes) << r.yAfterReadUpdate << " " << r.yWhileReading;
    EXPECT_EQ(passLine(ReadTimeScrollResult{300, 300.5, 700}),
              "[Read-time scrolling] passed · y 300.0 → 300.5 after read update → 700.0 while reading");
    EXPECT_EQ(failureMessage(ReadTimeScrollResult{300, 0, 0}),
              "read-time scroll state failed (before 300.0, after update 0.0, after scroll 0.0)");

    ScaledInteractionRoutingResult routing{1, true, true, true, true, true, true, true, true, true};
    EXPECT_TRUE(passed(routing));
    EXPECT_EQ(passLine(routing), "[Scaled parameter interaction routing] passed · scale 1.000 · "
                                 "ADJUST/keyboard/raw/unit/expert-unit/Soft Row/visual-scale/scroll "
                                 "yes/yes/yes/yes/yes/yes/yes/yes");
    // One false flag out of nine is enough to fail. This one is named only in the failure text;
    // the pass line does not list it.
    routing.responders = false;
    EXPECT_FALSE(passed(routing));
    EXPECT_EQ(failureMessage(routing, 61, 20, "Slider", "nil"),
              "scaled visible parameter target missed or rerouted AppKit events (ADJUST=true, keyboard=true, raw=true, "
              "unit=true, expertUnit=true, Soft Row=true, responders=false, renderedScale=true, scroll=true, "
              "values=61.0/20.0, hits=Slider/nil)");
}

} // namespace
} // namespace ostrel
