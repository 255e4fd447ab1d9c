/*
 * Tells whether a probe sits in the same native window as a given component. Each probe adds
 * itself to one static list on construction, and the query compares window peers at the moment of
 * asking, so no open or closed flag has to be kept in step.
 */
#include "ui/commands/PCM91QuickLibraryPresenceProbe.h"

namespace ostrel {

PCM91QuickLibraryPresenceProbe::PCM91QuickLibraryPresenceProbe()
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    auto& views = probeViews();
    // Probes of closed Quick Libraries are gone: their entries are dropped here.
    std::erase_if(views, [](const auto& view) { return view == nullptr; });
    views.emplace_back(this);
}

std::vector<juce::Component::SafePointer<juce::Component>>& PCM91QuickLibraryPresenceProbe::probeViews()
{
    static std::vector<juce::Component::SafePointer<juce::Component>> views;
    return views;
}

bool PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible(const juce::Component& inWindow)
{
    auto* window = inWindow.getPeer();
    if (window == nullptr || !window->getComponent().isShowing())
        return false;
    // A deleted probe leaves a null entry until the next one is constructed, hence the null test.
    return std::ranges::any_of(probeViews(), [window](const auto& view) {
        return view != nullptr && view->getPeer() == window;
    });
}

} // namespace ostrel
