/*
 * Judges the laid-out geometry of the editor's views and turns it, with the benchmark's timings,
 * into report text. A caller's measure function supplies sizes and frames keyed by component name;
 * surveySimpleLayout drives it, the height helpers split the result into rows, and surveyLines
 * prints what came back. The other checks take finished results: some return a fault text or none,
 * one throws, and the passed functions return a bool. The passLine functions print the word
 * "passed" without testing anything, so the matching check has to come first.
 */
#include "editor/benchmarks/ResizeBenchmarkLayout.h"

#include "editor/benchmarks/ResizeBenchmarkReport.h"
#include "editor/presentation/CantorelPresentationModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ostrel::ResizeBenchmark {

namespace {

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

const char* trueFalse(bool value)
{
    return value ? "true" : "false";
}

// A number as the system writes a Double by default: always with a fractional part (901.0, 900.5).
std::string decimal(double value)
{
    // Whole numbers below 1e15 get one forced decimal, so 980 prints as 980.0. Anything larger,
    // fractional, infinite or NaN falls through to fmt's default form below.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

std::string sizeText(CantorelSize size)
{
    return fmt::format("{:.1f}×{:.1f} pt", size.width, size.height);
}

// A size or rectangle in its plain description, as failure messages show them.
std::string described(CantorelSize size)
{
    return "(" + decimal(size.width) + ", " + decimal(size.height) + ")";
}

// Left-aligned in `width` characters, counting characters rather than bytes.
std::string padded(const std::string& text, size_t width)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
    // points. "Simple → Expert" is 17 bytes but 15 characters, as the arrow takes three bytes; at
    // width 17 it still gets its two spaces. Text that is already wide enough is returned whole,
    // never cut.
    const auto characters = size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return characters >= width ? text : text + std::string(width - characters, ' ');
}

// A view that reported no frame counts as 0 high, which lets the breakdowns subtract rows without
// asking whether they exist.
double heightOf(const LayoutFrames& frames, const std::string& kind)
{
    const auto it = frames.find(kind);
    return it == frames.end() ? 0 : it->second.size.height;
}

// The pointer leads into the caller's map and is good only while that map keeps the entry; null
// means the view reported nothing.
const ReportedLayoutFrame* find(const LayoutFrames& frames, const std::string& kind)
{
    const auto it = frames.find(kind);
    return it == frames.end() ? nullptr : &it->second;
}

// Strict comparisons let rectangles that merely share an edge count as apart. The size tests are
// needed because a zero-width rectangle at x 5 would otherwise pass the x comparisons against one
// spanning 0 to 10.
bool intersects(const CantorelRect& a, const CantorelRect& b)
{
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.right() && b.x < a.right() &&
           a.y < b.bottom() && b.y < a.bottom();
}

struct Statistics {
    double mean = 0, p50 = 0, p95 = 0, max = 0, total = 0;
};

Statistics statisticsOf(const std::vector<double>& samples)
{
    Statistics s;
    // Stops before the division by the sample count and before max_element, whose result on an
    // empty list must not be dereferenced. The summary is then all zeros.
    if (samples.empty())
        return s;
    s.total = std::accumulate(samples.begin(), samples.end(), 0.0);
    s.mean = s.total / double(samples.size());
    // percentile sorts a copy of its own, so the samples keep their visiting order.
    s.p50 = percentile(samples, 0.5);
    s.p95 = percentile(samples, 0.95);
    s.max = *std::max_element(samples.begin(), samples.end());
    return s;
}

double meanOf(const std::vector<double>& samples)
{
    return statisticsOf(samples).mean;
}

} // namespace

std::set<std::string> requiredSimpleLayoutKinds(CantorelSize window)
{
    std::set<std::string> kinds{"content",
                                "viewport",
                                "detail.root",
                                "chrome.connection",
                                "chrome.divider",
                                "chrome.preset",
                                "chrome.actions",
                                "chrome.creative-random",
                                "simple.adjust",
                                "simple.soft-row-title",
                                "simple.soft-row-grid",
                                "simple.quick-snapshots"};
    // The five names erased are the chrome entries of the list above, so a chrome name added there
    // needs adding here as well. The other seven are required at every window size.
    if (CantorelPresentationModel::axisPositionFor(window) < 0.2)
        for (const auto* chrome :
             {"chrome.connection", "chrome.divider", "chrome.preset", "chrome.actions", "chrome.creative-random"})
            kinds.erase(chrome);
    return kinds;
}

