/*
 * Draws a window's frames in software, taking over linear gradient fills and glyphs that are moved
 * or scaled but not turned, and leaving the rest to the base class. fillRect and fillPath turn
 * their area into a region for fillWithGradient, which cuts it to the clip, builds the colour
 * table and sweeps the region with LinearGradientFill. drawGlyph works out the font at the
 * context's scale and takes the outline from WindowGlyphs. That store is held by reference, so it
 * must outlive the renderer.
 */
#include "ui/controls/WindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ostrel {

namespace {

using juce::PixelARGB;

// The toolkit's filler of a linear gradient (its colour at a pixel, blended in at the pixel's
// coverage), with the colours of a gradient along x looked up once per column of the shape and
// those of one along y once per row. Where a pixel is covered whole by an opaque colour, blending
// leaves that colour: it is copied.
struct LinearGradientFill : juce::RenderingHelpers::GradientPixelIterators::Linear {
    // `area` must span each column the fill will be asked for, since columns_ is indexed from its
    // left edge without a check. The base keeps the pointer to `colours`, so the table must
    // outlive this object.
    LinearGradientFill(const juce::Image::BitmapData& destination, const juce::ColourGradient& gradient,
                       const juce::AffineTransform& transform, const PixelARGB* colours, int numColours,
                       juce::Rectangle<int> area)
        : Linear(gradient, transform, colours, numColours - 1), destination_(destination), left_(area.getX()),
          opaque_(std::all_of(colours, colours + numColours, [](PixelARGB c) { return c.getAlpha() == 0xff; }))
    {
        // When both points coincide the gradient is vertical and horizontal at once, and vertical
        // wins, as in the toolkit. A colour along x does not depend on the row, so the table can
        // be filled before a row is set: an area from x 40 to 43 stores the colours of 40, 41 and
        // 42.
        if (!vertical && horizontal) {
            columns_.resize(size_t(std::max(0, area.getWidth())));
            for (int x = area.getX(); x < area.getRight(); ++x)
                columns_[size_t(x - left_)] = Linear::getPixel(x);
        }
    }

    forcedinline PixelARGB colourAt(int x) const noexcept
    {
        return !vertical && horizontal ? columns_[size_t(x - left_)] : Linear::getPixel(x);
    }

    // Must run before any pixel of row y: it sets the line the other handlers write to and, for a
    // gradient along y, the row's one colour.
    forcedinline void setEdgeTableYPos(int y) noexcept
    {
        line_ = reinterpret_cast<PixelARGB*>(destination_.getLinePointer(y));
        Linear::setY(y);
    }

    forcedinline void handleEdgeTablePixel(int x, int alphaLevel) const noexcept
    {
        line_[x].blend(colourAt(x), uint32_t(alphaLevel));
    }

    forcedinline void handleEdgeTablePixelFull(int x) const noexcept { line_[x].blend(colourAt(x)); }

    void handleEdgeTableLine(int x, int width, int alphaLevel) const noexcept
    {
        if (alphaLevel >= 0xff) {
            handleEdgeTableLineFull(x, width);
            return;
        }
        for (const int end = x + width; x < end; ++x)
            line_[x].blend(colourAt(x), uint32_t(alphaLevel));
    }

    void handleEdgeTableLineFull(int x, int width) const noexcept
    {
        if (opaque_ && vertical) {
            std::fill_n(line_ + x, width, linePix);
        } else if (opaque_ && horizontal) {
            // With left_ at 40, a run of 10 from x 45 copies entries 5 to 14. A plain copy needs
            // pixels packed as PixelARGB, which fillWithGradient checks first.
            std::memcpy(line_ + x, columns_.data() + (x - left_), size_t(width) * sizeof(PixelARGB));
        } else {
            for (const int end = x + width; x < end; ++x)
                line_[x].blend(colourAt(x));
        }
    }

    void handleEdgeTableRectangle(int x, int y, int width, int height, int alphaLevel) noexcept
    {
        while (--height >= 0) {
            setEdgeTableYPos(y++);
            handleEdgeTableLine(x, width, alphaLevel);
        }
    }

