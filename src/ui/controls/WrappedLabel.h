#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The height a label needs to show its whole text at `width`, broken into as many lines as it
// takes: what a view gives a sentence the user must read instead of cutting it.
int wrappedLabelHeight(juce::Label& label, int width);

} // namespace ostrel
