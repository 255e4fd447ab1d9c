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

// The toolkit asks the X server whether a window is minimised (its WM_STATE property) each time
// a view of the shown window moves or changes size: a round trip to the server, and the frame
// waits for it, for every one of the hundred views a frame of a live resize lays out. The window
// manager alone changes that property, and the server tells the window each time (the toolkit
// listens for its property changes): from this call on, each answer about one of the toolkit's
// windows is kept until the server says the property changed or a window was mapped, unmapped,
// reparented or destroyed. Where the toolkit started before any window manager made the WM_STATE
// atom, it asks about the property None, which the server always refuses: that is not sent at all.
// Once per process; does nothing without an X display.
void keepWindowStatesUntilChanged();

// The toolkit draws a window at the ticks of its frame timer, whose thread starts only once the
// message loop runs and ticks a frame after that: a new window stood empty on the screen for
// about 14 ms after the program was ready to draw it. From this call on, the window (on the
// desktop, not yet visible) is drawn as soon as the server first asks for its contents, at the
// first Expose once it is shown, after the work the program queued until its message loop began;
// every later frame comes at the ticks as before. Does nothing without an X display.
void drawFirstFrameOnceShown(juce::Component& window);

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
