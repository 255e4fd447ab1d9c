#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// An invisible view that the Quick Library carries in the background of its content, so that
// whether a Quick Library is on screen can be read from the window system itself: its closing is
// not always reported. Each window asks about its own: a Quick Library open in one plug-in editor
// says nothing about another editor's. A probe never keeps its view alive.
class PCM91QuickLibraryPresenceProbe final : public juce::Component {
public:
    PCM91QuickLibraryPresenceProbe();

    // A probe exists in the window `inWindow` belongs to, and that window is on screen.
    static bool isQuickLibraryVisible(const juce::Component& inWindow);

private:
    static std::vector<juce::Component::SafePointer<juce::Component>>& probeViews();

    JUCE_DECLARE_NON_COPYABLE(PCM91QuickLibraryPresenceProbe)
};

} // namespace ostrel
