/*
 * Runs the editor's resize scenarios in sequence and prints a line or block for each one that
 * succeeds. A scenario sets the stored view settings, obtains a session, hosts the editor in a
 * window, changes size, scroll or log, then turns the message loop and renders before it reads a
 * result. Those turns matter because frame changes are deferred: a size read straight after a
 * request can still be the old one. A failed check throws, which ends the report at the last line
 * printed. The stored defaults are shared state, so the guards that save them must outlive the
 * hosts and sessions using them.
 */
#include "app/developer/ResizeBenchmarkRunner.h"

#include "app/developer/BenchmarkDefaults.h"
#include "app/developer/BenchmarkEditorHost.h"
#include "app/developer/ResizeBenchmarkScenarios.h"
#include "editor/benchmarks/ResizeBenchmarkReport.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "editor/presentation/CantorelZoomTier.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "midi/FakePCM91Transport.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>

namespace ostrel::ResizeBenchmarkRunner {

using namespace ResizeBenchmark;

// Keeps fractions of a millisecond. The clock is steady, so a change of the system time during a
// measurement cannot distort it.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pumpRunLoop()
{
    // Where this is called between a start time and its reading, these turns count as part of the
    // measured time.
    for (int i = 0; i < 4; ++i)
        runMessageLoop(0.001);
}

void settle(BenchmarkEditorHost& host, double seconds)
{
    runMessageLoop(seconds);
    host.render();
}

namespace {

std::string tierName(CantorelZoomTier tier)
{
    // Any tier other than full and reduced reads as "compact".
    return tier == CantorelZoomTier::full ? "full" : tier == CantorelZoomTier::reduced ? "reduced" : "compact";
}

// Every scroll view of the tree, the root first, then each child's tree in order.
void scrollViews(juce::Component& root, std::vector<juce::Viewport*>& found)
{
    if (auto* viewport = dynamic_cast<juce::Viewport*>(&root))
        found.push_back(viewport);
    for (auto* child : root.getChildren())
        scrollViews(*child, found);
}

// Negative when the document is shorter than the view, for example 600 in a view of 800 gives
// -200, and 0 when there is no document. Callers that need a scroll distance must clamp it.
double overflowOf(juce::Viewport& viewport)
{
    auto* document = viewport.getViewedComponent();
    return document ? document->getHeight() - viewport.getViewHeight() : 0;
}

// Scrolls to `fraction` of the overflow; whether the document moved by more than 20 pt.
bool scrollTo(BenchmarkEditorHost& host, juce::Viewport& viewport, double fraction)
{
    const int before = viewport.getViewPositionY();
    // With a document of 2000 pt in a view of 800 pt the overflow is 1200, so a fraction of 0.72
    // scrolls to 864. The clamp keeps a document that fits at position 0.
    viewport.setViewPosition(0, int(std::lround(std::max(0.0, overflowOf(viewport)) * fraction)));
    pumpRunLoop();
    host.render();
    // Compares with the position before the call, not with the top: going from 720 to 280 counts
    // as a move of 440. Exactly 20 does not count, and neither does a request for the position
    // already held.
    return std::abs(viewport.getViewPositionY() - before) > 20;
}

// The usable area of the display the window is on, else of the primary display. Without any
// display the result is empty, and callers hand that on to expectedFullSize.
std::optional<CantorelSize> visibleArea(juce::Component& window)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect(window.getScreenBounds());
    if (!display)
        display = displays.getPrimaryDisplay();
    if (!display)
        return std::nullopt;
    return CantorelSize{double(display->userArea.getWidth()), double(display->userArea.getHeight())};
}

void collectFrames(juce::Component& window, juce::Component& view, LayoutFrames& frames)
{
    // A hidden view ends the walk here, so its children go unreported even if their own visible
    // flag is set.
    if (!view.isVisible())
        return;
    // A view without an identifier, or with one already recorded, adds no entry, but its children
    // are still visited below.
    if (const auto id = view.getComponentID().toStdString(); !id.empty() && !frames.contains(id)) {
        // The area is converted through the transforms between view and window, while the size is
        // the view's own. A 200×100 view on a page scaled by 0.5 is recorded with size 200×100 and
        // a frame 100×50. Working in floats keeps fractional positions.
        const auto area = window.getLocalArea(&view, view.getLocalBounds().toFloat());
        frames[id] = {{double(view.getWidth()), double(view.getHeight())},
                      {area.getX(), area.getY(), area.getWidth(), area.getHeight()}};
    }
    for (auto* child : view.getChildren())
        collectFrames(window, *child, frames);
}

} // namespace

