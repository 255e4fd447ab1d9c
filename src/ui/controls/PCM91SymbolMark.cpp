/*
 * Draws one of a few symbols from paths whose coordinates are fractions of a square centred in the
 * bounds, so each scales with the component. setSymbol() changes symbol and colour together and
 * repaints only on a real change.
 */
#include "ui/controls/PCM91SymbolMark.h"

namespace ostrel {

PCM91SymbolMark::PCM91SymbolMark(Symbol symbol, juce::Colour colour) : symbol_(symbol), colour_(colour)
{
    // Clicks pass through to what lies beneath, for the mark itself and for its children.
    setInterceptsMouseClicks(false, false);
}

void PCM91SymbolMark::setSymbol(Symbol symbol, juce::Colour colour)
{
    if (symbol == symbol_ && colour == colour_)
        return;
    symbol_ = symbol;
    colour_ = colour;
    repaint();
}

void PCM91SymbolMark::paint(juce::Graphics& g)
{
    // The shorter side less a point of margin at either end: bounds of 20 by 16 give a square of
    // 14. At 2 or less nothing is drawn.
    const float side = float(std::min(getWidth(), getHeight())) - 2.0f;
    if (side <= 2.0f)
        return;
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre(side, side);
    // A ninth of the side, so 2 points at 18; below a side of 10.8 the floor of 1.2 keeps the
    // lines visible.
    const float stroke = std::max(1.2f, side / 9.0f);
    g.setColour(colour_);
    switch (symbol_) {
    case Symbol::checkmarkSeal: {
        g.fillEllipse(box);
        juce::Path tick;
        tick.startNewSubPath(box.getX() + side * 0.27f, box.getY() + side * 0.52f);
        tick.lineTo(box.getX() + side * 0.44f, box.getY() + side * 0.69f);
        tick.lineTo(box.getX() + side * 0.74f, box.getY() + side * 0.33f);
        // The tick is dark whatever the symbol's colour, as it lies on the filled disc.
        g.setColour(juce::Colours::black.withAlpha(0.85f));
        g.strokePath(tick, juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        break;
    }
    case Symbol::lock:
    case Symbol::lockFill:
    case Symbol::lockOpen: {
        const auto body = box.withTrimmedTop(side * 0.45f).reduced(side * 0.1f, 0.0f);
        // Half a stroke comes off the top because the line is centred on its path and would
        // otherwise reach past the box.
        auto shackle = box.withTrimmedBottom(side * 0.5f).reduced(side * 0.25f, 0.0f).withTrimmedTop(stroke / 2);
        if (symbol_ == Symbol::lockOpen)
            shackle = shackle.translated(side * 0.22f, -side * 0.06f);
        juce::Path arc;
        // The legs run one stroke below the shackle so that they still meet the body when it is
        // raised. At a side of 18 the open shackle ends at 7.92, above the body's top at 8.1; the
        // extra 2 points carry it to 9.92.
        arc.startNewSubPath(shackle.getX(), shackle.getBottom() + stroke);
        arc.lineTo(shackle.getX(), shackle.getCentreY());
        // Angles count clockwise from the top, so this runs from the left leg's end over the top
        // to the right side.
        arc.addCentredArc(shackle.getCentreX(), shackle.getCentreY(), shackle.getWidth() / 2, shackle.getHeight() / 2,
                          0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
        arc.lineTo(shackle.getRight(), shackle.getBottom() + stroke);
        g.strokePath(arc, juce::PathStrokeType(stroke));
        // Only `lock` has an outlined body; `lockFill` and `lockOpen` share the filled one.
        if (symbol_ == Symbol::lock)
            g.drawRoundedRectangle(body.reduced(stroke / 2), side * 0.08f, stroke);
        else
            g.fillRoundedRectangle(body, side * 0.08f);
        break;
    }
    case Symbol::exclamationCircle: {
        g.drawEllipse(box.reduced(stroke / 2), stroke);
        g.fillRoundedRectangle(box.getCentreX() - stroke / 2, box.getY() + side * 0.22f, stroke, side * 0.36f,
                               stroke / 2);
        g.fillEllipse(box.getCentreX() - stroke * 0.6f, box.getY() + side * 0.68f, stroke * 1.2f, stroke * 1.2f);
        break;
    }
    case Symbol::exclamationTriangle: {
        juce::Path triangle;
        triangle.addTriangle(box.getCentreX(), box.getY() + side * 0.06f, box.getRight(), box.getBottom() - side * 0.06f,
                             box.getX(), box.getBottom() - side * 0.06f);
        g.fillPath(triangle);
        g.setColour(juce::Colours::black.withAlpha(0.85f));
        g.fillRoundedRectangle(box.getCentreX() - stroke / 2, box.getY() + side * 0.34f, stroke, side * 0.3f,
                               stroke / 2);
        g.fillEllipse(box.getCentreX() - stroke * 0.6f, box.getY() + side * 0.7f, stroke * 1.2f, stroke * 1.2f);
        break;
    }
    case Symbol::metronome: {
        juce::Path body;
        body.startNewSubPath(box.getX() + side * 0.3f, box.getY() + side * 0.1f);
        body.lineTo(box.getX() + side * 0.7f, box.getY() + side * 0.1f);
        body.lineTo(box.getRight() - side * 0.08f, box.getBottom());
        body.lineTo(box.getX() + side * 0.08f, box.getBottom());
        body.closeSubPath();
        g.strokePath(body, juce::PathStrokeType(stroke));
        // The hand starts low in the middle and crosses the body's slanting right edge.
        g.drawLine(box.getCentreX(), box.getY() + side * 0.8f, box.getRight() - side * 0.15f, box.getY() + side * 0.2f,
                   stroke);
        break;
    }
    }
}

std::unique_ptr<juce::AccessibilityHandler> PCM91SymbolMark::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::image);
}

} // namespace ostrel
