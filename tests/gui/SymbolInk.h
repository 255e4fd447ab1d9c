#pragma once

#include "ui/controls/PCM91Theme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel::test {

// Whether `component` draws `symbol` as its shape in `box` (the component's coordinates), judged on
// a picture of it: where each symbol's strokes must leave light ink, and where they must leave none
// (among those, the corners, where a missing glyph's empty box would draw its frame). Ink is
// brighter than `inkLevel` in all three channels: a button's label is white on every fill the
// editor uses, and no fill is bright in all three.
inline ::testing::AssertionResult drawsSymbol(juce::Component& component, juce::Rectangle<float> box,
                                              PCM91Theme::LeadingSymbol symbol, int inkLevel = 150)
{
    using Symbol = PCM91Theme::LeadingSymbol;
    if (box.isEmpty())
        return ::testing::AssertionFailure() << "no room for the symbol";
    // A part of the symbol's box, in fractions of its side, and the share of its pixels that must
    // be ink: at least `least` of them, or none at all when `least` is 0.
    struct Region {
        float left, top, right, bottom, least;
        const char* what;
    };
    std::vector<Region> regions;
    switch (symbol) {
    case Symbol::none:
        return ::testing::AssertionFailure() << "no symbol to look for";
    case Symbol::arrowDownToLine:
    case Symbol::arrowUpToLine:
        // Drawn pointing down; the up arrow is judged on the same regions turned over.
        regions = {{0.10f, 0.89f, 0.90f, 0.97f, 0.9f, "the bar"},
                   {0.46f, 0.10f, 0.54f, 0.55f, 0.9f, "the shaft"},
                   {0.00f, 0.00f, 0.30f, 0.16f, 0.0f, "beside the tail, left"},
                   {0.70f, 0.00f, 1.00f, 0.16f, 0.0f, "beside the tail, right"}};
        break;
    case Symbol::magnifyingGlass:
        regions = {{0.30f, 0.00f, 0.46f, 0.10f, 0.5f, "the lens's rim"},
                   {0.30f, 0.30f, 0.46f, 0.46f, 0.0f, "inside the lens"},
                   {0.82f, 0.82f, 0.95f, 0.95f, 0.5f, "the handle"},
                   {0.00f, 0.82f, 0.20f, 1.00f, 0.0f, "the corner below the lens"},
                   {0.82f, 0.00f, 1.00f, 0.20f, 0.0f, "the corner beside the lens"}};
        break;
    case Symbol::info:
        regions = {{0.40f, 0.00f, 0.60f, 0.08f, 0.5f, "the ring's top"},
                   {0.40f, 0.92f, 0.60f, 1.00f, 0.5f, "the ring's bottom"},
                   {0.00f, 0.40f, 0.08f, 0.60f, 0.5f, "the ring's left"},
                   {0.92f, 0.40f, 1.00f, 0.60f, 0.5f, "the ring's right"},
                   {0.42f, 0.52f, 0.58f, 0.70f, 0.5f, "the stem"},
                   {0.22f, 0.35f, 0.36f, 0.65f, 0.0f, "inside the ring"},
                   {0.00f, 0.00f, 0.10f, 0.10f, 0.0f, "the top left corner"},
                   {0.90f, 0.90f, 1.00f, 1.00f, 0.0f, "the bottom right corner"}};
        break;
    case Symbol::clockWithArrow:
        // The face stands right of the middle, the arrow's head at its left.
        regions = {{0.52f, 0.12f, 0.66f, 0.18f, 0.5f, "the rim's top"},
                   {0.91f, 0.44f, 0.98f, 0.56f, 0.5f, "the rim's right"},
                   {0.52f, 0.82f, 0.66f, 0.89f, 0.5f, "the rim's bottom"},
                   {0.56f, 0.32f, 0.62f, 0.46f, 0.9f, "the hand to twelve"},
                   {0.20f, 0.44f, 0.28f, 0.52f, 0.5f, "the arrow's tip"},
                   {0.38f, 0.55f, 0.50f, 0.66f, 0.0f, "inside the face"},
                   {0.00f, 0.00f, 0.12f, 0.12f, 0.0f, "the top left corner"},
                   {0.88f, 0.90f, 1.00f, 1.00f, 0.0f, "the bottom right corner"}};
        break;
    case Symbol::powerPlug:
        regions = {{0.32f, 0.08f, 0.40f, 0.26f, 0.9f, "the left prong"},
                   {0.60f, 0.08f, 0.68f, 0.26f, 0.9f, "the right prong"},
                   {0.25f, 0.38f, 0.75f, 0.58f, 0.9f, "the body"},
                   {0.45f, 0.74f, 0.55f, 0.92f, 0.9f, "the cable"},
                   {0.45f, 0.00f, 0.55f, 0.22f, 0.0f, "between the prongs"},
                   {0.00f, 0.75f, 0.30f, 1.00f, 0.0f, "beside the cable, left"},
                   {0.70f, 0.75f, 1.00f, 1.00f, 0.0f, "beside the cable, right"}};
        break;
    case Symbol::cameraWithEllipsis:
        regions = {{0.30f, 0.86f, 0.70f, 0.91f, 0.9f, "the body's bottom"},
                   {0.00f, 0.50f, 0.09f, 0.75f, 0.9f, "the body's left"},
                   {0.60f, 0.10f, 0.68f, 0.18f, 0.5f, "the first dot"},
                   {0.35f, 0.57f, 0.45f, 0.66f, 0.0f, "inside the lens"},
                   {0.00f, 0.00f, 0.12f, 0.22f, 0.0f, "the top left corner"},
                   {0.62f, 0.235f, 0.95f, 0.27f, 0.0f, "between the dots and the body"}};
        break;
    case Symbol::playFill:
        regions = {{0.30f, 0.40f, 0.50f, 0.60f, 0.9f, "the middle"},
                   {0.75f, 0.45f, 0.85f, 0.55f, 0.5f, "the tip"},
                   {0.70f, 0.00f, 1.00f, 0.25f, 0.0f, "the top right corner"},
                   {0.70f, 0.75f, 1.00f, 1.00f, 0.0f, "the bottom right corner"},
                   {0.00f, 0.30f, 0.15f, 0.70f, 0.0f, "left of the triangle"}};
        break;
    case Symbol::waveformInRectangle:
        regions = {{0.00f, 0.40f, 0.10f, 0.60f, 0.5f, "the screen's left edge"},
                   {0.24f, 0.47f, 0.36f, 0.53f, 0.6f, "the trace's flat start"},
                   {0.20f, 0.28f, 0.36f, 0.38f, 0.0f, "above the flat start"},
                   {0.00f, 0.00f, 0.08f, 0.10f, 0.0f, "the top left corner"}};
        break;
    default: return ::testing::AssertionFailure() << "no regions known for this symbol";
    }
    constexpr float scale = 2.0f;
    const auto picture = component.createComponentSnapshot(component.getLocalBounds(), true, scale);
    const auto scaled = box * scale;
    const bool turned = symbol == Symbol::arrowUpToLine;
    std::string found;
    bool drawn = true;
    for (const auto& region : regions) {
        const float top = turned ? 1.0f - region.bottom : region.top;
        const float bottom = turned ? 1.0f - region.top : region.bottom;
        // Every pixel whose centre lies in the region.
        int pixels = 0, ink = 0;
        const auto area = scaled.getSmallestIntegerContainer();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x) {
                const float fx = (x + 0.5f - scaled.getX()) / scaled.getWidth();
                const float fy = (y + 0.5f - scaled.getY()) / scaled.getHeight();
                if (fx < region.left || fx >= region.right || fy < top || fy >= bottom)
                    continue;
                const auto p = picture.getPixelAt(x, y);
                ++pixels;
                ink += std::min({p.getRed(), p.getGreen(), p.getBlue()}) > inkLevel;
            }
        const bool fits = pixels > 0 && (region.least == 0.0f ? ink == 0 : ink >= region.least * pixels);
        drawn = drawn && fits;
        found += std::string(region.what) + " " + std::to_string(ink) + "/" + std::to_string(pixels) + "; ";
    }
    if (!drawn)
        return ::testing::AssertionFailure() << "ink (of pixels) at " << found;
    return ::testing::AssertionSuccess();
}

} // namespace ostrel::test
