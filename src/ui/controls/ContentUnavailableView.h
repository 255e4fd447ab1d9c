#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace ostrel {

// The standard look of a page with nothing to show: a title and a description, centred.
class ContentUnavailableView : public juce::Component {
public:
    ContentUnavailableView(std::string title, std::string description);

    const std::string& titleText() const { return title_; }
    const std::string& descriptionText() const { return description_; }

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::string title_;
    std::string description_;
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
