#pragma once

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace ostrel::librarylook {

// The library views' colours and text helpers: the theme's fixed colours as the toolkit's.
inline const juce::Colour darkestPanel = PCM91Theme::colour(PCM91Palette::backgroundPanel);
inline const juce::Colour panel = PCM91Theme::colour(PCM91Palette::surfaceLow);
inline const juce::Colour fieldBackground = PCM91Theme::colour(PCM91Palette::surfaceHigh);
inline const juce::Colour blue = PCM91Theme::colour(PCM91Palette::accentBlue);
inline const juce::Colour cyan = PCM91Theme::colour(PCM91Palette::accentCyan);
inline const juce::Colour amber = PCM91Theme::colour(PCM91Palette::offlineAmber);
inline const juce::Colour secondary = juce::Colours::white.withAlpha(0.6f);

inline juce::String text(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), int(utf8.size()));
}

inline std::string utf8(const juce::String& s)
{
    return s.toStdString();
}

// A label in the caption size, secondary unless told otherwise.
inline void caption(juce::Label& label, juce::Colour colour = secondary)
{
    label.setFont(juce::Font(12.0f));
    label.setColour(juce::Label::textColourId, colour);
    label.setInterceptsMouseClicks(false, false);
}

} // namespace ostrel::librarylook