    void handleEdgeTableRectangleFull(int x, int y, int width, int height) noexcept
    {
        while (--height >= 0) {
            setEdgeTableYPos(y++);
            handleEdgeTableLineFull(x, width);
        }
    }

private:
    const juce::Image::BitmapData& destination_;
    PixelARGB* line_ = nullptr;
    int left_;
    bool opaque_;
    std::vector<PixelARGB> columns_;
};

} // namespace

// The reference holds until a later call reaches the bound and clears the store, so use it before
// asking for another glyph.
const WindowGlyphs::Glyph& WindowGlyphs::find(const juce::Font& font, int glyphNumber)
{
    // Labels draw their glyphs run by run in one font: the last font is asked first.
    if (last_ == nullptr || !(last_->font == font)) {
        const auto found =
            std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& kept) { return kept->font == font; });
        if (found != fonts_.end()) {
            last_ = found->get();
        } else {
            // Each font's glyphs sit behind a pointer, so last_ stays valid when the vector grows.
            fonts_.push_back(std::make_unique<FontGlyphs>(FontGlyphs{font, {}}));
            last_ = fonts_.back().get();
        }
    }
    if (const auto kept = last_->glyphs.find(glyphNumber); kept != last_->glyphs.end())
        return kept->second;
    // count_ runs over all fonts and is tested only when a glyph must be made. Clearing frees what
    // last_ points at, so the font is entered again at once.
    if (count_ >= glyphsKept) {
        // A window that has shown this many glyphs starts again from the ones it shows now.
        fonts_.clear();
        fonts_.push_back(std::make_unique<FontGlyphs>(FontGlyphs{font, {}}));
        last_ = fonts_.back().get();
        count_ = 0;
    }
    // As the toolkit's renderer makes a glyph: the face's outline at the font's height and width.
    Glyph glyph;
    const auto typeface = font.getTypefacePtr();
    glyph.snapsToPixel = typeface->isHinted();
    const auto height = font.getHeight();
    // Height 15 with a horizontal scale of 0.8 scales the outline by 12 across and 15 down. A null
    // result is kept and counted too, so a space is not made again.
    glyph.edgeTable.reset(typeface->getEdgeTableForGlyph(
        glyphNumber, juce::AffineTransform::scale(height * font.getHorizontalScale(), height), height));
    ++count_;
    return last_->glyphs.emplace(glyphNumber, std::move(glyph)).first->second;
}

WindowRenderer::WindowRenderer(const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& clip,
                               WindowGlyphs& glyphs)
    : juce::LowLevelGraphicsSoftwareRenderer(image, origin, clip), glyphs_(glyphs)
{
}

void WindowRenderer::fillRect(const juce::Rectangle<int>& area, bool replaceExistingContents)
{
    auto& state = *stack;
    // With an offset of (10, 5), an area of 100 by 20 at the origin moves to (10, 5), and clip
    // bounds of 60 by 40 cut it to 50 by 20. replaceExistingContents plays no part on this path.
    if (state.clip != nullptr && state.fillType.isGradient() && state.transform.isOnlyTranslated) {
        // The toolkit's steps for a gradient over whole pixels: the area within the clip's bounds.
        const auto clipped = state.clip->getClipBounds().getIntersection(state.transform.translated(area));
        if (!clipped.isEmpty())
            fillWithGradient(*new Regions::RectangleListRegion(clipped));
        return;
    }
    juce::LowLevelGraphicsSoftwareRenderer::fillRect(area, replaceExistingContents);
}

void WindowRenderer::fillPath(const juce::Path& path, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    if (state.clip == nullptr || !state.fillType.isGradient()) {
        juce::LowLevelGraphicsSoftwareRenderer::fillPath(path, transform);
        return;
    }
    // The toolkit's steps for a path: its edge table over the clip's bounds, if it reaches them.
    const auto placed = state.transform.getTransformWith(transform);
    const auto bounds = state.clip->getClipBounds();
    if (path.getBoundsTransformed(placed).getSmallestIntegerContainer().intersects(bounds))
        fillWithGradient(*new Regions::EdgeTableRegion(bounds, path, placed));
}

