#pragma once

#include "editor/presentation/PCM91NativePresetMenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The entries of a Native Presets menu as the toolkit's menu; a chosen entry runs its action
// after the menu has closed. Main thread only.
juce::PopupMenu pcm91NativePresetMenu(const PCM91NativePresetMenuItems& items);

} // namespace ostrel
