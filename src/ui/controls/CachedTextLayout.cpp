#include "ui/controls/CachedTextLayout.h"

namespace ostrel {

const juce::GlyphArrangement& CachedTextLayout::arrangement(Key key)
{
    if (key_ && *key_ == key)
        return glyphs_;
    glyphs_.clear();
    const auto& a = key.area;
    if (key.fitted) {
        glyphs_.addFittedText(key.font, key.text, a.getX(), a.getY(), a.getWidth(), a.getHeight(),
                              juce::Justification(key.justification), key.maximumLines, key.minimumHorizontalScale);
    } else {
        glyphs_.addCurtailedLineOfText(key.font, key.text, 0.0f, 0.0f, a.getWidth(), key.useEllipsesIfTooBig);
        glyphs_.justifyGlyphs(0, glyphs_.getNumGlyphs(), a.getX(), a.getY(), a.getWidth(), a.getHeight(),
                              juce::Justification(key.justification));
    }
    key_ = std::move(key);
    return glyphs_;
}

void CachedTextLayout::drawFitted(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                  juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty() || !g.getInternalContext().clipRegionIntersects(area))
        return;
    arrangement({true, g.getCurrentFont(), text, area.toFloat(), justification.getFlags(), maximumLines,
                 minimumHorizontalScale, false})
        .draw(g, {});
}

void CachedTextLayout::drawLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                juce::Justification justification, bool useEllipsesIfTooBig)
{
    if (text.isEmpty() || !g.getInternalContext().clipRegionIntersects(area.getSmallestIntegerContainer()))
        return;
    arrangement({false, g.getCurrentFont(), text, area, justification.getFlags(), 0, 0, useEllipsesIfTooBig})
        .draw(g, {});
}

} // namespace ostrel