void WindowRenderer::fillWithGradient(Regions::Base::Ptr shape)
{
    auto& state = *stack;
    // Both callers have checked that there is a clip, but used only its bounding box. This cuts
    // the shape to the clip itself; null means nothing is left.
    shape = state.clip->applyClipTo(shape);
    if (shape == nullptr)
        return;
    // A copy, because the opacity and points change below and the saved state's gradient must not.
    auto gradient = *state.fillType.gradient;
    gradient.multiplyOpacity(state.fillType.getOpacity());
    // The half pixel makes whole coordinates read the colour at pixel centres: with an offset of
    // 10, a gradient from 0 to 100 runs from 9.5 to 109.5, so pixel 10 lies 0.5 along it.
    auto transform = state.transform.getTransformWith(state.fillType.transform).translated(-0.5f, -0.5f);
    const bool isIdentity = transform.isOnlyTranslation();
    if (isIdentity) {
        gradient.point1.applyTransform(transform);
        gradient.point2.applyTransform(transform);
        transform = {};
    }
    auto* edgeTable = dynamic_cast<Regions::EdgeTableRegion*>(shape.get());
    auto* rectangles = dynamic_cast<Regions::RectangleListRegion*>(shape.get());
    const juce::Image::BitmapData pixels(state.image, juce::Image::BitmapData::readWrite);
    if (gradient.isRadial || pixels.pixelFormat != juce::Image::ARGB ||
        pixels.pixelStride != int(sizeof(PixelARGB)) || (edgeTable == nullptr && rectangles == nullptr)) {
        shape->fillAllWithGradient(state, gradient, transform, isIdentity);
        return;
    }
    juce::HeapBlock<PixelARGB> colours;
    const int count = gradient.createLookupTable(transform, colours);
    if (edgeTable != nullptr) {
        LinearGradientFill fill(pixels, gradient, transform, colours, count, edgeTable->edgeTable.getMaximumBounds());
        edgeTable->edgeTable.iterate(fill);
    } else {
        LinearGradientFill fill(pixels, gradient, transform, colours, count, rectangles->clip.getBounds());
        rectangles->iterate(fill);
    }
}

void WindowRenderer::drawGlyph(int glyphNumber, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    if (state.clip == nullptr)
        return;
    if (!transform.isOnlyTranslation() || state.transform.isRotated) {
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(glyphNumber, transform);
        return;
    }
    // The toolkit's steps for a glyph it keeps: the font scaled as the context is, the position
    // snapped where the face asks it.
    juce::Point<float> position(transform.getTranslationX(), transform.getTranslationY());
    const WindowGlyphs::Glyph* glyph = nullptr;
    if (state.transform.isOnlyTranslated) {
        position += state.transform.offset.toFloat();
        glyph = &glyphs_.find(state.font, glyphNumber);
    } else {
        position = state.transform.transformed(position);
        juce::Font scaled(state.font);
        // At a context scale of 3 across and 2 down, a font 15 high becomes 30 high with a
        // horizontal scale of 1.5. The scaled font is the store's key, so each scale has its own
        // glyphs.
        scaled.setHeight(state.font.getHeight() * state.transform.complexTransform.mat11);
        const auto xScale = state.transform.complexTransform.mat00 / state.transform.complexTransform.mat11;
        if (std::abs(xScale - 1.0f) > 0.01f)
            scaled.setHorizontalScale(xScale);
        glyph = &glyphs_.find(scaled, glyphNumber);
    }
    // Snapping takes 10.4 to 10 and 10.5 to 11. Without it x keeps its fraction, while y is
    // rounded to a whole row either way.
    if (glyph->snapsToPixel)
        position.x = std::floor(position.x + 0.5f);
    if (glyph->edgeTable != nullptr)
        state.fillEdgeTable(*glyph->edgeTable, position.x, juce::roundToInt(position.y));
}

} // namespace ostrel
