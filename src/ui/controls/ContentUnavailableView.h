#pragma once

#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace ostrel {

// The standard look of a page with nothing to show: a symbol, a title and a description, centred.
class ContentUnavailableView : public juce::Component {
public:
    ContentUnavailableView(std::string title, std::string description,
                           PCM91Theme::LeadingSymbol symbol = PCM91Theme::LeadingSymbol::none);
    PCM91Theme::LeadingSymbol symbol() const { return symbol_; }
    // Where the symbol is drawn; empty without one.
    juce::Rectangle<float> symbolBounds() const;

    const std::string& titleText() const { return title_; }
    const std::string& descriptionText() const { return description_; }

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Rectangle<int> textArea() const;

    std::string title_;
    std::string description_;
    PCM91Theme::LeadingSymbol symbol_;
};

// What the editing pages show while no preset is loaded.
class NoEffectView final : public ContentUnavailableView {
public:
    NoEffectView();
    static constexpr const char* title = "No preset loaded";
    static constexpr const char* description =
        "Read the Current Edit Buffer from VOR 91 or open an offline .pcm91preset file.";
};

} // namespace ostrel
