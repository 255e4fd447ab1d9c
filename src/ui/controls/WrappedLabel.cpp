#include "ui/controls/WrappedLabel.h"

#include <cmath>

namespace ostrel {

int wrappedLabelHeight(juce::Label& label, int width)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont(label);
    const auto border = look.getLabelBorderSize(label);
    const int inner = std::max(1, width - border.getLeftAndRight());
    // The look lays a label out in lines of the font's height; count the lines the text takes there.
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, label.getText(), 0.0f, 0.0f, float(inner), juce::Justification::topLeft);
    int lines = 0;
    float baseline = 0.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
        const auto& glyph = glyphs.getGlyph(i);
        if (lines == 0 || std::abs(glyph.getBaselineY() - baseline) > 0.5f) {
            ++lines;
            baseline = glyph.getBaselineY();
        }
    }
    return int(std::ceil(float(std::max(1, lines)) * font.getHeight())) + border.getTopAndBottom() + 1;
}

} // namespace ostrel
