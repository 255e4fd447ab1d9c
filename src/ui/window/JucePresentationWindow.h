#pragma once

#include "editor/presentation/CantorelPresentationWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// A window of the toolkit as the presentation model sees it. It holds the window weakly: once the
// window is gone its frame reads as empty and setting one does nothing.
class JucePresentationWindow final : public CantorelPresentationWindow {
public:
    explicit JucePresentationWindow(juce::Component& window) : window_(&window) {}

    juce::Component* component() const { return window_.getComponent(); }

    CantorelRect frame() const override;
    void setFrame(const CantorelRect& frame) override;
    std::optional<CantorelRect> visibleScreenFrame() const override;
    bool isFullScreen() const override;

private:
    juce::Component::SafePointer<juce::Component> window_;
};

} // namespace ostrel
