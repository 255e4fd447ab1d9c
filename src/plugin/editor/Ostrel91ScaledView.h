#pragma once

#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

class Ostrel91PluginInstance;
class Ostrel91PluginRootView;

// The view the plug-in's editor embeds: the editor laid out at its design size (980 x 680) and
// scaled as a whole to the frame the host gives, between 0.75 and 2 times; what the design does
// not fill shows the darkest background to the right or below. It carries the plug-in window's
// theme, which draws everything inside it. Main thread only.
class Ostrel91ScaledView final : public juce::Component {
public:
    explicit Ostrel91ScaledView(std::shared_ptr<Ostrel91PluginInstance> instance);
    ~Ostrel91ScaledView() override;

    Ostrel91PluginRootView& root() { return *root_; }
    double scale() const { return scale_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // Declared before the views it draws, so that it outlives them.
    PCM91Theme theme_;
    std::shared_ptr<Ostrel91PluginInstance> instance_;
    std::unique_ptr<Ostrel91PluginRootView> root_;
    double scale_ = 1.0;
};

} // namespace ostrel