LayoutFrames reportedFrames(juce::Component& window)
{
    LayoutFrames frames;
    // Starts at the children, so the window itself is not reported and its own visible flag is not
    // consulted. That lets a host that was never shown still report its views.
    for (auto* child : window.getChildren())
        collectFrames(window, *child, frames);
    return frames;
}

juce::Viewport* scrollViewCarryingPage(juce::Component& root, double threshold)
{
    std::vector<juce::Viewport*> all;
    scrollViews(root, all);
    juce::Viewport* best = nullptr;
    // The strict comparison keeps the earlier view on a tie: of overflows 300, 500 and 500 the
    // second view wins. The result is null when none qualifies. The pointer is not owned and lasts
    // only as long as the view, so look it up again after the tree may have changed.
    for (auto* viewport : all)
        if (viewport->getWidth() > 500 && viewport->getViewedComponent() && overflowOf(*viewport) > threshold &&
            (!best || overflowOf(*viewport) > overflowOf(*best)))
            best = viewport;
    return best;
}

// The preset is chosen from `settings`, while the session's environment receives the `developer`
// map; the two need not be the same. Scenarios that pass an empty map therefore do not hand on a
// preset named for the run.
std::shared_ptr<EditorSession> Benchmark::makeBenchmarkSession(const std::map<std::string, std::string>& settings)
{
    EditorSessionEnvironment environment;
    environment.mainQueue = &queue;
    environment.paths = paths;
    environment.defaults = defaults;
    environment.developerEnvironment = developer;
    auto session = EditorSession::create(std::move(environment), FakePCM91Transport::create(queue, false));
    const auto preset = readSettings(settings).nativePreset;
    if (preset) {
        std::ifstream in(*preset, std::ios::binary);
        if (!in)
            throw std::runtime_error("The native preset " + *preset + " cannot be read.");
        // Stream iterators do not convert to bytes, so the braces select the range constructor and
        // the whole file is read. An empty file gives an empty vector, which goes to the decoder
        // as it is.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EditorSessionViewAdapter(session).openNativePreset(NativePresetFileDocument::decodePreset(bytes), {});
    } else {
        EditorSessionViewAdapter(session).openNativePreset(sampleNativePreset(systemNow()), {});
    }
    // No device map ships and the route is not connected, so nobody reports the sound's Soft Row:
    // the benchmark takes the assignments the sound itself holds, else the Go page has no cards.
    if (const auto& effect = session->effect()) {
        // One entry per slot, whatever the sound holds: slots beyond its assignments stay empty,
        // and assignments beyond the slot count are dropped.
        std::vector<std::optional<uint8_t>> assignments(EditorSoftRowPresentationState::slotCount);
        for (size_t i = 0; i < assignments.size() && i < effect->softRowAssignments.size(); ++i)
            assignments[i] = effect->softRowAssignments[i];
        session->softRowPresentation().presetAssignments = assignments;
    }
    session->publishMetadataDiscoveryStatus("Deterministic resize benchmark · offline Fake MIDI");
    if (session->metadataProgress() != 1.0)
        session->setMetadataProgress(1.0);
    return session;
}

std::unique_ptr<BenchmarkEditorHost> Benchmark::host(const std::shared_ptr<EditorSession>& session, AppSection section,
                                                     CantorelSize size, bool shown, bool titled)
{
    auto host = std::make_unique<BenchmarkEditorHost>(session, *defaults, defaults, queue, section, size);
    host->setName("Ostrel 91");
    // Without `shown` the host gets no desktop window of its own and can still be laid out and
    // rendered. With `titled` false the window has no title bar and no resizable frame.
    if (shown) {
        host->addToDesktop(titled ? juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable
                                  : 0);
        host->setVisible(true);
    }
    return host;
}

