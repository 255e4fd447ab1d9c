#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// The application's icon, drawn from the same picture the desktop entry installs, for the windows
// that show it (About).
std::unique_ptr<juce::Drawable> makeApplicationIcon();

} // namespace ostrel
