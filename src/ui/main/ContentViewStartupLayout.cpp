/*
 * Reads the stored layout when the content appears, applies it 0.4 seconds later and logs it at
 * three points: on appearing, once applied, and 2.5 seconds after that. The delayed steps hold a
 * weak pointer to lifetime_ and do nothing if the view has gone.
 */
#include "ui/main/ContentView.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

#include <fmt/format.h>

// The start-up layout: once per run, a moment after the first window shows its content, the
// window takes the size and view mode the user chose for starting, and the log says so.

namespace ostrel {

namespace {

// The start-up layout is applied once per run, however often a window shows its content.
bool startupLayoutApplied = false;

} // namespace

void ContentView::beginStartupLayout()
{
    if (startupLayoutApplied)
        return;
    // Set before the delay starts, so a second view that appears within the 0.4 seconds does not
    // apply a layout too.
    startupLayoutApplied = true;
    // Read once and carried by value: a change to the setting during the delay has no effect on
    // this start.
    const auto layout = PCM91StartupLayout::stored(*services_.defaults);
    logStartupLayout(layout, "on appear");
    startupLayoutPending_ = true;
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->asyncAfter(0.4, [this, alive, layout] {
        if (alive.expired())
            return;
        startupLayoutPending_ = false;
        applyStartupLayout(layout);
    });
}

void ContentView::applyStartupLayout(PCM91StartupLayout layout)
{
    auto& presentation = *services_.presentation;
    // Compact changes the size alone; any other layout asks for the full size and the expert view.
    // Each request is made only if the present state differs.
    if (layout.value() == PCM91StartupLayout::Case::compact) {
        if (presentation.zoomTier.get() != CantorelZoomTier::compact)
            requestSize(CantorelPresentationModel::compactSize);
    } else {
        if (presentation.zoomTier.get() != CantorelZoomTier::full)
            requestSize(CantorelPresentationModel::fullSize);
        if (presentation.preferredViewMode.get() != CantorelViewMode::expert)
            presentation.setPreferredViewMode(CantorelViewMode::expert);
    }
    // Written for both layouts, replacing whatever detail mode was stored.
    services_.defaults->set(cantorelDetailModeKey, "simple");
    logStartupLayout(layout, "applied");
    std::weak_ptr<int> alive = lifetime_;
    services_.mainQueue->asyncAfter(2.5, [this, alive, layout] {
        if (!alive.expired())
            logStartupLayout(layout, "settled");
    });
}

void ContentView::requestSize(CantorelSize size)
{
    auto& presentation = *services_.presentation;
    // With no window to resize, the model is given the size directly, so its state still follows
    // the layout.
    if (auto window = presentation.window())
        presentation.requestFrame(size, window);
    else
        presentation.updateForFrameSize(size);
}

void ContentView::logStartupLayout(PCM91StartupLayout layout, const std::string& phase)
{
    auto* window = getTopLevelComponent();
    // A view that is not in a window on the desktop is logged as 0×0.
    const bool inWindow = window != nullptr && window->isOnDesktop();
    const auto& presentation = *services_.presentation;
    const auto tier = presentation.zoomTier.get();
    const char* tierName = tier == CantorelZoomTier::full ? "full" : tier == CantorelZoomTier::reduced ? "reduced"
                                                                                                       : "compact";
    // A detail mode that is not stored is logged as "?".
    const auto detail = services_.defaults->stringValue(cantorelDetailModeKey);
    services_.session->log(fmt::format(
        "Startup layout {} {}: window {}\xc3\x97{}, {}, view {}, edit {}", layout.rawValue(), phase,
        inWindow ? window->getWidth() : 0, inWindow ? window->getHeight() : 0, tierName,
        presentation.effectiveViewMode.get() == CantorelViewMode::simple ? "simple" : "expert",
        detail.value_or("?")));
}

} // namespace ostrel