// Waits until the window has the point's size and tier. The window's top strip stays in every
// tier (there is no toolbar to hide), so its visibility is no part of the settled state.
void Benchmark::waitForZoomSettle(bool full, BenchmarkEditorHost& host)
{
    // Size and tier are fixed before the wait, so the full size is judged by the display the
    // window is on at the start.
    const auto expectedSize = full ? expectedFullSize(visibleArea(host)) : CantorelPresentationModel::compactSize;
    const auto expectedTier = full ? CantorelZoomTier::full : CantorelZoomTier::compact;
    const auto deadline = Clock::now() + std::chrono::milliseconds(800);
    // The deadline is tested between passes, so a pass begun just before 800 ms may still succeed
    // after it.
    while (Clock::now() < deadline) {
        runMessageLoop(0.005);
        host.render();
        // Size and tier must match in the same pass. The host's size is in whole points, and the
        // tolerance of 0.5 lets it match a fractional target: 900.5 accepts 900 and 901.
        if (std::abs(host.getWidth() - expectedSize.width) <= 0.5 &&
            std::abs(host.getHeight() - expectedSize.height) <= 0.5 &&
            host.presentation().zoomTier.get() == expectedTier)
            return;
    }
    throw BenchmarkError::programmaticResizeRecovery(
        fmt::format("zoom transition did not settle at {} (frame={:.1f}×{:.1f} pt, tier={}, toolbar=n/a)",
                    full ? "Full" : "Compact", double(host.getWidth()), double(host.getHeight()),
                    tierName(host.presentation().zoomTier.get())));
}

ZoomTransitionResult Benchmark::verifyRepeatedZoomTransitions(int count)
{
    // Declared first and so destroyed last: the settings go back after the host and session are
    // gone, also when a check throws.
    BenchmarkDefaults saved(*defaults, {"cantorelViewMode", "cantorelDetailMode"});
    defaults->set("cantorelViewMode", "expert");
    defaults->set("cantorelDetailMode", "simple");
    auto session = makeBenchmarkSession({});
    // `this->` is required, because the new variable `host` already hides the method of that name
    // in its own initializer.
    auto host = this->host(session, AppSection::edit, CantorelPresentationModel::fullSize, true);
    settle(*host, 0.12);
    pumpRunLoop();
    host->render();
    auto& model = host->presentation();
    const auto request = [&](CantorelSize size) {
        if (auto attached = model.window())
            model.requestFrame(size, attached);
    };
    // `request` does nothing without an attached window, so this check must come first; otherwise
    // the fault would show up only as a settle timeout.
    if (!model.window())
        throw BenchmarkError::programmaticResizeRecovery("zoom transition verifier did not receive its NSHostingView");
    // Reset after the first layout has settled, so the frame changes of opening the window are not
    // counted.
    host->frameChangeCount = host->maximumSetFrameDepth = host->setFrameDepth = 0;
    // 101 requests without a turn of the message loop: none may change the frame inside the request.
    for (int i = 0; i <= 100; ++i)
        request(i % 2 == 0 ? CantorelPresentationModel::fullSize : CantorelPresentationModel::compactSize);
    // The loop ends on i = 100, a request for the full size. This last one asks for compact, so
    // the wait below also shows that the latest request wins.
    request(CantorelPresentationModel::compactSize);
    ZoomTransitionResult r;
    // Must be read before the message loop turns again, since the deferred change that follows
    // would be counted too.
    r.synchronousFrameChanges = host->frameChangeCount;
    waitForZoomSettle(false, *host);
    const int rounds = std::max(count, 1);
    for (int i = 0; i < rounds; ++i) {
        request(CantorelPresentationModel::fullSize);
        waitForZoomSettle(true, *host);
        request(CantorelPresentationModel::compactSize);
        waitForZoomSettle(false, *host);
    }
    request(CantorelPresentationModel::fullSize);
    waitForZoomSettle(true, *host);
    // Each round settles twice; the compact settle after the burst and the closing full one add
    // two. 24 rounds give 50, and a count of 0 or less still runs one round, giving 4.
    r.transitions = 2 * rounds + 2;
    r.maximumSetFrameDepth = host->maximumSetFrameDepth;
    r.finalTier = tierName(model.zoomTier.get());
    r.finalSize = {double(host->getWidth()), double(host->getHeight())};
    r.expectedSize = expectedFullSize(visibleArea(*host));
    if (!passed(r))
        throw BenchmarkError::programmaticResizeRecovery(failureMessage(r));
    return r;
}

