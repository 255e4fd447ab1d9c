#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace ostrel {

// The band across the top of the Patch Matrix and Controls pages: a large title, a subtitle and
// the page's "show the others too" switch, over the theme's blue-to-panel gradient, with a thin
// line under it.
class PageTitleBand final : public juce::Component {
public:
    PageTitleBand(const std::string& title, const std::string& toggleTitle);

    void setSubtitle(const std::string& subtitle);
    std::string subtitle() const { return subtitle_.getText().toStdString(); }
    juce::ToggleButton& toggle() { return toggle_; }

    void paint(juce::Graphics&) override;
    void resized() override;

    static constexpr int padding = 20;
    static constexpr int height = 2 * padding + 36 + 2 + 18 + 1; // the line under it included

private:
    juce::Label title_;
    juce::Label subtitle_;
    juce::ToggleButton toggle_;
};

} // namespace ostrel