// The order matters: surveySimpleLayout decides from the first size whether to search at all, and
// its 1920×1080 is also the upper end of that search. surveyLines compares the first entry with
// the second as wide against narrow.
const std::vector<CantorelSize>& simpleLayoutSizes()
{
    static const std::vector<CantorelSize> sizes{{1920, 1080}, {980, 680}};
    return sizes;
}

LayoutFrames softRowCardFrames(const LayoutFrames& frames)
{
    LayoutFrames cards;
    for (const auto& [kind, frame] : frames)
        if (kind.starts_with(softRowCardPrefix))
            cards.emplace(kind, frame);
    return cards;
}

// Centres are compared rather than left edges, so cards of unequal width that share an axis still
// count once. Cards centred at 150, 440 and 730 give 3, however many stand in each column; no
// cards give 0.
int columnCount(const LayoutFrames& cards)
{
    std::vector<double> centres;
    for (const auto& [kind, frame] : cards)
        centres.push_back(frame.frame.x + frame.frame.width / 2);
    return distinctValueCount(centres, 1.0);
}

// Both directions count, so a window too narrow for its content fails at any height. Content
// smaller than the viewport clamps to an overflow of 0 and fits.
bool fits(const SimpleLayoutMeasurement& m)
{
    return std::max(0.0, m.contentSize.width - m.viewportSize.width) <= 0.5 &&
           std::max(0.0, m.contentSize.height - m.viewportSize.height) <= 0.5;
}

// Takes the larger of the gaps at top and bottom, so the result is the same whether y grows
// downwards or upwards. With the detail area from 0 to 900 and the viewport from 180 to 900, the
// gaps are 180 and 0 and the answer is 180. If either frame is missing, it is 0.
double chromeAboveScrollView(const SimpleLayoutMeasurement& m)
{
    const auto* viewport = find(m.components, "viewport");
    const auto* detail = find(m.components, "detail.root");
    if (!viewport || !detail)
        return 0;
    return std::max(std::abs(viewport->frame.y - detail->frame.y),
                    std::abs(detail->frame.bottom() - viewport->frame.bottom()));
}

// What is left of the chrome once the named rows are taken off: 180 less rows of 40, 1, 90 and 30
// leaves 19. The clamp hides a negative remainder, which arises for example when rows are reported
// but the viewport is not.
double unattributedChromeHeight(const SimpleLayoutMeasurement& m)
{
    double rest = chromeAboveScrollView(m);
    for (const auto* kind : {"chrome.connection", "chrome.divider", "chrome.preset", "chrome.actions"})
        rest -= heightOf(m.components, kind);
    return std::max(0.0, rest);
}

// Measures the span that covers title and source together, so shared height is not counted twice:
// a title from 100 to 120 and a source from 104 to 124 give 24, not 40.
double softRowHeaderHeight(const SimpleLayoutMeasurement& m)
{
    const auto* title = find(m.components, "simple.soft-row-title");
    const auto* source = find(m.components, "simple.soft-row-source");
    if (!title && !source)
        return 0;
    // Exactly one of the two is present here, and its own height is the header's.
    if (!title || !source)
        return (title ? title : source)->frame.height;
    return std::max(title->frame.bottom(), source->frame.bottom()) - std::min(title->frame.y, source->frame.y);
}

GridRows softRowGridRows(const SimpleLayoutMeasurement& m)
{
    const auto cards = softRowCardFrames(m.components);
    // The centres are used only when all ten cards are reported. A partial set could miss whole
    // rows, so it goes to the width estimate instead.
    if (cards.size() == 10) {
        std::vector<double> centres;
        for (const auto& [kind, frame] : cards)
            centres.push_back(frame.frame.y + frame.frame.height / 2);
        return {distinctValueCount(centres, 1.0), true};
    }
    const auto* grid = find(m.components, "simple.soft-row-grid");
    // A grid 830 wide gives 840 / 280 = 3 columns and so 4 rows. Without a grid the span is 10,
    // the lower bound of one column applies, and the estimate is 10 rows.
    const double span = grid ? grid->size.width + 10 : 10;
    const int columns = std::max(1, int(std::floor(span / 280)));
    // The 10.0 keeps the division fractional; in whole numbers 10 / 3 would lose the part-filled
    // last row.
    return {int(std::ceil(10.0 / columns)), false};
}

