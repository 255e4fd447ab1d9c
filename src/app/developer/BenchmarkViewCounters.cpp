/*
 * Counts how often selected views paint and resize by hanging a probe on each one as its cached
 * component image. A walk down the component tree sorts the views into kinds, and the probes add
 * to one tally that they share with the counters object. Because the tally is shared, a probe
 * still has somewhere to count if the counters go first. A walk has to find a view before its kind
 * yields a number.
 */
#include "app/developer/BenchmarkViewCounters.h"

#include "ui/device/ConnectionBar.h"
#include "ui/device/DeviceView.h"
#include "ui/library/LibraryView.h"
#include "ui/main/ContentView.h"

namespace ostrel {

// Stands in the view's drawing path as its cached image, but draws the view as it would draw
// without one, counting each draw; a resize of the view counts as a layout. The view owns it.
class BenchmarkViewCounters::Probe final : public juce::CachedComponentImage, private juce::ComponentListener {
public:
    Probe(juce::Component& view, Kind kind, std::shared_ptr<Tally> tally)
        : view_(&view), kind_(kind), tally_(std::move(tally))
    {
        view.addComponentListener(this);
    }
    ~Probe() override
    {
        // The view may already be gone when its probe is destroyed; in that case
        // componentBeingDeleted has removed the listener.
        if (auto* view = view_.getComponent())
            view->removeComponentListener(this);
    }

    void paint(juce::Graphics& g) override
    {
        // Passing false keeps the view's own alpha level in force, as in the toolkit's uncached
        // drawing.
        ++tally_->draws[size_t(kind_)];
        if (auto* view = view_.getComponent())
            view->paintEntireComponent(g, false);
    }
    // The view repaints as it would without a cached image.
    bool invalidateAll() override { return true; }
    bool invalidate(const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        // A move without a change of size is not a layout and is not counted.
        if (wasResized)
            ++tally_->layouts[size_t(kind_)];
    }
    void componentBeingDeleted(juce::Component& view) override { view.removeComponentListener(this); }

    juce::Component::SafePointer<juce::Component> view_;
    Kind kind_;
    std::shared_ptr<Tally> tally_;
};

BenchmarkViewCounters::BenchmarkViewCounters(juce::Component& window) : window_(window) {}

// Clearing the cached image deletes the probe, because the view owns it. A probe pointer is only
// compared, never followed, so one that the view has already replaced does no harm here.
BenchmarkViewCounters::~BenchmarkViewCounters()
{
    // A view that outlives the counting draws without its probe again.
    for (const auto& [view, probe] : probed_)
        if (view != nullptr && view->getCachedComponentImage() == probe)
            view->setCachedComponentImage(nullptr);
}

void BenchmarkViewCounters::probe()
{
    probe(window_);
}

void BenchmarkViewCounters::probe(juce::Component& view)
{
    // The first match wins, so a view counts under one kind at most.
    std::optional<Kind> kind;
    const auto id = view.getComponentID();
    auto* content = view.findParentComponentOfClass<ContentView>();
    if (dynamic_cast<ContentView*>(&view))
        kind = contentView;
    else if (dynamic_cast<ConnectionBar*>(&view) || (content && content->topStrip() == &view))
        kind = topBar;
    else if (id == "simple.soft-row-grid")
        kind = softRowGrid;
    else if (id.startsWith("simple.soft-row-card."))
        kind = softRowCard;
    else if (dynamic_cast<LibraryView*>(&view))
        kind = library;
    else if (dynamic_cast<DeviceView*>(&view))
        kind = device;
    // The null check also skips views probed by an earlier walk, so repeated walks never stack
    // probes or count a view twice.
    if (kind && &view != &window_ && view.getCachedComponentImage() == nullptr) {
        auto* probe = new Probe(view, *kind, tally_);
        view.setCachedComponentImage(probe);
        probed_.emplace_back(&view, probe);
        tally_->probed[size_t(*kind)] = true;
    }
    // The walk goes on below a probed view, so cards inside a probed grid get probes of their own.
    for (auto* child : view.getChildren())
        probe(*child);
}

void BenchmarkViewCounters::reset()
{
    // The probed flags stay set, so a known kind reads 0 after a reset and not as missing.
    tally_->draws = {};
    tally_->layouts = {};
}

ResizeTrafficBenchmark::Counts BenchmarkViewCounters::counts(const std::array<int, kindCount>& values) const
{
    // Four cards drawn twice each give 8 for their kind; a kind found but not drawn gives 0, and
    // one never found gives an empty optional.
    const auto value = [&](Kind kind) {
        return tally_->probed[size_t(kind)] ? std::optional(values[size_t(kind)]) : std::nullopt;
    };
    ResizeTrafficBenchmark::Counts c;
    c.contentView = value(contentView);
    c.topBar = value(topBar);
    c.softRowGrid = value(softRowGrid);
    c.softRowCard = value(softRowCard);
    c.library = value(library);
    c.device = value(device);
    return c;
}

ResizeTrafficBenchmark::Counts BenchmarkViewCounters::draws() const
{
    return counts(tally_->draws);
}

ResizeTrafficBenchmark::Counts BenchmarkViewCounters::layouts() const
{
    return counts(tally_->layouts);
}

} // namespace ostrel
