#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::x11 {

// The toolkit reads its X connection only when the connection's socket wakes its loop. Any call
// that waits for a reply from the X server (the pointer's position, a window property, a sync)
// reads every event that came before the reply into Xlib's own queue, which leaves the socket
// empty: a close request or an Expose read that way waited for whatever event came next, seconds
// later or never. From this call on, such events are handed to the toolkit on the loop's next turn.
// Once per process; does nothing without an X display.
void dispatchEventsReadDuringCalls();

// Gives the window's title as _NET_WM_NAME in UTF-8, which the toolkit leaves out: window lists,
// taskbars and `wmctrl` read the title there. Kept on every X window the toolkit makes for the
// window (a change of frame makes a new one) and through every change of its name.
class Utf8WindowName final : private juce::ComponentListener {
public:
    explicit Utf8WindowName(juce::Component& window);
    ~Utf8WindowName() override;
    Utf8WindowName(const Utf8WindowName&) = delete;
    Utf8WindowName& operator=(const Utf8WindowName&) = delete;

private:
    void componentParentHierarchyChanged(juce::Component&) override { apply(); }
    void componentNameChanged(juce::Component&) override { apply(); }
    void apply();

    juce::Component& window_;
};

} // namespace ostrel::x11