// The counterpart of unattributedChromeHeight for the scrolled content. The header goes in as one
// joint span, so a title and source that overlap are not subtracted twice.
double unattributedContentHeight(const SimpleLayoutMeasurement& m)
{
    const double rest = m.contentSize.height - heightOf(m.components, "simple.adjust") - softRowHeaderHeight(m) -
                        heightOf(m.components, "simple.soft-row-grid") -
                        heightOf(m.components, "simple.quick-snapshots");
    return std::max(0.0, rest);
}

std::string windowLine(const SimpleLayoutMeasurement& m)
{
    return fmt::format("  window {:.0f}×{:.0f} · required {:.1f}×{:.1f} pt · viewport {:.1f}×{:.1f} pt · overflow H "
                       "{:.1f} / V {:.1f} pt",
                       m.windowSize.width, m.windowSize.height, m.contentSize.width, m.contentSize.height,
                       m.viewportSize.width, m.viewportSize.height,
                       std::max(0.0, m.contentSize.width - m.viewportSize.width),
                       std::max(0.0, m.contentSize.height - m.viewportSize.height));
}

std::vector<std::string> heightBreakdown(const SimpleLayoutMeasurement& m)
{
    const auto line = [](const char* label, double value) { return fmt::format("{}{:7.1f} pt", label, value); };
    const auto& c = m.components;
    const auto rows = softRowGridRows(m);
    // The deeper-indented lines split up the chrome figure. The lines from ADJUST to content
    // spacing add up to the total content height, unless the spacing was clamped at 0; the chrome
    // is not part of that sum.
    return {
        fmt::format("[Simple height breakdown · {:.0f}×{:.0f}]", m.windowSize.width, m.windowSize.height),
        line("  chrome above ScrollView        ", chromeAboveScrollView(m)),
        line("    connection/status strip     ", heightOf(c, "chrome.connection")),
        line("    separator                   ", heightOf(c, "chrome.divider")),
        line("    preset/illustration strip   ", heightOf(c, "chrome.preset")),
        line("    0x17/status/actions strip   ", heightOf(c, "chrome.actions")),
        line("    chrome spacing/padding      ", unattributedChromeHeight(m)),
        line("  ADJUST block                   ", heightOf(c, "simple.adjust")),
        line("  PCM Soft Row header            ", softRowHeaderHeight(m)),
        fmt::format("  Soft Row grid                  {:7.1f} pt · {} rows ({})", heightOf(c, "simple.soft-row-grid"),
                    rows.rows, rows.fromCardFrames ? "card frames" : "width fallback"),
        line("  Quick Snapshots                ", heightOf(c, "simple.quick-snapshots")),
        line("  content spacing/dividers       ", unattributedContentHeight(m)),
        line("  total Simple content           ", m.contentSize.height),
        line("  ScrollView viewport            ", m.viewportSize.height),
        line("  vertical overflow              ", std::max(0.0, m.contentSize.height - m.viewportSize.height)),
    };
}

// Calls measure once per survey size, then up to nine times while bisecting and up to twice more
// for the result, so measure must cope with being asked for the same size again.
SimpleLayoutSurvey surveySimpleLayout(const std::function<SimpleLayoutMeasurement(CantorelSize)>& measure)
{
    SimpleLayoutSurvey survey;
    for (const auto& size : simpleLayoutSizes())
        survey.measurements.push_back(measure(size));
    if (survey.measurements.empty() || !fits(survey.measurements.front()))
        return survey;
    // The search keeps high at a height that fits, which the first survey size has just shown for
    // 1080, and moves low just past a height that failed. It finds the lowest fit only if every
    // height above a fitting one fits too. The first step tries 880 and leaves either 680 to 880
    // or 881 to 1080.
    int low = 680, high = 1080;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fits(measure({1920, double(middle)})))
            high = middle;
        else
            low = middle + 1;
    }
    // Measured again because the last height tried in the loop may have been one that failed.
    survey.minimumFit = measure({1920, double(low)});
    // At 680 nothing lower was tried, so there is no boundary to show. Otherwise low - 1 has
    // already failed in the loop and is measured again for its figures.
    if (low > 680)
        survey.boundary = measure({1920, double(low - 1)});
    return survey;
}

