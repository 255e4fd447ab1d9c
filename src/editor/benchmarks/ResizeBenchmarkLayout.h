#pragma once

#include "editor/presentation/CantorelPresentationWindow.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the resize benchmark reads of the editor's laid-out views, judges and reports. The views'
// geometry comes in as frames by component identifier; nothing here knows the toolkit.
namespace ostrel::ResizeBenchmark {

// One view's geometry as laid out: its size and its frame in the window.
struct ReportedLayoutFrame {
    CantorelSize size;
    CantorelRect frame;
    friend bool operator==(const ReportedLayoutFrame&, const ReportedLayoutFrame&) = default;
};
using LayoutFrames = std::map<std::string, ReportedLayoutFrame>;

struct SimpleLayoutMeasurement {
    CantorelSize windowSize, contentSize, viewportSize;
    LayoutFrames components;
};

inline constexpr const char* softRowCardPrefix = "simple.soft-row-card.";

// What the report shows as "n/a", said once under its header.
inline constexpr const char* untranslatedLine =
    "n/a: the toolkit has no fitting or intrinsic size of a view, no sizing options, no layer-commit counter and no "
    "transaction flush apart from drawing";

// The identifiers the Go page reports at a window size: a compact window shows no chrome rows. The
// Soft Row source line is not waited for: a sound with no device map record and a factory base
// (the sample sound) has no source to name.
std::set<std::string> requiredSimpleLayoutKinds(CantorelSize window);
const std::vector<CantorelSize>& simpleLayoutSizes();
LayoutFrames softRowCardFrames(const LayoutFrames& frames);
// Cards whose horizontal centres lie within a point of each other stand in one column.
int columnCount(const LayoutFrames& cards);

// The content is at most half a point larger than the viewport either way.
bool fits(const SimpleLayoutMeasurement& m);
double chromeAboveScrollView(const SimpleLayoutMeasurement& m);
double unattributedChromeHeight(const SimpleLayoutMeasurement& m);
double softRowHeaderHeight(const SimpleLayoutMeasurement& m);
struct GridRows {
    int rows = 0;
    bool fromCardFrames = false; // else estimated from the grid's width
};
GridRows softRowGridRows(const SimpleLayoutMeasurement& m);
double unattributedContentHeight(const SimpleLayoutMeasurement& m);

std::string windowLine(const SimpleLayoutMeasurement& m);
std::vector<std::string> heightBreakdown(const SimpleLayoutMeasurement& m);

struct SimpleLayoutSurvey {
    std::vector<SimpleLayoutMeasurement> measurements;
    std::optional<SimpleLayoutMeasurement> minimumFit; // the lowest window at width 1920 that fits
    std::optional<SimpleLayoutMeasurement> boundary;   // one point lower
};
// Measures at each survey size; when the first fits, bisects over whole points between 680 and
// 1080 for the lowest fitting window at width 1920.
SimpleLayoutSurvey surveySimpleLayout(const std::function<SimpleLayoutMeasurement(CantorelSize)>& measure);
// The report's Simple layout block, from its blank line to the minimum-height lines.
std::vector<std::string> surveyLines(const SimpleLayoutSurvey& survey);

// The programmatic shrink of the Go page from 1600×900 to the minimum window. A size the toolkit
// cannot tell (it has no fitting or intrinsic size of a view) is none and reads "n/a".
struct LiveSetFrameLayoutResult {
    bool attachedThroughout = true;
    bool visible = true;
    bool frameEqualsBounds = true;
    double layoutMilliseconds = 0;
    int initialColumns = 0;
    int finalColumns = 0;
    int expectedColumns = 3;
    CantorelSize requestedSize{980, 680};
    CantorelSize actualSize;
    CantorelSize windowMinSize;
    CantorelSize windowContentMinSize;
    std::optional<CantorelSize> contentViewFittingSize, outerFittingSize, outerIntrinsicSize;
    std::optional<int> outerSizingOptions;
    std::optional<CantorelSize> innerFittingSize, innerIntrinsicSize;
    std::optional<int> innerSizingOptions;
    std::string widestFittingSubtree = "n/a";
};
std::vector<std::string> sizingDiagnosticsLines(const LiveSetFrameLayoutResult& r);
std::string initialWindowLine(CantorelSize window, double gridWidth, int columns);
// The grid after the shrink: three columns, and not three already before it.
std::optional<std::string> columnFault(const LiveSetFrameLayoutResult& r, double gridWidth, CantorelSize window,
                                       CantorelSize outerHost, CantorelSize retainedHost, CantorelSize innerHost);
std::optional<std::string> viewportFault(const LayoutFrames& frames, double contentScale, double hostWidth);
std::string passLine(const LiveSetFrameLayoutResult& r);

struct CompactLibraryGeometry {
    CantorelRect navigation, sectionControl, firstActions, detail;
};
inline const std::vector<std::string> compactLibraryKinds{"compact.navigation", "compact.section-control",
                                                          "library.primary-actions", "detail.root"};
// The geometry, or the first fault found; throws BenchmarkError.
CompactLibraryGeometry checkCompactLibrary(const LayoutFrames& frames);
std::string passLine(const CompactLibraryGeometry& g);

struct ScaledInteractionRoutingResult {
    double scale = 1;
    bool adjust = false, keyboard = false, raw = false, unit = false, expertUnit = false, softRow = false,
         responders = false, renderedScale = false, scroll = false;
};
bool passed(const ScaledInteractionRoutingResult& r);
std::string passLine(const ScaledInteractionRoutingResult& r);
std::string failureMessage(const ScaledInteractionRoutingResult& r, double adjustValue, double softRowValue,
                           const std::string& adjustHit, const std::string& softRowHit);

struct ReadTimeScrollResult {
    double yBefore = 0, yAfterReadUpdate = 0, yWhileReading = 0;
};
bool passed(const ReadTimeScrollResult& r);
std::string passLine(const ReadTimeScrollResult& r);
std::string failureMessage(const ReadTimeScrollResult& r);

struct ResizePathMeasurement {
    std::vector<double> samples; // milliseconds per frame, in visiting order
    std::optional<double> liveResizeBegin, finalLayout;
};
std::vector<std::string> pathStatisticsLines(const std::string& label, const ResizePathMeasurement& m);
std::string speedUpLine(const ResizePathMeasurement& fullReflow, const ResizePathMeasurement& liveContent);

// One list per step; a step the toolkit has no counterpart of is none and reads "n/a".
struct ExpertInteractionSamples {
    std::vector<double> simpleToExpert, pageSwitch, oneParameter, stateDelivery, layout, display;
    std::optional<std::vector<double>> caCommit;
};
std::string interactionStatisticsLine(const std::string& label, const std::optional<std::vector<double>>& samples);
std::vector<std::string> expertInteractionLines(const ExpertInteractionSamples& s);

} // namespace ostrel::ResizeBenchmark
