/*
 * Keeps the glyphs of one text and redraws them while its key stays the same. drawFitted and
 * drawLine pack their arguments and the context's font into a key; arrangement returns the kept
 * glyphs for an equal key, or for one that keptLayoutFits accepts, and otherwise lays the text out
 * anew. An instance holds a single layout, so alternating two texts through it would lay out both
 * every time.
 */
#include "ui/controls/CachedTextLayout.h"

#include <algorithm>

namespace ostrel {

namespace {

// Aligned to the left: the toolkit moves the glyphs to the area's left edge whatever its width.
bool alignsLeft(int justification)
{
    return !juce::Justification(justification)
                .testFlags(juce::Justification::horizontallyCentred | juce::Justification::horizontallyJustified |
                           juce::Justification::right);
}

// juce::GlyphArrangement::addFittedText keeps a line that is no wider than its area, and is not
// squeezed below its least scale, as addLineOfText laid it out; only justifyGlyphs follows.
bool fittedLineKeptWhole(float lineWidth, float minimumScale, float width)
{
    return lineWidth > 0 && lineWidth * minimumScale < width && !(lineWidth > width);
}

} // namespace

bool CachedTextLayout::keptLayoutFits(const Key& key) const
{
    // Without a recorded fit the layout depends on its width, so any change means a new one.
    if (!key_ || !widthFit_)
        return false;
    // Giving the old key the new width leaves every other field to the comparison: position,
    // height, font and text must still match.
    auto same = *key_;
    same.area.setWidth(key.area.getWidth());
    if (!(same == key))
        return false;
    const float width = key.area.getWidth();
    if (key.fitted)
        return fittedLineKeptWhole(widthFit_->lineWidth, widthFit_->minimumScale, width);
    // addCurtailedLineOfText cuts the text at the first glyph that ends beyond the width plus one.
    return !(widthFit_->furthestAdvance > width + 1.0f);
}

const juce::GlyphArrangement& CachedTextLayout::arrangement(Key key)
{
    if (key_ && *key_ == key)
        return glyphs_;
    if (keptLayoutFits(key)) {
        // The new key is stored so that the next call at this width matches at once. The recorded
        // fit stays valid, as its measures do not depend on the area's width.
        key_ = std::move(key);
        return glyphs_;
    }
    glyphs_.clear();
    // Not every path below records a fit; a stale one would let a centred text be reused at the
    // wrong width.
    widthFit_.reset();
    const auto& a = key.area;
    if (key.fitted) {
        // A text with line breaks may take several lines, which a single line's width cannot
        // describe.
        if (alignsLeft(key.justification) && !key.text.containsAnyOf("\r\n")) {
            // addFittedText's own steps for a line that fits: laid out at the area's corner,
            // measured, then placed.
            juce::GlyphArrangement line;
            line.addLineOfText(key.font, key.text.trim(), a.getX(), a.getY());
            const int count = line.getNumGlyphs();
            // Zero stands for the font's default scale, which must be resolved before it is
            // compared.
            const float scale = key.minimumHorizontalScale == 0.0f
                                    ? juce::Font::getDefaultMinimumHorizontalScaleFactor()
                                    : key.minimumHorizontalScale;
            if (count > 0) {
                const float lineWidth = line.getGlyph(count - 1).getRight() - line.getGlyph(0).getLeft();
                // A line that does not fit falls through to addFittedText, which may squeeze, wrap
                // or shorten it, and no fit is recorded.
                if (fittedLineKeptWhole(lineWidth, scale, a.getWidth())) {
                    line.justifyGlyphs(0, count, a.getX(), a.getY(), a.getWidth(), a.getHeight(),
                                       juce::Justification(key.justification));
                    glyphs_ = std::move(line);
                    widthFit_ = WidthFit{lineWidth, scale, 0};
                    key_ = std::move(key);
                    return glyphs_;
                }
            }
        }
        glyphs_.addFittedText(key.font, key.text, a.getX(), a.getY(), a.getWidth(), a.getHeight(),
                              juce::Justification(key.justification), key.maximumLines, key.minimumHorizontalScale);
    } else {
        // Laid out at the origin first; justifyGlyphs then moves the line into the area.
        glyphs_.addCurtailedLineOfText(key.font, key.text, 0.0f, 0.0f, a.getWidth(), key.useEllipsesIfTooBig);
        glyphs_.justifyGlyphs(0, glyphs_.getNumGlyphs(), a.getX(), a.getY(), a.getWidth(), a.getHeight(),
                              juce::Justification(key.justification));
        if (alignsLeft(key.justification)) {
            // The advances addCurtailedLineOfText cut the text by.
            juce::Array<int> glyphNumbers;
            juce::Array<float> advances;
            key.font.getGlyphPositions(key.text, glyphNumbers, advances);
            // The first entry is the start of the first glyph, so the loop begins at 1. The
            // largest is sought because advances need not grow steadily. For a width of 50, a
            // furthest end of 51 is recorded and 51.5 is not.
            float furthest = 0;
            for (int i = 1; i < advances.size(); ++i)
                furthest = std::max(furthest, advances.getUnchecked(i));
            if (!(furthest > a.getWidth() + 1.0f))
                widthFit_ = WidthFit{0, 0, furthest};
        }
    }
    // `a` refers into `key`, so the key is moved only after its last use.
    key_ = std::move(key);
    return glyphs_;
}

void CachedTextLayout::drawFitted(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                  juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // Tested before the layout, so a text outside the clip region costs no layout and leaves the
    // kept one untouched.
    if (text.isEmpty() || area.isEmpty() || !g.getInternalContext().clipRegionIntersects(area))
        return;
    arrangement({true, g.getCurrentFont(), text, area.toFloat(), justification.getFlags(), maximumLines,
                 minimumHorizontalScale, false})
        .draw(g, {});
}

void CachedTextLayout::drawLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                juce::Justification justification, bool useEllipsesIfTooBig)
{
    // The area is rounded outwards for the clip test, so a partly covered pixel at its edge still
    // counts.
    if (text.isEmpty() || !g.getInternalContext().clipRegionIntersects(area.getSmallestIntegerContainer()))
        return;
    // Fields that this kind of drawing does not use get constants, so they cannot cause a
    // mismatch; the leading flag keeps the two kinds apart.
    arrangement({false, g.getCurrentFont(), text, area, justification.getFlags(), 0, 0, useEllipsesIfTooBig})
        .draw(g, {});
}

} // namespace ostrel
