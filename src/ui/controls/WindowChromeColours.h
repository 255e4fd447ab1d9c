#pragma once

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

#include <juce_graphics/juce_graphics.h>

namespace ostrel::chrome {

// The main window's chrome: the window's own background, the detail column's, the chosen
// section's blue and the separators' blue, shared by the window, its sidebar, its top strip and
// its alerts.
inline const juce::Colour windowBackground = PCM91Theme::colour(PCM91Palette::backgroundDeep);
inline const juce::Colour detailBackground = PCM91Theme::colour(PCM91Palette::backgroundPanel);
inline const juce::Colour accentBlue = PCM91Theme::colour(PCM91Palette::accentBlue);
inline const juce::Colour separatorBlue = PCM91Theme::colour(PCM91Palette::borderBlue);

} // namespace ostrel::chrome
