#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// The small drawn symbols of the installer window, and the application's emblem in its header.
class InstallerSymbol final : public juce::Component {
public:
    enum class Kind {
        folder,          // before a destination folder
        info,            // a circled "i", before a folder hint
        warning,         // a triangle with "!", before the workstation warning
        warningFilled,   // the same, filled, before an install error
        checkmarkFilled, // a filled circle with a tick, before "Installed"
        applicationIcon,
    };

    explicit InstallerSymbol(Kind kind, juce::Colour colour = juce::Colours::grey);

    void setColour(juce::Colour colour);
    Kind kind() const { return kind_; }

    void paint(juce::Graphics& g) override;

private:
    void paintApplicationIcon(juce::Graphics& g, juce::Rectangle<float> area) const;

    Kind kind_;
    juce::Colour colour_;
};

} // namespace ostrel
