#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// An invisible view that the Quick Library carries in the background of its content, so that
// whether a Quick Library is on screen can be read from the window system itself: its popover
// is a window of its own, and its closing is not always reported. The most recently created
// probe is the one consulted; it never keeps its view alive.
class PCM91QuickLibraryPresenceProbe final : public juce::Component {
public:
    PCM91QuickLibraryPresenceProbe();

    // A probe exists, sits in a window, and that window is on screen.
    static bool isQuickLibraryVisible();

private:
    static juce::Component::SafePointer<juce::Component>& probeView();

    JUCE_DECLARE_NON_COPYABLE(PCM91QuickLibraryPresenceProbe)
};

} // namespace ostrel
