#pragma once

#include "platform/Published.h"
#include "plugin/shared/Ostrel91Control.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

// Says why this plug-in does not drive the VOR 91 (the application runs or has quit, or another
// instance drives it) and offers Connect. Hidden while the instance drives the device or starts.
class Ostrel91ControlBanner final : public juce::Component {
public:
    static constexpr int preferredHeight = 64;

    Ostrel91ControlBanner(std::shared_ptr<Ostrel91InstanceControl> control, std::function<void()> connect);

    // Follows the control's state; true when it is to be shown.
    bool update();

    std::string title() const { return title_.getText().toStdString(); }
    juce::Button& connectButton() { return connect_; }
    // Where the plug is drawn, in the banner's coordinates; empty while the icon is the window.
    juce::Rectangle<float> plugSymbolBounds() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::shared_ptr<Ostrel91InstanceControl> control_;
    juce::Label icon_;
    bool showsPlug_ = false;
    juce::Label title_;
    juce::Label detail_;
    juce::TextButton connect_{"Connect"};
};

} // namespace ostrel
