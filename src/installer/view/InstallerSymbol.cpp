/*
 * Draws small vector symbols and an emblem with JUCE paths, scaled to the component's size. The
 * kind is fixed at construction and picks the drawing, while the colour can change later and
 * triggers a repaint. Painting first fits a centred square into the bounds, then either hands that
 * square to the emblem routine or draws one symbol in proportions of it.
 */
#include "installer/view/InstallerSymbol.h"

namespace ostrel {

InstallerSymbol::InstallerSymbol(Kind kind, juce::Colour colour) : kind_(kind), colour_(colour)
{
    // Clicks pass through to whatever lies behind, so a symbol takes none away from a control it
    // overlaps.
    setInterceptsMouseClicks(false, false);
}

void InstallerSymbol::setColour(juce::Colour colour)
{
    colour_ = colour;
    repaint();
}

void InstallerSymbol::paint(juce::Graphics& g)
{
    // The shorter side sets the scale: bounds of 24 by 16 give a 16 by 16 square starting 4 pixels
    // from the left, so the drawing is not stretched.
    const auto side = float(juce::jmin(getWidth(), getHeight()));
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre(side, side);
    if (kind_ == Kind::applicationIcon) {
        paintApplicationIcon(g, area);
        return;
    }
    const auto box = area.reduced(side * 0.06f);
    // At 16 pixels the line is 1.44 wide; below about 13.3 the minimum of 1.2 takes over and keeps
    // tiny symbols legible.
    const float stroke = juce::jmax(1.2f, side * 0.09f);
    g.setColour(colour_);

    switch (kind_) {
    case Kind::folder: {
        juce::Path folder;
        const auto body = box.withTrimmedTop(box.getHeight() * 0.22f).withTrimmedBottom(box.getHeight() * 0.08f);
        // The tab rises from the body's top left corner, runs along 38% of the width and slopes
        // back down at 48%. The body follows as a sub-path of its own, so one stroke call draws
        // both outlines.
        folder.startNewSubPath(body.getX(), body.getY());
        folder.lineTo(body.getX(), box.getY() + box.getHeight() * 0.1f);
        folder.lineTo(body.getX() + body.getWidth() * 0.38f, box.getY() + box.getHeight() * 0.1f);
        folder.lineTo(body.getX() + body.getWidth() * 0.48f, body.getY());
        folder.closeSubPath();
        folder.addRoundedRectangle(body, side * 0.08f);
        g.strokePath(folder, juce::PathStrokeType(stroke, juce::PathStrokeType::curved));
        break;
    }
    case Kind::info: {
        // A stroke is centred on its outline, so the ring is pulled in by half the line width to
        // stay inside the box.
        g.drawEllipse(box.reduced(stroke * 0.5f), stroke);
        const auto centreX = box.getCentreX();
        g.fillEllipse(centreX - stroke * 0.6f, box.getY() + box.getHeight() * 0.24f, stroke * 1.2f, stroke * 1.2f);
        g.fillRoundedRectangle(centreX - stroke * 0.5f, box.getY() + box.getHeight() * 0.42f, stroke,
                               box.getHeight() * 0.34f, stroke * 0.4f);
        break;
    }
    case Kind::warning:
    case Kind::warningFilled: {
        juce::Path triangle;
        triangle.addTriangle(box.getCentreX(), box.getY() + stroke * 0.5f, box.getRight() - stroke * 0.5f,
                             box.getBottom() - stroke * 0.5f, box.getX() + stroke * 0.5f,
                             box.getBottom() - stroke * 0.5f);
        const auto rounded = triangle.createPathWithRoundedCorners(side * 0.12f);
        if (kind_ == Kind::warningFilled)
            g.fillPath(rounded);
        else
            g.strokePath(rounded, juce::PathStrokeType(stroke, juce::PathStrokeType::curved));
        // The mark goes on top, so the colour may change only once the triangle is painted: white
        // on the filled form, the symbol's own colour inside the outlined one.
        g.setColour(kind_ == Kind::warningFilled ? juce::Colours::white : colour_);
        const auto centreX = box.getCentreX();
        g.fillRoundedRectangle(centreX - stroke * 0.5f, box.getY() + box.getHeight() * 0.36f, stroke,
                               box.getHeight() * 0.32f, stroke * 0.4f);
        g.fillEllipse(centreX - stroke * 0.6f, box.getY() + box.getHeight() * 0.74f, stroke * 1.2f, stroke * 1.2f);
        break;
    }
    case Kind::checkmarkFilled: {
        g.fillEllipse(box);
        juce::Path tick;
        tick.startNewSubPath(box.getX() + box.getWidth() * 0.28f, box.getY() + box.getHeight() * 0.52f);
        tick.lineTo(box.getX() + box.getWidth() * 0.44f, box.getY() + box.getHeight() * 0.68f);
        tick.lineTo(box.getX() + box.getWidth() * 0.73f, box.getY() + box.getHeight() * 0.34f);
        // Switched after the disc is filled, because the disc takes the symbol's colour.
        g.setColour(juce::Colours::white);
        g.strokePath(tick,
                     juce::PathStrokeType(stroke * 1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        break;
    }
    // The early return above handles this kind; the entry completes the switch over the
    // enumeration.
    case Kind::applicationIcon: break;
    }
}

// Uses fixed colours, so setColour() has no visible effect on the emblem.
void InstallerSymbol::paintApplicationIcon(juce::Graphics& g, juce::Rectangle<float> area) const
{
    // A dark rounded square with the rings of a decaying reflection and the device's number.
    const auto tile = area.reduced(area.getWidth() * 0.04f);
    const float corner = tile.getWidth() * 0.22f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2b3a55), tile.getX(), tile.getY(), juce::Colour(0xff10151f),
                                           tile.getRight(), tile.getBottom(), false));
    g.fillRoundedRectangle(tile, corner);

    g.saveState();
    juce::Path clip;
    clip.addRoundedRectangle(tile, corner);
    // The rings run past the tile: at a tile width of 100 their centre lies 20 from the left edge
    // and the first radius is already 22. The clip cuts them at the rounded edge, and
    // restoreState() lifts it before the number is drawn.
    g.reduceClipRegion(clip);
    const juce::Point<float> source(tile.getX() + tile.getWidth() * 0.2f, tile.getBottom() - tile.getHeight() * 0.2f);
    for (int ring = 1; ring <= 4; ++ring) {
        const float radius = tile.getWidth() * 0.22f * float(ring);
        // Opacity falls with distance from the centre: 0.75, 0.375, 0.25, then about 0.19.
        g.setColour(juce::Colour(0xff5fc3e4).withAlpha(0.75f / float(ring)));
        g.drawEllipse(juce::Rectangle<float>(radius * 2, radius * 2).withCentre(source), tile.getWidth() * 0.035f);
    }
    g.restoreState();

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(tile.getHeight() * 0.42f, juce::Font::bold));
    g.drawText("91", tile.withTrimmedLeft(tile.getWidth() * 0.3f).withTrimmedBottom(tile.getHeight() * 0.3f),
               juce::Justification::centred, false);
}

} // namespace ostrel
