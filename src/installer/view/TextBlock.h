#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// A piece of text that wraps onto as many lines as it needs at the width it is given, or stays on
// one line with the middle left out ("/home/ada/…/lib") when it is too long.
class TextBlock final : public juce::Component {
public:
    enum class Mode { wrapping, oneLineMiddleTruncated };

    TextBlock();

    void setText(const juce::String& text);
    void setFont(const juce::Font& font);
    void setTextColour(juce::Colour colour);
    void setMode(Mode mode);

    const juce::String& getText() const { return text_; }
    // The height the text takes at this width.
    int heightForWidth(int width) const;

    // The text shortened in the middle with an ellipsis until it fits the width.
    static juce::String middleTruncated(const juce::String& text, const juce::Font& font, float width);

    void paint(juce::Graphics& g) override;

private:
    juce::AttributedString attributed(int width) const;

    juce::String text_;
    juce::Font font_{14.0f};
    juce::Colour colour_{juce::Colours::black};
    Mode mode_ = Mode::wrapping;
};

} // namespace ostrel
