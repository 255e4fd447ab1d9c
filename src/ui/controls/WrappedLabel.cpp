/*
 * Measures and breaks text by letting the toolkit lay it out and reading the result back.
 * wrappedLabelHeight and wrapAtWords walk the placed glyphs and take each change of baseline as a
 * new line. WordWrappingLabel builds a word-wrapped text layout instead, and uses the same one for
 * measuring and painting, so the height it reports matches what it draws at that width.
 */
#include "ui/controls/WrappedLabel.h"

#include <cmath>

namespace ostrel {
namespace {

// The glyphs of `text` laid out the way a label lays out a text of several lines.
juce::GlyphArrangement justifiedGlyphs(const juce::Font& font, const juce::String& text, float width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, text, 0.0f, 0.0f, width, juce::Justification::topLeft);
    return glyphs;
}

// The first glyph opens a line whatever its baseline; after that a shift of more than half a pixel
// does.
bool startsLine(const juce::PositionedGlyph& glyph, int lines, float baseline)
{
    return lines == 0 || std::abs(glyph.getBaselineY() - baseline) > 0.5f;
}

} // namespace

int wrappedLabelHeight(juce::Label& label, int width)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont(label);
    const auto border = look.getLabelBorderSize(label);
    const int inner = std::max(1, width - border.getLeftAndRight());
    // The look lays a label out in lines of the font's height; count the lines the text takes there.
    auto glyphs = justifiedGlyphs(font, label.getText(), float(inner));
    int lines = 0;
    float baseline = 0.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
        const auto& glyph = glyphs.getGlyph(i);
        if (startsLine(glyph, lines, baseline)) {
            ++lines;
            baseline = glyph.getBaselineY();
        }
    }
    // Three lines of a font 15 high in a border of 1 above and below give 45 + 2 + 1 = 48. An
    // empty text still gets the height of one line.
    return int(std::ceil(float(std::max(1, lines)) * font.getHeight())) + border.getTopAndBottom() + 1;
}

WordWrappedText wrapAtWords(const juce::Font& font, const juce::String& text, float width)
{
    auto glyphs = justifiedGlyphs(font, text.trim(), width);
    WordWrappedText wrapped;
    float baseline = 0.0f;
    juce::String line;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
        const auto& glyph = glyphs.getGlyph(i);
        // Whitespace never opens a line: it joins the line being gathered and is trimmed off its
        // end. Empty text therefore gives no lines at all.
        if (!glyph.isWhitespace() && startsLine(glyph, wrapped.lines, baseline)) {
            if (wrapped.lines > 0)
                wrapped.text << line.trimEnd() << "\n";
            line.clear();
            ++wrapped.lines;
            baseline = glyph.getBaselineY();
        }
        line << juce::String::charToString(glyph.getCharacter());
    }
    wrapped.text << line.trimEnd();
    return wrapped;
}

WordWrappedText wrapAtWords(const juce::Font& font, const juce::String& text, float width, int maxLines)
{
    auto wrapped = wrapAtWords(font, text, width);
    maxLines = std::max(1, maxLines);
    if (wrapped.lines <= maxLines)
        return wrapped;
    auto lines = juce::StringArray::fromLines(wrapped.text);
    lines.removeRange(maxLines, lines.size());
    const juce::String ellipsis = juce::String::fromUTF8("\u2026");
    auto last = lines[maxLines - 1];
    // Whole words go first, then single characters once no space is left to cut at: "Save the
    // preset" becomes "Save the", "Save", then "Sav". Each pass shortens the text, so the loop
    // ends, at worst with the ellipsis alone.
    while (last.isNotEmpty() && font.getStringWidthFloat(last + ellipsis) > width) {
        const int space = last.lastIndexOfChar(' ');
        last = space > 0 ? last.substring(0, space).trimEnd() : last.dropLastCharacters(1);
    }
    lines.set(maxLines - 1, last + ellipsis);
    return {lines.joinIntoString("\n"), maxLines};
}

// Replaces the label's own painting, so only the text is drawn, over the full bounds without the
// label's border.
void WordWrappingLabel::paint(juce::Graphics& g)
{
    layout(getWidth()).draw(g, getLocalBounds().toFloat());
}

int WordWrappingLabel::heightForWidth(int width) const
{
    return int(std::ceil(layout(width).getHeight()));
}

juce::TextLayout WordWrappingLabel::layout(int width) const
{
    juce::AttributedString text(getText());
    text.setFont(getFont());
    text.setColour(findColour(juce::Label::textColourId));
    text.setJustification(getJustificationType());
    text.setWordWrap(juce::AttributedString::byWord);
    juce::TextLayout result;
    result.createLayout(text, float(width));
    return result;
}

} // namespace ostrel
