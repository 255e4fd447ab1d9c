/*
 * Opens benchmark windows on an editor session and either checks the geometry their views report
 * or times how they respond to new sizes, modes, pages and values. Reported geometry arrives as a
 * map from a kind to its frame; the checks poll it until the expected kinds are there or a
 * deadline passes, and throw when the result does not hold. The timed methods collect samples in
 * milliseconds, with the preparation kept outside the clock. Several methods write the detail mode
 * and page into the shared defaults before they open a window, so that order matters when one is
 * changed.
 */
#include "app/developer/BenchmarkDefaults.h"
#include "app/developer/ResizeBenchmarkScenarios.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/window/MainWindow.h"

#include <fmt/format.h>

#include <cmath>

namespace ostrel::ResizeBenchmarkRunner {

using namespace ResizeBenchmark;

namespace {

// Null means the kind was not reported. The pointer leads into `frames` and is no longer valid
// once that map is assigned again, so use it before the next wait.
const ReportedLayoutFrame* frameOf(const LayoutFrames& frames, const std::string& kind)
{
    const auto it = frames.find(kind);
    return it == frames.end() ? nullptr : &it->second;
}

// Kinds beyond those asked for are ignored, and an empty set is satisfied at once.
bool allReported(const LayoutFrames& frames, const std::set<std::string>& kinds)
{
    return std::all_of(kinds.begin(), kinds.end(), [&](const auto& kind) { return frames.contains(kind); });
}

// Runs the message loop in 10 ms slices, laying out and drawing between them, until `done` holds
// on what the window reports or the deadline passes; what was reported last.
LayoutFrames waitForFrames(BenchmarkEditorHost& host, double seconds,
                           const std::function<bool(const LayoutFrames&)>& done)
{
    // `done` is tested before the first slice, so a window that is already ready costs no turn of
    // the message loop.
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    auto frames = reportedFrames(host);
    while (Clock::now() < deadline && !done(frames)) {
        runMessageLoop(0.01);
        host.render();
        frames = reportedFrames(host);
    }
    // A passed deadline is not an error here: the caller must test the frames again to learn
    // whether `done` ever held.
    return frames;
}

// A grid that has not reported counts as 0 wide, so a wait for a minimum width simply goes on.
double gridWidth(const LayoutFrames& frames)
{
    const auto* grid = frameOf(frames, "simple.soft-row-grid");
    return grid ? grid->size.width : 0;
}

CantorelSize sizeOf(const juce::Component& c)
{
    return {double(c.getWidth()), double(c.getHeight())};
}

CantorelRect rectOf(juce::Rectangle<int> r)
{
    return {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
}

// Null when the window shows another page, or none.
EffectEditorView* editPage(BenchmarkEditorHost& host)
{
    return dynamic_cast<EffectEditorView*>(host.content().page());
}

} // namespace

// Relies on the detail mode and page already standing in the defaults: surveySimpleLayout writes
// both before it asks for the first size.
SimpleLayoutMeasurement Benchmark::measureSimpleLayout(const std::shared_ptr<EditorSession>& session, CantorelSize size)
{
    auto window = host(session, AppSection::edit, size, false);
    settle(*window, 0.08);
    const auto required = requiredSimpleLayoutKinds(size);
    auto frames = waitForFrames(*window, 0.8, [&](const auto& f) { return allReported(f, required); });
    // The wait ends as soon as each required kind is present, which can be before a later layout
    // has replaced the first values. Two more turns let such a layout in before the final read.
    for (int round = 0; round < 2; ++round) {
        runMessageLoop(0.01);
        window->render();
    }
    frames = reportedFrames(*window);
    // "content" and "viewport" are tested by name because the `at` calls below need them, whether
    // or not the required set lists them.
    if (!allReported(frames, required) || !frames.contains("content") || !frames.contains("viewport"))
        throw BenchmarkError::noSimpleLayoutMeasurement(size.width, size.height);
    return {size, frames.at("content").size, frames.at("viewport").size, frames};
}

SimpleLayoutSurvey Benchmark::surveySimpleLayout(const std::shared_ptr<EditorSession>& session)
{
    defaults->set("cantorelDetailMode", "simple");
    defaults->set("cantorelPage", 0);
    // The qualified name reaches the free function that shares this method's name. The callback
    // opens a new window for each size it is asked for, so no size inherits the layout of the one
    // before.
    return ResizeBenchmark::surveySimpleLayout([&](CantorelSize size) { return measureSimpleLayout(session, size); });
}

// The window's content component stands where a retained hosting view would: it is the window's
// only child and must stay attached, visible and as large as the window through a programmatic
// shrink to the minimum window.
LiveSetFrameLayoutResult Benchmark::verifyLiveSetFrameLayout(const std::shared_ptr<EditorSession>& session)
{
    defaults->set("cantorelDetailMode", "simple");
    defaults->set("cantorelPage", 0);
    const auto fail = [](const std::string& message) { return BenchmarkError::programmaticResizeRecovery(message); };
    auto window = host(session, AppSection::edit, {1600, 900}, true);
    settle(*window, 0.12);
    // The grid must be wider than 1200 with at least five cards, so that the initial column count
    // is taken from the wide layout and not from a half-built one.
    auto frames = waitForFrames(
        *window, 0.8, [](const LayoutFrames& f) { return gridWidth(f) > 1200 && softRowCardFrames(f).size() >= 5; });
    auto& inner = window->content();
    if (inner.getParentComponent() != window.get())
        throw fail("the retained host hierarchy was not materialized");

    LiveSetFrameLayoutResult r;
    r.windowMinSize = r.windowContentMinSize = {double(MainWindow::minimumWidth), double(MainWindow::minimumHeight)};
    print(sizingDiagnosticsLines(r));
    if (!frameOf(frames, "simple.soft-row-grid"))
        throw fail("the initial Soft Row grid did not report its geometry");
    r.initialColumns = columnCount(softRowCardFrames(frames));
    print(initialWindowLine(sizeOf(*window), gridWidth(frames), r.initialColumns));
    // Tested again just before the shrink, so that a detachment found afterwards can be put down
    // to the resize and not to the waiting.
    if (inner.getParentComponent() != window.get() || !inner.isVisible())
        throw fail("willStartLiveResize detached or hid the live NSHostingView");

    // The first comparison comes after one slice of the message loop and one draw, so the measured
    // time includes both even when setSize placed the content at once. The loop ends as soon as
    // the content covers the window, or after 650 ms.
    const auto start = Clock::now();
    window->setSize(980, 680);
    const auto deadline = start + std::chrono::milliseconds(650);
    while (Clock::now() < deadline) {
        runMessageLoop(0.01);
        window->render();
        if (rectsMatch(rectOf(inner.getBounds()), rectOf(window->getLocalBounds())))
            break;
    }
    r.layoutMilliseconds = millisecondsSince(start);
    r.attachedThroughout = inner.getParentComponent() == window.get();
    r.visible = inner.isVisible();
    r.frameEqualsBounds = rectsMatch(rectOf(inner.getBounds()), rectOf(window->getLocalBounds()));
    r.actualSize = sizeOf(*window);
    // Component sizes are whole numbers, so the tolerance of 0.5 accepts exactly 980 by 680: a
    // width of 981 differs by 1 and fails. This comes before the content checks so that a refused
    // size is reported as such.
    if (std::abs(r.actualSize.width - 980) > 0.5 || std::abs(r.actualSize.height - 680) > 0.5)
        throw fail(
            fmt::format("NSWindow rejected the requested 980×680 frame (actual {:.1f}×{:.1f} pt); content fitting "
                        "n/a, inner hosting fitting n/a",
                        r.actualSize.width, r.actualSize.height));
    if (!r.attachedThroughout || !r.visible)
        throw fail("the inner NSHostingView was detached or hidden during live setFrame/layout");
    if (!r.frameEqualsBounds)
        throw fail(fmt::format("the immediately restored NSHostingView frame ({}, {}, {}, {}) does not equal bounds "
                               "({}, {}, {}, {})",
                               inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), 0, 0,
                               window->getWidth(), window->getHeight()));

