#include "ui/controls/PCM91Theme.h"

#include <cmath>

// The symbols that lead the sections' titles, the sidebar's rows and the menus' entries, drawn as
// paths in any box.

namespace ostrel {

namespace {

// The editor's small symbols, drawn as lines with round ends: an arrow to a bar, a magnifying glass,
// a circled i, a clock whose rim runs back as an arrow (history), a plug, the snapshot positions'
// camera and play triangle, and the sections' own symbols.
juce::Path leadingSymbolPath(PCM91Theme::LeadingSymbol symbol, juce::Rectangle<float> box)
{
    using Symbol = PCM91Theme::LeadingSymbol;
    const float side = box.getWidth();
    const bool detailed = symbol == Symbol::info || symbol == Symbol::clockWithArrow ||
                          symbol == Symbol::cameraWithEllipsis || symbol == Symbol::slidersHorizontal ||
                          symbol == Symbol::layerStack || symbol == Symbol::dial || symbol == Symbol::connectedPoints ||
                          symbol == Symbol::cableConnector || symbol == Symbol::sidebarLeft ||
                          symbol == Symbol::waveformInRectangle;
    const float stroke = std::max(1.2f, side * (detailed ? 0.11f : 0.15f));
    const auto inner = box.reduced(stroke / 2.0f);
    juce::Path lines;
    juce::Path dots;
    switch (symbol) {
    case Symbol::none:
        return {};
    case Symbol::arrowDownToLine:
    case Symbol::arrowUpToLine: {
        // Drawn pointing down to a bar at the bottom; the arrow up to a bar is the same turned over.
        const float x = box.getCentreX();
        const float bar = inner.getBottom();
        const float tip = bar - stroke * 2.0f;
        const float head = side * 0.32f;
        lines.startNewSubPath(x, inner.getY());
        lines.lineTo(x, tip);
        lines.startNewSubPath(x - head, tip - head);
        lines.lineTo(x, tip);
        lines.lineTo(x + head, tip - head);
        lines.startNewSubPath(inner.getX(), bar);
        lines.lineTo(inner.getRight(), bar);
        break;
    }
    case Symbol::magnifyingGlass: {
        // The lens up and to the left, the handle out to the bottom right corner.
        const float radius = inner.getWidth() * 0.36f;
        const juce::Point<float> centre{inner.getX() + radius, inner.getY() + radius};
        lines.addEllipse(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        const float rim = radius * 0.7071f;
        lines.startNewSubPath(centre.x + rim, centre.y + rim);
        lines.lineTo(inner.getRight(), inner.getBottom());
        break;
    }
    case Symbol::info: {
        const float x = box.getCentreX();
        lines.addEllipse(inner);
        lines.startNewSubPath(x, box.getY() + side * 0.44f);
        lines.lineTo(x, box.getY() + side * 0.74f);
        const float dot = stroke * 0.8f;
        dots.addEllipse(x - dot, box.getY() + side * 0.27f - dot, 2.0f * dot, 2.0f * dot);
        break;
    }
    case Symbol::clockWithArrow: {
        // The rim runs clockwise from nine o'clock round to the lower left, where it stops short;
        // its start at nine o'clock is the head of an arrow pointing down, back against the clock.
        // The head reaches out to the left, so the face stands right of the middle.
        const float head = side * 0.26f;
        const float reach = head * 0.7071f;
        const float radius = (inner.getWidth() - reach) / 2.0f;
        const juce::Point<float> centre{inner.getRight() - radius, box.getCentreY()};
        constexpr float pi = juce::MathConstants<float>::pi;
        lines.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, 1.5f * pi, 3.14f * pi, true);
        const juce::Point<float> tip{centre.x - radius, centre.y};
        lines.startNewSubPath(tip.x - reach, tip.y - reach);
        lines.lineTo(tip);
        lines.lineTo(tip.x + reach, tip.y - reach);
        // The hands: one up to twelve, one down to the right.
        lines.startNewSubPath(centre.x, centre.y - radius * 0.62f);
        lines.lineTo(centre);
        lines.lineTo(centre.x + radius * 0.42f, centre.y + radius * 0.42f);
        break;
    }
    case Symbol::powerPlug: {
        // Two prongs up from a solid body, the cable down from it.
        const float x = box.getCentreX();
        const float bodyTop = box.getY() + side * 0.30f;
        const float bodyBottom = box.getY() + side * 0.66f;
        for (const float prong : {0.36f, 0.64f}) {
            lines.startNewSubPath(box.getX() + side * prong, inner.getY());
            lines.lineTo(box.getX() + side * prong, bodyTop);
        }
        lines.startNewSubPath(x, bodyBottom);
        lines.lineTo(x, inner.getBottom());
        dots.addRoundedRectangle(box.getX() + side * 0.14f, bodyTop, side * 0.72f, bodyBottom - bodyTop, side * 0.1f);
        break;
    }
    case Symbol::cameraWithEllipsis: {
        // The body with its lens and, on its shoulder, the viewfinder; three dots above the right
        // of the body say that the position waits for a capture.
        const float top = box.getY() + side * 0.34f;
        const float bottom = inner.getBottom() - side * 0.06f;
        lines.addRoundedRectangle(inner.getX(), top, inner.getWidth(), bottom - top, side * 0.1f);
        lines.startNewSubPath(box.getX() + side * 0.16f, top);
        lines.lineTo(box.getX() + side * 0.22f, top - side * 0.12f);
        lines.lineTo(box.getX() + side * 0.42f, top - side * 0.12f);
        lines.lineTo(box.getX() + side * 0.48f, top);
        const float lens = (bottom - top) * 0.26f;
        lines.addEllipse(box.getX() + side * 0.40f - lens, (top + bottom) / 2.0f - lens, 2.0f * lens, 2.0f * lens);
        const float dot = stroke * 0.75f;
        for (const float at : {0.64f, 0.78f, 0.92f})
            dots.addEllipse(box.getX() + side * at - dot, box.getY() + side * 0.14f - dot, 2.0f * dot, 2.0f * dot);
        break;
    }
    case Symbol::playFill:
        dots.addTriangle(box.getX() + side * 0.2f, box.getY() + side * 0.08f, box.getX() + side * 0.2f,
                         box.getY() + side * 0.92f, box.getX() + side * 0.92f, box.getY() + side * 0.5f);
        break;
    case Symbol::slidersHorizontal: {
        // Three tracks, each with its knob at another place.
        const float knob = side * 0.13f;
        for (const auto& [row, at] : {std::pair{0.18f, 0.68f}, std::pair{0.5f, 0.3f}, std::pair{0.82f, 0.58f}}) {
            const float y = box.getY() + side * row;
            lines.startNewSubPath(inner.getX(), y);
            lines.lineTo(inner.getRight(), y);
            dots.addEllipse(box.getX() + side * at - knob, y - knob, 2.0f * knob, 2.0f * knob);
        }
        break;
    }
    case Symbol::layerStack: {
        // A flat square seen from above with a layer under it; at a label's size more layers
        // would run together.
        const float x = box.getCentreX();
        const float y = box.getY();
        lines.startNewSubPath(x, inner.getY());
        lines.lineTo(inner.getRight(), y + side * 0.25f);
        lines.lineTo(x, y + side * 0.5f);
        lines.lineTo(inner.getX(), y + side * 0.25f);
        lines.closeSubPath();
        lines.startNewSubPath(inner.getX(), y + side * 0.62f);
        lines.lineTo(x, y + side * 0.87f);
        lines.lineTo(inner.getRight(), y + side * 0.62f);
        break;
    }
    case Symbol::dial: {
        // A knob's rim with its pointer up to eleven o'clock, and a dot in its middle.
        lines.addEllipse(inner);
        const auto centre = box.getCentre();
        lines.startNewSubPath(centre);
        lines.lineTo(centre.x - side * 0.17f, centre.y - side * 0.26f);
        const float dot = stroke * 0.9f;
        dots.addEllipse(centre.x - dot, centre.y - dot, 2.0f * dot, 2.0f * dot);
        break;
    }
    case Symbol::connectedPoints: {
        // Three points of a triangle joined by lines, as a patch joins a source to its destination.
        const float point = side * 0.14f;
        const juce::Point<float> corners[] = {{box.getX() + side * 0.5f, box.getY() + point},
                                              {box.getRight() - point, box.getBottom() - point},
                                              {box.getX() + point, box.getBottom() - point}};
        lines.startNewSubPath(corners[0]);
        lines.lineTo(corners[1]);
        lines.lineTo(corners[2]);
        lines.closeSubPath();
        for (const auto& c : corners)
            dots.addEllipse(c.x - point, c.y - point, 2.0f * point, 2.0f * point);
        break;
    }
    case Symbol::cableConnector: {
        // A connector's tip above its solid body, the cable down from it.
        const float x = box.getCentreX();
        const float bodyTop = box.getY() + side * 0.32f;
        const float bodyBottom = box.getY() + side * 0.68f;
        lines.addRectangle(box.getX() + side * 0.34f, inner.getY(), side * 0.32f, bodyTop - inner.getY());
        lines.startNewSubPath(x, bodyBottom);
        lines.lineTo(x, inner.getBottom());
        dots.addRoundedRectangle(box.getX() + side * 0.2f, bodyTop, side * 0.6f, bodyBottom - bodyTop, side * 0.08f);
        break;
    }
    case Symbol::sidebarLeft: {
        // A window's frame, a rule a third of the way in, the sidebar's rows left of it.
        const auto frame = inner.withSizeKeepingCentre(inner.getWidth(), inner.getHeight() * 0.8f);
        lines.addRoundedRectangle(frame, side * 0.12f);
        const float rule = frame.getX() + frame.getWidth() * 0.38f;
        lines.startNewSubPath(rule, frame.getY());
        lines.lineTo(rule, frame.getBottom());
        for (int row = 0; row < 3; ++row) {
            const float y = frame.getY() + frame.getHeight() * (0.3f + 0.2f * float(row));
            lines.startNewSubPath(frame.getX() + stroke * 1.5f, y);
            lines.lineTo(rule - stroke * 1.5f, y);
        }
        break;
    }
    case Symbol::waveformInRectangle: {
        // A screen's frame with a heartbeat-like trace across its middle.
        const auto frame = inner.withSizeKeepingCentre(inner.getWidth(), inner.getHeight() * 0.76f);
        lines.addRoundedRectangle(frame, side * 0.12f);
        const float y = frame.getCentreY();
        const float x0 = frame.getX() + stroke * 1.5f;
        const float x1 = frame.getRight() - stroke * 1.5f;
        const float w = x1 - x0;
        const float h = frame.getHeight() * 0.3f;
        lines.startNewSubPath(x0, y);
        lines.lineTo(x0 + w * 0.3f, y);
        lines.lineTo(x0 + w * 0.42f, y - h);
        lines.lineTo(x0 + w * 0.56f, y + h);
        lines.lineTo(x0 + w * 0.68f, y);
        lines.lineTo(x1, y);
        break;
    }
    }
    juce::Path outline;
    juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, lines);
    outline.addPath(dots);
    if (symbol == Symbol::arrowUpToLine)
        outline.applyTransform(juce::AffineTransform::verticalFlip(2.0f * box.getY() + box.getHeight()));
    return outline;
}

} // namespace

juce::Path PCM91Theme::symbolPath(LeadingSymbol symbol, juce::Rectangle<float> box)
{
    return leadingSymbolPath(symbol, box);
}

std::unique_ptr<juce::Drawable> PCM91Theme::menuSymbol(LeadingSymbol symbol)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(leadingSymbolPath(symbol, {0.0f, 0.0f, 16.0f, 16.0f}));
    return drawable;
}

} // namespace ostrel