std::vector<std::string> surveyLines(const SimpleLayoutSurvey& survey)
{
    std::vector<std::string> lines{"", "[Simple layout · P5-1]"};
    const auto& all = survey.measurements;
    for (const auto& m : all)
        lines.push_back(windowLine(m));
    if (!all.empty()) {
        lines.emplace_back();
        // The breakdown is a temporary that lives until the loop ends, so its strings can be moved
        // out instead of copied.
        for (auto& line : heightBreakdown(all.front()))
            lines.push_back(std::move(line));
    }
    // Yes means the narrower window made the content more than half a point taller: 900 against
    // 1100 is yes, 900 against 900.3 is no.
    if (all.size() == 2)
        lines.push_back(std::string("  narrower-window reflow: ") +
                        yesNo(all[0].contentSize.height + 0.5 < all[1].contentSize.height));
    // With measurements present, surveySimpleLayout leaves minimumFit empty only when the first
    // size did not fit. The shortage is vertical, so it reads 0.0 when width alone was the cause.
    if (!survey.minimumFit && !all.empty())
        lines.push_back(fmt::format("[Simple minimum height · width 1920] not found at or below 1080 pt; shortage "
                                    "{:.1f} pt",
                                    std::max(0.0, all[0].contentSize.height - all[0].viewportSize.height)));
    if (const auto& fit = survey.minimumFit) {
        lines.emplace_back();
        // The margin can fall to -0.5, because fits accepts half a point of overflow.
        lines.push_back(fmt::format("[Simple minimum height · width 1920] {:.0f} pt fits (margin {:.1f} pt)",
                                    fit->windowSize.height, fit->viewportSize.height - fit->contentSize.height));
        if (const auto& b = survey.boundary)
            lines.push_back(fmt::format("  boundary check {:.0f} pt: overflow {:.1f} pt", b->windowSize.height,
                                        std::max(0.0, b->contentSize.height - b->viewportSize.height)));
    }
    return lines;
}

// A size or option that is zero prints as zero; n/a is kept for those that are none.
std::vector<std::string> sizingDiagnosticsLines(const LiveSetFrameLayoutResult& r)
{
    const auto size = [](const std::optional<CantorelSize>& s) { return s ? sizeText(*s) : std::string("n/a"); };
    const auto number = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string("n/a"); };
    return {
        "",
        "[Actual NSWindow sizing diagnostics · before setFrame]",
        "  window.minSize                 " + sizeText(r.windowMinSize),
        "  window.contentMinSize          " + sizeText(r.windowContentMinSize),
        "  contentView.fittingSize        " + size(r.contentViewFittingSize),
        "  outer NSHostingView.fitting    " + size(r.outerFittingSize),
        "  outer NSHostingView.intrinsic  " + size(r.outerIntrinsicSize),
        "  outer sizingOptions.rawValue   " + number(r.outerSizingOptions),
        "  inner NSHostingView.fitting    " + size(r.innerFittingSize),
        "  inner NSHostingView.intrinsic  " + size(r.innerIntrinsicSize),
        "  inner sizingOptions.rawValue   " + number(r.innerSizingOptions),
        "  widest fitting subtree         " + r.widestFittingSubtree,
    };
}

std::string initialWindowLine(CantorelSize window, double gridWidth, int columns)
{
    return fmt::format("  initial actual window/frame     {} · grid {:.1f} pt · {} columns", sizeText(window),
                       gridWidth, columns);
}

// The first fault decides. Going from 5 columns to 3 gives none, and 5 to 4 reports the final
// count. 3 to 3 is a fault too, because a grid that began at 3 does not show that it reflowed.
std::optional<std::string> columnFault(const LiveSetFrameLayoutResult& r, double gridWidth, CantorelSize window,
                                       CantorelSize outerHost, CantorelSize retainedHost, CantorelSize innerHost)
{
    if (r.finalColumns != 3)
        return fmt::format(
            "the Soft Row grid reported {} columns at an actual 980×680 window; expected 3 (grid width {}, "
            "retained host {}, inner host {})",
            r.finalColumns, decimal(gridWidth), described(retainedHost), described(innerHost));
    if (r.initialColumns == 3)
        return fmt::format(
            "the Soft Row grid stayed at 3 columns after the window width changed (window {}, outer host "
            "{}, retained host {}, grid width {})",
            described(window), described(outerHost), described(retainedHost), decimal(gridWidth));
    return std::nullopt;
}

