#pragma once

#include "platform/Published.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

class ContentView;
class Ostrel91ControlBanner;
class Ostrel91PluginInstance;

// The plug-in's editor at its design size: the control banner above the application's own
// content in its plug-in flavour. While the instance does not drive the device the content is
// dimmed and takes no input until Connect is pressed.
class Ostrel91PluginRootView final : public juce::Component {
public:
    explicit Ostrel91PluginRootView(std::shared_ptr<Ostrel91PluginInstance> instance);
    ~Ostrel91PluginRootView() override;

    ContentView& content() { return *content_; }
    Ostrel91ControlBanner& banner() { return *banner_; }
    bool isBannerShown() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    void controlDidChange();

    std::shared_ptr<Ostrel91PluginInstance> instance_;
    std::unique_ptr<Ostrel91ControlBanner> banner_;
    std::unique_ptr<ContentView> content_;
    Subscription controlObservation_;
    bool started_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
