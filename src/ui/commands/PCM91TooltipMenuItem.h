#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// A menu item drawn like any other that also shows a tooltip while the pointer rests on it. A
// menu is a window of its own, which the main window's tooltips do not reach; so the item keeps
// a tooltip window of its own while the pointer is over it.
class PCM91TooltipMenuItem final : public juce::PopupMenu::CustomComponent, public juce::SettableTooltipClient {
public:
    // `item` keeps its text, shortcut text, enabled state and action.
    static juce::PopupMenu::Item make(juce::PopupMenu::Item item, const juce::String& tooltip);

    explicit PCM91TooltipMenuItem(const juce::String& tooltip);
    ~PCM91TooltipMenuItem() override;

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    std::unique_ptr<juce::TooltipWindow> tooltips_;
};

} // namespace ostrel