    // The five cards of the wide layout would satisfy the next wait too, as it asks for only
    // three. This pause is what gives the narrow layout time to report first.
    settle(*window, 0.12);
    frames = waitForFrames(*window, 0.8, [](const LayoutFrames& f) {
        return f.contains("simple.soft-row-grid") && softRowCardFrames(f).size() >= 3;
    });
    if (!frameOf(frames, "simple.soft-row-grid"))
        throw fail("the resized Soft Row grid did not report its geometry");
    if (const auto fault = viewportFault(frames, window->presentation().contentScale.get(), window->getWidth()))
        throw fail(*fault);
    const auto cards = softRowCardFrames(frames);
    if (cards.size() < 3)
        throw fail(fmt::format("only {} Soft Row cards were visible after setFrame; three are required to verify the "
                               "first row",
                               cards.size()));
    // Set before columnFault is called, which receives `r` with both column counts in it.
    r.finalColumns = columnCount(cards);
    if (const auto fault =
            columnFault(r, gridWidth(frames), sizeOf(*window), sizeOf(*window), sizeOf(*window), sizeOf(inner)))
        throw fail(*fault);
    return r;
}

CompactLibraryGeometry Benchmark::verifyCompactLibrary(const std::shared_ptr<EditorSession>& session)
{
    auto window = host(session, AppSection::library, CantorelPresentationModel::compactSize, true);
    const std::set<std::string> kinds(compactLibraryKinds.begin(), compactLibraryKinds.end());
    // There is no test for a timeout here: whatever was reported within 1.2 seconds goes to
    // checkCompactLibrary for the verdict.
    const auto frames = waitForFrames(*window, 1.2, [&](const auto& f) { return allReported(f, kinds); });
    return checkCompactLibrary(frames);
}

ReadTimeScrollResult Benchmark::verifyReadTimeScrolling()
{
    BenchmarkDefaults saved(*defaults, {"cantorelViewMode", "cantorelDetailMode"});
    defaults->set("cantorelViewMode", "simple");
    defaults->set("cantorelDetailMode", "simple");
    auto session = makeBenchmarkSession({});
    auto window = host(session, AppSection::edit, CantorelPresentationModel::compactSize, true, false);
    settle(*window, 0.22);
    const auto fail = [](const std::string& message) { return BenchmarkError::programmaticResizeRecovery(message); };
    // Scrolls to a fraction of the distance that can be scrolled and gives the position the
    // viewport really took. With a document 1800 high in a view 800 high the range is 1000, so
    // 0.35 asks for 350; a document shorter than the view gives 0.
    const auto scrollTo = [&](juce::Viewport& view, double fraction) {
        const double range = view.getViewedComponent()->getHeight() - view.getViewHeight();
        view.setViewPosition(view.getViewPositionX(), int(std::lround(std::max(0.0, range) * fraction)));
        return double(view.getViewPositionY());
    };
    auto* view = scrollViewCarryingPage(*window, 100);
    if (!view)
        throw fail("the compact editor did not expose a vertically scrollable document");
    ReadTimeScrollResult r;
    r.yBefore = scrollTo(*view, 0.35);
    session->setIsReadingCurrentBuffer(true);
    session->setReadStatus("Round T offscreen read-in-progress scroll verification");
    settle(*window, 0.08);
    // Looked up again because the published state may have rebuilt the page, which would leave the
    // earlier pointer dangling.
    view = scrollViewCarryingPage(*window, 100);
    if (!view)
        throw fail("the editor ScrollView disappeared after Read PCM state was published");
    // Read before the next scroll, which would overwrite the position that the update left behind.
    r.yAfterReadUpdate = view->getViewPositionY();
    r.yWhileReading = scrollTo(*view, 0.78);
    session->setIsReadingCurrentBuffer(false);
    if (!passed(r))
        throw fail(failureMessage(r));
    return r;
}

ResizePathMeasurement Benchmark::measureResizePath(const std::shared_ptr<EditorSession>& session, int repeats,
                                                   bool liveContent, bool rasterize)
{
    auto window = host(session, AppSection::edit, {1600, 900}, false);
    settle(*window, 0.08);
    const auto& sizes = trajectorySizes();
    // Both ends of the trajectory are drawn once without being timed, then the starting size is
    // restored, so first-time layout work stays out of the samples. The trajectory must not be
    // empty, as front and back are taken from it.
    for (const auto& size : {sizes.front(), sizes.back(), CantorelSize{1600, 900}})
        window->resizeAndRender(size);
    // The toolkit tells a window's content nothing when a user drag begins or ends: both ends of the
    // live content path are one layout and display pass.
    ResizePathMeasurement m;
    if (liveContent) {
        const auto start = Clock::now();
        pumpRunLoop();
        window->render();
        m.liveResizeBegin = millisecondsSince(start);
    }
    // One sample for each size in each repeat: 3 repeats over 20 sizes give 60.
    for (int i = 0; i < repeats; ++i)
        for (const auto& size : sizes) {
            const auto start = Clock::now();
            window->setSize(int(size.width), int(size.height));
            if (liveContent)
                dispatchPendingMessages(); // live content: only what the new size changed, then its refreshes
            else
                relayoutTree(*window); // full reflow: every view laid out again
            window->render();
            // The picture is thrown away; only the cost of drawing it matters, and it falls inside
            // the sample because the clock is read after it.
            if (rasterize)
                (void)window->createComponentSnapshot(window->getLocalBounds(), true);
            m.samples.push_back(millisecondsSince(start));
        }
    if (liveContent) {
        const auto start = Clock::now();
        pumpRunLoop();
        window->render();
        m.finalLayout = millisecondsSince(start);
    }
    return m;
}

ExpertInteractionSamples Benchmark::measureExpertInteractions(const std::shared_ptr<EditorSession>& session,
                                                              int repeats, int64_t page)
{
    defaults->set("cantorelDetailMode", "simple");
    defaults->set("cantorelPage", page);
    auto window = host(session, AppSection::edit, {1600, 900}, false);
    settle(*window, 0.08);
    const auto refresh = [&] {
        pumpRunLoop();
        window->render();
    };
    // What the Edit page takes from its window: Go or Pro and the Pro page.
    const auto post = [&](bool expert, int64_t shownPage) {
        // The page is fetched anew on each call, and nothing is posted when the window does not
        // show the Edit page.
        if (auto* edit = editPage(*window)) {
            edit->state().selectMode(expert ? CantorelDetailMode::expert : CantorelDetailMode::simple);
            edit->state().selectPage(int(shownPage));
        }
    };
    ExpertInteractionSamples s;
    for (int i = 0; i < repeats; ++i) {
        // Going back to simple mode happens before the clock starts, so each round times the same
        // change.
        post(false, page);
        refresh();
        const auto start = Clock::now();
        post(true, page);
        // This second clock starts after the post, so stateDelivery holds only the queued
        // messages, while simpleToExpert holds everything. If the post takes 2 ms, the messages 3,
        // the layout 5 and the drawing 4, stateDelivery gets 3 and simpleToExpert 14.
        const auto delivered = Clock::now();
        dispatchPendingMessages();
        s.stateDelivery.push_back(millisecondsSince(delivered));
        // The Expert page's own layout at the window's size, every view of it laid out.
        auto step = Clock::now();
        if (auto* edit = editPage(*window))
            relayoutTree(*edit);
        s.layout.push_back(millisecondsSince(step));
        step = Clock::now();
        window->render();
        s.display.push_back(millisecondsSince(step));
        s.simpleToExpert.push_back(millisecondsSince(start));
    }
    // Page 0 is shown untimed first. The order 1, 2, 0 then makes each step a real change and ends
    // where the next round begins, giving three samples a repeat.
    post(true, 0);
    refresh();
    for (int i = 0; i < repeats; ++i)
        for (const int shownPage : {1, 2, 0}) {
            const auto start = Clock::now();
            post(true, shownPage);
            refresh();
            s.pageSwitch.push_back(millisecondsSince(start));
        }
    post(true, page);
    refresh();
    EditorSessionViewAdapter view(session);
    for (int i = 0; i < repeats; ++i) {
        const auto& effect = session->effect();
        // Without an effect or type 1 parameters there is nothing to edit, so the loop stops and
        // oneParameter can stay empty.
        if (!effect || effect->type1Parameters.empty())
            break;
        const auto start = Clock::now();
        // The value steps from 10240 at i = 0 to 15104 at i = 19 and returns to 10240 at i = 20.
        // Each round therefore differs from the one before, so no later edit repeats the value
        // just set.
        view.setType1Value(0, PCMParameterValue::fromAbsoluteValue(10240 + 256 * (i % 20)));
        refresh();
        s.oneParameter.push_back(millisecondsSince(start));
    }
    return s;
}

} // namespace ostrel::ResizeBenchmarkRunner