// The lines arrive in the session's log in one turn, the last of the list first (the log shows
// the newest first), as the session logs them; the log views hear of them once.
static void logAll(EditorSessionView& view, const std::vector<std::string>& lines)
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        view.log(*line);
}

double Benchmark::timeDiagnosticLogUpdate(EditorSession& session, BenchmarkEditorHost& host, const std::string& last,
                                          int lines)
{
    // The adapter takes a shared pointer, so the session must already be owned by one.
    EditorSessionViewAdapter view(session.shared_from_this());
    // The time covers building the lines, logging them, the loop turns and the render.
    const auto start = Clock::now();
    logAll(view, diagnosticLog("Restored normal verbose parameter-display traffic", last, lines));
    pumpRunLoop();
    host.render();
    return millisecondsSince(start);
}

static bool scrollDiagnosticsForm(BenchmarkEditorHost& host, double fraction)
{
    // Looked up anew on each call, as is the height below, since an update or resize may have
    // changed which view overflows most.
    auto* form = scrollViewCarryingPage(host, 40);
    if (!form)
        throw BenchmarkError::programmaticResizeRecovery(
            "the Device diagnostics page did not expose its scrollable Form");
    return scrollTo(host, *form, fraction);
}

// Gives 0 instead of throwing when no form qualifies; the scroll that follows each reading is what
// throws.
static double documentHeight(BenchmarkEditorHost& host)
{
    auto* form = scrollViewCarryingPage(host, 40);
    return form && form->getViewedComponent() ? form->getViewedComponent()->getHeight() : 0;
}

DiagnosticLogResult Benchmark::measureDeviceDiagnosticLog(int lines)
{
    BenchmarkDefaults saved(*defaults, {"cantorelViewMode", "cantorelDetailMode"});
    defaults->set("cantorelViewMode", "expert");
    defaults->set("cantorelDetailMode", "simple");
    auto session = makeBenchmarkSession({});
    EditorSessionViewAdapter view(session);
    // Without the clamp a negative count would convert to an enormous size.
    logAll(view, std::vector<std::string>(size_t(std::max(lines, 0)), "Restored normal verbose parameter-display traffic"));
    DiagnosticLogResult r;
    // Starts after the log is filled, so the figure covers creating the host, its first layout and
    // the 0.16 s of settling, but not the logging.
    const auto start = Clock::now();
    auto host = this->host(session, AppSection::device, CantorelPresentationModel::fullSize, true);
    settle(*host, 0.16);
    pumpRunLoop();
    host->render();
    r.fullRenderMilliseconds = millisecondsSince(start);
    r.fullUpdateMilliseconds = timeDiagnosticLogUpdate(*session, *host, "Full diagnostic update", lines);
    r.fullDocumentHeight = documentHeight(*host);
    r.fullScrolled = scrollDiagnosticsForm(*host, 0.72);
    // Nine steps, down to the compact width and back up, with the form left scrolled by the step
    // before. Each sample includes the loop turns as well as the layout and drawing.
    for (const auto& size : std::vector<CantorelSize>{{1360, 860},
                                                      {1260, 820},
                                                      {1160, 770},
                                                      {1060, 720},
                                                      {980, 680},
                                                      {1060, 720},
                                                      {1160, 770},
                                                      {1260, 820},
                                                      {1360, 860}}) {
        const auto before = Clock::now();
        host->setSize(int(size.width), int(size.height));
        pumpRunLoop();
        host->render();
        r.resizeFrameMilliseconds.push_back(millisecondsSince(before));
    }
    // The steps end at 1360×860, so the window is brought to the compact size here, outside any
    // timing, before the compact update is measured.
    host->setSize(980, 680);
    pumpRunLoop();
    host->render();
    r.compactUpdateMilliseconds = timeDiagnosticLogUpdate(*session, *host, "Compact diagnostic update", lines);
    r.compactDocumentHeight = documentHeight(*host);
    r.compactScrolled = scrollDiagnosticsForm(*host, 0.28);
    r.frameCount = int(r.resizeFrameMilliseconds.size());
    // Success requires exactly 200 lines: another count throws even when each measurement is good.
    if (r.fullScrolled && r.compactScrolled && lines == 200 && r.fullDocumentHeight > 0 &&
        r.compactDocumentHeight > 0 && r.frameCount > 0 && timingsAreFinite(r)) {
        r.lineCount = 200;
        return r;
    }
    throw BenchmarkError::programmaticResizeRecovery(fmt::format(
        "Device diagnostic-log probe failed (lines={}, Full scroll={}, Compact scroll={}, frames={}, finite={})", lines,
        r.fullScrolled, r.compactScrolled, r.frameCount, timingsAreFinite(r)));
}

