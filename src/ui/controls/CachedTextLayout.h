#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ostrel {

// One text's glyphs laid out in one area, kept while neither the text, its font nor the area
// changes, and drawn exactly as the toolkit's own text drawing draws them. The toolkit keeps 128
// laid-out texts for the whole program and finds each by comparing fonts and strings, which costs
// more than the drawing itself in a window that shows several hundred texts. A text aligned to the
// left that fits its area is kept also while only the area's width changes (as in every frame of
// a live resize), for the toolkit places it alike at any width it fits.
class CachedTextLayout {
public:
    // As juce::Graphics::drawFittedText, in the context's current font.
    void drawFitted(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                    juce::Justification justification, int maximumLines, float minimumHorizontalScale);
    // As juce::Graphics::drawText, in the context's current font.
    void drawLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, bool useEllipsesIfTooBig);

private:
    struct Key {
        bool fitted = false;
        juce::Font font;
        juce::String text;
        juce::Rectangle<float> area;
        int justification = 0;
        int maximumLines = 0;
        float minimumHorizontalScale = 0;
        bool useEllipsesIfTooBig = false;
        bool operator==(const Key&) const = default;
    };

    // Lays the text out again only when `key` differs from the last one by more than a width at
    // which the kept layout stays the toolkit's.
    const juce::GlyphArrangement& arrangement(Key key);
    // Whether the kept layout is the toolkit's for `key` too.
    bool keptLayoutFits(const Key& key) const;

    std::optional<Key> key_;
    juce::GlyphArrangement glyphs_;
    // For a left-aligned text laid out whole on one line: the narrowest width at which the
    // toolkit lays it out the same.
    struct WidthFit {
        float lineWidth = 0;       // drawFitted: the line's width before it is placed
        float minimumScale = 0;    // drawFitted: the squeeze the toolkit would allow
        float furthestAdvance = 0; // drawLine: where the furthest glyph ends
    };
    std::optional<WidthFit> widthFit_;
};

} // namespace ostrel
