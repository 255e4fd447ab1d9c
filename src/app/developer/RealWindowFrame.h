#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel::RealWindowFrame {

struct Times {
    double layoutMilliseconds = 0; // the new size through the peer and the views' layout, which it runs at once
    double paintMilliseconds = 0;  // the refreshes that queued, the peer's paint and blit, until the server has it
};

// One frame of a live resize of a window on the desktop, as the window system drives it: the
// peer takes the new size (the toolkit lays the views out at once), what that queued runs, then
// the peer paints and blits, and the frame ends when the display server has drawn it.
Times resize(juce::Component& window, int width, int height);
// The rest of a frame after a change made to the shown window's views: what the change queued
// runs, the peer paints and blits, until the display server has drawn it. Milliseconds.
double present(juce::Component& window);

} // namespace ostrel::RealWindowFrame
