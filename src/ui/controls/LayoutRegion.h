#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// Marks the frame of a part of a layout that several components make up (a header row, a grid of
// cards), so that layout measurements find it by its component ID. It draws nothing, takes no
// clicks or focus and is not announced to assistive technology; it is visible while the part is shown.
class LayoutRegion final : public juce::Component {
public:
    explicit LayoutRegion(const juce::String& componentID);

    // Places the region, or hides it when the part has no frame.
    void place(juce::Rectangle<int> frame);
};

} // namespace ostrel
