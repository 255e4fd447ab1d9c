#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostrel::chrome {

// The main window's chrome: the window's own background, the detail column's, the chosen
// section's blue and the separators' blue, shared by the window, its sidebar, its top strip and
// its alerts.
inline const juce::Colour windowBackground = juce::Colour::fromFloatRGBA(0.018f, 0.023f, 0.032f, 1.0f);
inline const juce::Colour detailBackground = juce::Colour::fromFloatRGBA(0.028f, 0.04f, 0.061f, 1.0f);
inline const juce::Colour accentBlue = juce::Colour::fromFloatRGBA(0.04f, 0.365f, 0.79f, 1.0f);
inline const juce::Colour separatorBlue = juce::Colour::fromFloatRGBA(0.09f, 0.415f, 0.76f, 1.0f);

} // namespace ostrel::chrome
