#pragma once

#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// A text button whose label starts with a symbol drawn as a path, like Read's arrow down to a bar
// and Send's arrow up to one: the window's fonts have no glyph for them. Under the editor's theme
// the theme draws the label; under the toolkit's own look the button draws it in that look's font
// and text colour, where the toolkit would have put the text.
class LeadingSymbolButton final : public juce::TextButton {
public:
    LeadingSymbolButton(const juce::String& text, PCM91Theme::LeadingSymbol symbol);

    // Where the symbol is drawn, in the button's own coordinates.
    juce::Rectangle<float> symbolBounds();

    void paintButton(juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    juce::Font labelFont();
    juce::Rectangle<float> labelArea(const juce::Font& font);
};

} // namespace ostrel
