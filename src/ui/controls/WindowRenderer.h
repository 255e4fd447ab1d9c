#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace ostrel {

// The glyphs a window has drawn, each as the toolkit's renderer makes and keeps it: the face's
// edge table at the font's height and width, and whether the face snaps it to whole pixels. The
// toolkit keeps its glyphs in one short list that it searches from the start for every glyph drawn,
// and it lets that list grow only once a third of its look-ups miss; a window of many labels
// misses in every frame of a live resize and makes those glyphs again. Here every glyph is kept
// (up to a bound), found by its font and then its number. Used on the message thread only.
class WindowGlyphs {
public:
    struct Glyph {
        std::unique_ptr<juce::EdgeTable> edgeTable; // none for a glyph without ink (a space)
        bool snapsToPixel = false;
    };

    // The glyph `glyphNumber` of `font`, made at its first use.
    const Glyph& find(const juce::Font& font, int glyphNumber);

private:
    struct FontGlyphs {
        juce::Font font;
        std::unordered_map<int, Glyph> glyphs;
    };
    static constexpr size_t glyphsKept = 8192;
    std::vector<std::unique_ptr<FontGlyphs>> fonts_;
    FontGlyphs* last_ = nullptr;
    size_t count_ = 0;
};

// The toolkit's software renderer for a window's frames, with the same pixels, two of its steps
// done with less work: a linear gradient (the preset header's, the connection bar's) looks its
// colours up once per column or row instead of once per pixel, and copies them where they cover a
// pixel whole and opaque, which is what blending them would give; and glyphs come from
// `WindowGlyphs`. Every other case is the toolkit's own.
class WindowRenderer final : public juce::LowLevelGraphicsSoftwareRenderer {
public:
    WindowRenderer(const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& clip,
                   WindowGlyphs& glyphs);

    void fillRect(const juce::Rectangle<int>& area, bool replaceExistingContents) override;
    using juce::LowLevelGraphicsSoftwareRenderer::fillRect;
    void fillPath(const juce::Path& path, const juce::AffineTransform& transform) override;
    void drawGlyph(int glyphNumber, const juce::AffineTransform& transform) override;

private:
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using Regions = juce::RenderingHelpers::ClipRegions<State>;
    // The toolkit's last step of a fill of `shape` in the current gradient.
    void fillWithGradient(Regions::Base::Ptr shape);

    WindowGlyphs& glyphs_;
};

} // namespace ostrel
