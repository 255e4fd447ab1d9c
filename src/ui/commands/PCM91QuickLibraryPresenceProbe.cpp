#include "ui/commands/PCM91QuickLibraryPresenceProbe.h"

namespace ostrel {

PCM91QuickLibraryPresenceProbe::PCM91QuickLibraryPresenceProbe()
{
    setInterceptsMouseClicks(false, false);
    setAccessible(false);
    probeView() = this;
}

juce::Component::SafePointer<juce::Component>& PCM91QuickLibraryPresenceProbe::probeView()
{
    static juce::Component::SafePointer<juce::Component> view;
    return view;
}

bool PCM91QuickLibraryPresenceProbe::isQuickLibraryVisible()
{
    auto* view = probeView().getComponent();
    if (view == nullptr)
        return false;
    auto* window = view->getPeer();
    return window != nullptr && window->getComponent().isShowing();
}

} // namespace ostrel
