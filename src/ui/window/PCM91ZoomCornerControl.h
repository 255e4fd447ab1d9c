#pragma once

#include "editor/presentation/PCM91ZoomCornerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ostrel {

// The 30-point handle in the window's corner: dragging it resizes the window continuously
// between and beyond the compact and full sizes, clicking it opens a small Zoom menu with Full
// and Compact.
class PCM91ZoomCornerControl final : public juce::Component, public juce::SettableTooltipClient {
public:
    static constexpr int side = 30;

    explicit PCM91ZoomCornerControl(std::weak_ptr<CantorelPresentationModel> presentation);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The Zoom menu as it would open now.
    juce::PopupMenu zoomMenu();

private:
    std::weak_ptr<CantorelPresentationModel> presentation_;
    PCM91ZoomCornerGesture gesture_;
};

} // namespace ostrel