std::optional<std::string> viewportFault(const LayoutFrames& frames, double contentScale, double hostWidth)
{
    const auto* viewport = find(frames, "viewport");
    // Negating the whole condition makes a NaN size fail as well, since every ordered comparison
    // with NaN is false.
    if (!viewport || !(viewport->size.width > 700 && viewport->size.height > 300))
        return "Compact did not retain a usable live Simple viewport after resize";
    // The viewport is in unscaled points and the host in scaled ones, so they can be compared only
    // after multiplying. At scale 0.8 a viewport 1225 wide takes 980 and passes in a host of 980;
    // one 1230 wide takes 984, beyond the one point of slack.
    const double physical = viewport->size.width * contentScale;
    if (physical > hostWidth + 1)
        return fmt::format("Compact viewport is horizontally clipped: {:.1f} logical × {:.3f} scale = {:.1f} physical "
                           "pt inside {:.1f} pt",
                           viewport->size.width, contentScale, physical, hostWidth);
    return std::nullopt;
}

std::string passLine(const LiveSetFrameLayoutResult& r)
{
    return fmt::format("[Live setFrame layout] passed · requested {:.0f}×{:.0f} · actual {:.0f}×{:.0f} · attached "
                       "throughout {} · visible {} · frame=bounds {} · layout {:.2f} ms · grid columns {}→{} "
                       "(expected {})",
                       r.requestedSize.width, r.requestedSize.height, r.actualSize.width, r.actualSize.height,
                       trueFalse(r.attachedThroughout), trueFalse(r.visible), trueFalse(r.frameEqualsBounds),
                       r.layoutMilliseconds, r.initialColumns, r.finalColumns, r.expectedColumns);
}

CompactLibraryGeometry checkCompactLibrary(const LayoutFrames& frames)
{
    const auto fault = [](const std::string& message) { return BenchmarkError::programmaticResizeRecovery(message); };
    // All names are checked before any frame is read, since at() below would otherwise throw
    // std::out_of_range in place of a BenchmarkError. A further frame read there needs its name in
    // compactLibraryKinds.
    for (const auto& kind : compactLibraryKinds)
        if (!find(frames, kind))
            throw fault("Compact Library did not publish navigation/action geometry");
    const CompactLibraryGeometry g{frames.at("compact.navigation").frame, frames.at("compact.section-control").frame,
                                   frames.at("library.primary-actions").frame, frames.at("detail.root").frame};
    if (intersects(g.navigation, g.firstActions))
        throw fault("Compact navigation overlays Library's first action row");
    // One point of slack on either side. Only the horizontal extent is tested, so the row's
    // vertical position in the detail area does not matter here.
    if (g.firstActions.x < g.detail.x - 1 || g.firstActions.right() > g.detail.right() + 1)
        throw fault("Compact Library's first action row is horizontally clipped");
    if (g.sectionControl.width > 90)
        throw fault("Compact's Edit/Library section control expanded to " + decimal(g.sectionControl.width) + " pt");
    return g;
}

// The wording about overlap and width is fixed text, so it holds only for geometry that
// checkCompactLibrary returned.
std::string passLine(const CompactLibraryGeometry& g)
{
    return fmt::format("[Compact Library] passed · section control {:.1f} pt wide · navigation {:.1f} pt high · first "
                       "actions {:.1f} pt high · no overlap and actions inside {:.1f} pt detail width",
                       g.sectionControl.width, g.navigation.height, g.firstActions.height, g.detail.width);
}

// The flags start out false, so a check that never ran fails the whole result just as a failed one
// does.
bool passed(const ScaledInteractionRoutingResult& r)
{
    return r.adjust && r.keyboard && r.raw && r.unit && r.expertUnit && r.softRow && r.responders && r.renderedScale &&
           r.scroll;
}

// The yes/no values match the slash-separated labels by position alone, with visual-scale standing
// for renderedScale, so both must be reordered together.
std::string passLine(const ScaledInteractionRoutingResult& r)
{
    return fmt::format("[Scaled parameter interaction routing] passed · scale {:.3f} · "
                       "ADJUST/keyboard/raw/unit/expert-unit/Soft Row/visual-scale/scroll {}/{}/{}/{}/{}/{}/{}/{}",
                       r.scale, yesNo(r.adjust), yesNo(r.keyboard), yesNo(r.raw), yesNo(r.unit), yesNo(r.expertUnit),
                       yesNo(r.softRow), yesNo(r.renderedScale), yesNo(r.scroll));
}

