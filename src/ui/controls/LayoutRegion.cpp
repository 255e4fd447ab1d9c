/*
 * Turns a component into an inert frame holder; a frame of 200 × 0 counts as empty and hides it.
 */
#include "ui/controls/LayoutRegion.h"

namespace ostrel {

LayoutRegion::LayoutRegion(const juce::String& componentID)
{
    setComponentID(componentID);
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    setAccessible(false);
}

void LayoutRegion::place(juce::Rectangle<int> frame)
{
    setVisible(!frame.isEmpty());
    setBounds(frame);
}

} // namespace ostrel
