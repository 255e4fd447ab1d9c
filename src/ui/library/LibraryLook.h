#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace ostrel::librarylook {

// The library views' colours and text helpers: the theme's fixed colours as the toolkit's.
inline const juce::Colour darkestPanel = juce::Colour::fromFloatRGBA(0.028f, 0.04f, 0.061f, 1.0f);
inline const juce::Colour panel = juce::Colour::fromFloatRGBA(0.045f, 0.065f, 0.095f, 1.0f);
inline const juce::Colour fieldBackground = juce::Colour::fromFloatRGBA(0.065f, 0.09f, 0.135f, 1.0f);
inline const juce::Colour blue = juce::Colour::fromFloatRGBA(0.04f, 0.365f, 0.79f, 1.0f);
inline const juce::Colour cyan = juce::Colour::fromFloatRGBA(0.21f, 0.89f, 1.0f, 1.0f);
inline const juce::Colour amber = juce::Colour::fromFloatRGBA(1.0f, 0.8f, 0.16f, 1.0f);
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
