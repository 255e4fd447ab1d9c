/*
 * Passes clicks through to the children while the container itself takes none and has no
 * accessibility node.
 */
#include "ui/controls/ControlGroup.h"

namespace ostrel {

ControlGroup::ControlGroup()
{
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(false);
}

std::unique_ptr<juce::AccessibilityHandler> ControlGroup::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::ignored);
}

} // namespace ostrel