std::string failureMessage(const ScaledInteractionRoutingResult& r, double adjustValue, double softRowValue,
                           const std::string& adjustHit, const std::string& softRowHit)
{
    return fmt::format(
        "scaled visible parameter target missed or rerouted AppKit events (ADJUST={}, keyboard={}, raw={}, "
        "unit={}, expertUnit={}, Soft Row={}, responders={}, renderedScale={}, scroll={}, values={}/{}, "
        "hits={}/{})",
        trueFalse(r.adjust), trueFalse(r.keyboard), trueFalse(r.raw), trueFalse(r.unit), trueFalse(r.expertUnit),
        trueFalse(r.softRow), trueFalse(r.responders), trueFalse(r.renderedScale), trueFalse(r.scroll),
        decimal(adjustValue), decimal(softRowValue), adjustHit, softRowHit);
}

// The position must hold within a point across the read update and then move by more than 20, in
// either direction. 300 → 300.5 → 340 passes with 0.5 and 39.5; 300 → 0 → 40 fails because the
// update itself moved the view.
bool passed(const ReadTimeScrollResult& r)
{
    return std::abs(r.yAfterReadUpdate - r.yBefore) <= 1.0 && std::abs(r.yWhileReading - r.yAfterReadUpdate) > 20.0;
}

std::string passLine(const ReadTimeScrollResult& r)
{
    return fmt::format("[Read-time scrolling] passed · y {:.1f} → {:.1f} after read update → {:.1f} while reading",
                       r.yBefore, r.yAfterReadUpdate, r.yWhileReading);
}

std::string failureMessage(const ReadTimeScrollResult& r)
{
    return fmt::format("read-time scroll state failed (before {:.1f}, after update {:.1f}, after scroll {:.1f})",
                       r.yBefore, r.yAfterReadUpdate, r.yWhileReading);
}

std::vector<std::string> pathStatisticsLines(const std::string& label, const ResizePathMeasurement& m)
{
    const auto s = statisticsOf(m.samples);
    std::vector<std::string> lines{fmt::format("  {} mean {:7.2f} ms · p50 {:7.2f} · p95 {:7.2f} · max {:7.2f} · total "
                                               "{:8.2f} ms",
                                               padded(label, 13), s.mean, s.p50, s.p95, s.max, s.total)};
    // The second line appears as soon as one of the two times exists; the other then reads n/a.
    if (m.liveResizeBegin || m.finalLayout) {
        const auto time = [](const std::optional<double>& t) { return t ? fmt::format("{:.2f} ms", *t) : "n/a"; };
        lines.push_back("               live-resize begin " + time(m.liveResizeBegin) + " · final layout " +
                        time(m.finalLayout));
    }
    return lines;
}

// Divides the mean full-reflow time by the mean live-content time, so 12 ms against 3 ms prints
// 4.00x. A mean of 0, as an empty list gives, prints 0.00x instead of being divided by.
std::string speedUpLine(const ResizePathMeasurement& fullReflow, const ResizePathMeasurement& liveContent)
{
    const double full = meanOf(fullReflow.samples), live = meanOf(liveContent.samples);
    return fmt::format("  frame speed-up: {:.2f}x", full > 0 && live > 0 ? full / live : 0.0);
}

// None and an empty list differ here: none prints n/a, while an empty list prints a row of zeros.
std::string interactionStatisticsLine(const std::string& label, const std::optional<std::vector<double>>& samples)
{
    if (!samples)
        return "  " + padded(label, 17) + " n/a";
    const auto s = statisticsOf(*samples);
    return fmt::format("  {} mean {:7.2f} ms · p50 {:7.2f} · p95 {:7.2f} · max {:7.2f}", padded(label, 17), s.mean,
                       s.p50, s.p95, s.max);
}

// The plain vectors turn into optionals that hold a value, so of these rows only caCommit can
// print n/a.
std::vector<std::string> expertInteractionLines(const ExpertInteractionSamples& s)
{
    return {"",
            "[Expert interactions]",
            interactionStatisticsLine("Simple → Expert", s.simpleToExpert),
            interactionStatisticsLine("Expert page switch", s.pageSwitch),
            interactionStatisticsLine("one parameter", s.oneParameter),
            interactionStatisticsLine("  state delivery", s.stateDelivery),
            interactionStatisticsLine("  layout", s.layout),
            interactionStatisticsLine("  display", s.display),
            interactionStatisticsLine("  CA commit", s.caCommit)};
}

} // namespace ostrel::ResizeBenchmark
