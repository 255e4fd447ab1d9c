#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// A sheet over the dimmed window, shown centred. It holds the keys while it is up, and Tab moves
// among the sheet's own controls only. Main thread only.
class SheetHost final : public juce::Component {
public:
    explicit SheetHost(std::unique_ptr<juce::Component> content);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The sheet is modal to its window: clicks beside it do nothing.
    void mouseDown(const juce::MouseEvent&) override {}

private:
    std::unique_ptr<juce::Component> content_;
};

} // namespace ostrel
