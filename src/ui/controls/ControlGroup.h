#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// Controls laid out side by side that a resize moves together: the group gets the new frame, one
// frame, while the controls keep theirs inside it (a changed frame of a shown component costs a
// round trip to the display server). It draws nothing, lets clicks through to its controls, takes
// no focus and is not a node of its own for assistive technology: its controls stand in its parent.
class ControlGroup final : public juce::Component {
public:
    ControlGroup();
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

} // namespace ostrel
