/*
 * Paints a text either word-wrapped or on one line shortened in the middle, and tells its parent
 * how tall it would be at a given width. Measuring and painting build the same attributed string,
 * so the reported height fits what is drawn.
 */
#include "installer/view/TextBlock.h"

#include <cmath>

namespace ostrel {

TextBlock::TextBlock()
{
    setInterceptsMouseClicks(false, false);
}

void TextBlock::setText(const juce::String& text)
{
    if (text != text_) {
        text_ = text;
        // Makes the text available to screen readers as the component's title.
        setTitle(text);
        repaint();
    }
}

void TextBlock::setFont(const juce::Font& font)
{
    font_ = font;
    repaint();
}

void TextBlock::setTextColour(juce::Colour colour)
{
    colour_ = colour;
    repaint();
}

void TextBlock::setMode(Mode mode)
{
    mode_ = mode;
    repaint();
}

juce::AttributedString TextBlock::attributed(int width) const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(juce::Justification::topLeft);
    // Shortening happens per width, so getText() can still give the full text.
    text.append(mode_ == Mode::wrapping ? text_ : middleTruncated(text_, font_, float(width)), font_, colour_);
    return text;
}

int TextBlock::heightForWidth(int width) const
{
    // An empty block still reports one line.
    if (mode_ == Mode::oneLineMiddleTruncated || text_.isEmpty())
        return int(std::ceil(font_.getHeight()));
    juce::TextLayout layout;
    layout.createLayout(attributed(width), float(width));
    return int(std::ceil(layout.getHeight()));
}

juce::String TextBlock::middleTruncated(const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat(text) <= width)
        return text;
    const juce::String ellipsis = juce::String::fromUTF8("…");
    // Drop characters from the middle until it fits, keeping both ends.
    for (int keep = text.length() - 1; keep > 0; --keep) {
        // The head gets the odd character: "abcdefghij" with 5 kept becomes "abc…ij".
        const int head = (keep + 1) / 2;
        const auto candidate = text.substring(0, head) + ellipsis + text.substring(text.length() - (keep - head));
        if (font.getStringWidthFloat(candidate) <= width)
            return candidate;
    }
    // Returned even if it is too wide itself.
    return ellipsis;
}

void TextBlock::paint(juce::Graphics& g)
{
    juce::TextLayout layout;
    layout.createLayout(attributed(getWidth()), float(getWidth()));
    layout.draw(g, getLocalBounds().toFloat());
}

} // namespace ostrel
