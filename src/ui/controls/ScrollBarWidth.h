#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace ostrel {

// The size a viewport's content is laid out at: the view's whole width, or that less the scroll
// bar's thickness when the content stands taller than the view. It is decided before the viewport
// shows or hides its bar, which lays nothing out again, so the content keeps its right margin
// beside the bar whichever way the bar went. `heightAt` measures the content at a width.
template <typename HeightAt>
juce::Point<int> contentSizeBesideScrollBar(const juce::Viewport& viewport, HeightAt&& heightAt)
{
    int width = std::max(1, viewport.getWidth());
    int height = heightAt(width);
    if (height > viewport.getHeight()) {
        width = std::max(1, width - viewport.getScrollBarThickness());
        height = heightAt(width);
    }
    return {width, height};
}

} // namespace ostrel
