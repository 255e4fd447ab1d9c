#pragma once

#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ostrel {

// A rounded rectangle's outline and the stroke of that outline, made again only when the
// rectangle, its corner, the line or the context's pixel scale changes; filled and stroked exactly
// as the toolkit's own fillRoundedRectangle and drawRoundedRectangle fill and stroke them. A view
// drawn in every frame of a live resize keeps its shapes for the size it has.
class KeptRoundedRectangle {
public:
    // As juce::Graphics::fillRoundedRectangle, in the context's current fill.
    void fill(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize);
    // As juce::Graphics::drawRoundedRectangle, in the context's current fill.
    void stroke(juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, float lineThickness);

private:
    const juce::Path& outline(juce::Rectangle<float> bounds, float cornerSize);

    std::optional<std::pair<juce::Rectangle<float>, float>> outlineKey_;
    juce::Path outline_;
    struct StrokeKey {
        juce::Rectangle<float> bounds;
        float cornerSize = 0, lineThickness = 0, scale = 0;
        bool operator==(const StrokeKey&) const = default;
    };
    std::optional<StrokeKey> strokeKey_;
    juce::Path stroke_;
};

// A leading symbol's path in one box, made again only when the symbol or the box changes.
class KeptSymbol {
public:
    // PCM91Theme::symbolPath(symbol, box).
    const juce::Path& path(PCM91Theme::LeadingSymbol symbol, juce::Rectangle<float> box);

private:
    std::optional<std::pair<PCM91Theme::LeadingSymbol, juce::Rectangle<float>>> key_;
    juce::Path path_;
};

} // namespace ostrel