void run(const std::map<std::string, std::string>& developer, MainQueue& queue, const AppPaths& paths,
         std::ostream& out)
{
    const auto settings = readSettings(developer);
    // The values follow the order of the fields in Benchmark. The queue and the stream are held by
    // reference and must outlive `b`; the paths and the developer map are copies.
    Benchmark b{queue, paths, std::make_shared<UserDefaults>(paths.defaultsFile()), developer, out};
    // Lists each key this function sets, including the detail mode and page set in the loop below.
    // A key set here but missing from the list would keep the benchmark's value afterwards.
    BenchmarkDefaults saved(*b.defaults, {"cantorelDetailMode", "cantorelViewMode", "cantorelPage",
                                          "cantorelHeaderHeight", "cantorelHeaderCollapsed"});
    b.defaults->set("cantorelHeaderHeight", 104.0);
    b.defaults->set("cantorelHeaderCollapsed", false);
    b.defaults->set("cantorelViewMode", "expert");

    const auto session = b.makeBenchmarkSession(developer);
    const auto& effect = session->effect();
    b.print(headerLines(effect ? std::optional(effect->name) : std::nullopt,
                        activeMetadata(session->editorMetadata()).size(), settings));
    b.print(untranslatedLine);

    b.print(surveyLines(b.surveySimpleLayout(session)));
    // Run before the blank line is printed, so a failure leaves the survey as the end of the
    // report.
    const auto live = b.verifyLiveSetFrameLayout(session);
    b.print("");
    b.print(passLine(live));
    b.print(passLine(b.verifyCompactLibrary(session)));
    b.print(passLine(b.verifyScaledInteractionRouting(1.0)));
    b.print(passLine(b.verifyReadTimeScrolling()));
    b.print(passLine(b.verifyRepeatedZoomTransitions(24)));
    b.print(passLine(b.measureDeviceDiagnosticLog(200)));

    for (const auto* mode : {"simple", "expert"}) {
        b.defaults->set("cantorelDetailMode", mode);
        // Set again for each mode, so the second starts from the requested page whatever the first
        // left stored.
        b.defaults->set("cantorelPage", settings.page);
        const auto full = b.measureResizePath(session, settings.repeats, false, settings.rasterize);
        const auto liveContent = b.measureResizePath(session, settings.repeats, true, settings.rasterize);
        // Both paths are needed for the speed-up, so the check comes before anything is printed
        // for this mode.
        if (full.samples.empty() || liveContent.samples.empty())
            throw BenchmarkError::noFrames();
        b.print("");
        // `mode` is a plain character pointer; without the string conversion the comparison would
        // be between addresses.
        b.print(std::string(mode) == "simple" ? "[Simple]" : "[Expert]");
        b.print(pathStatisticsLines("full reflow", full));
        b.print(pathStatisticsLines("live content", liveContent));
        b.print(speedUpLine(full, liveContent));
    }
    // Depends on the loop's order: "expert" comes last, so it is the detail mode last set here
    // when the interactions are measured.
    b.print(expertInteractionLines(b.measureExpertInteractions(session, settings.repeats, settings.page)));
}

} // namespace ostrel::ResizeBenchmarkRunner
