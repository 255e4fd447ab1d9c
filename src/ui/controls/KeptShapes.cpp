/*
 * Keeps paths between paints, each next to the key it was built from. A key starts empty and then
 * differs from any real one, so the first call builds. Stroking goes through the outline cache, so
 * a fill and a stroke with the same bounds and corner share one outline.
 */
#include "ui/controls/KeptShapes.h"

namespace ostrel {

const juce::Path& KeptRoundedRectangle::outline(juce::Rectangle<float> bounds, float cornerSize)
{
    const auto key = std::pair(bounds, cornerSize);
    if (outlineKey_ != key) {
        // Adding a rectangle appends to the path, so the old one has to go first.
        outline_.clear();
        outline_.addRoundedRectangle(bounds, cornerSize);
        outlineKey_ = key;
    }
    return outline_;
}

void KeptRoundedRectangle::fill(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    g.fillPath(outline(bounds, cornerSize));
}

void KeptRoundedRectangle::stroke(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize,
                                  float lineThickness)
{
    // The stroke's curves are flattened for the pixels they land on: a new scale strokes again.
    const StrokeKey key{bounds, cornerSize, lineThickness, g.getInternalContext().getPhysicalPixelScaleFactor()};
    if (strokeKey_ != key) {
        stroke_.clear();
        juce::PathStrokeType(lineThickness).createStrokedPath(stroke_, outline(bounds, cornerSize), {}, key.scale);
        strokeKey_ = key;
    }
    g.fillPath(stroke_);
}

const juce::Path& KeptSymbol::path(PCM91Theme::LeadingSymbol symbol, juce::Rectangle<float> box)
{
    // One entry is kept, so alternating between two boxes rebuilds the path each time.
    const auto key = std::pair(symbol, box);
    if (key_ != key) {
        path_ = PCM91Theme::symbolPath(symbol, box);
        key_ = key;
    }
    return path_;
}

} // namespace ostrel
