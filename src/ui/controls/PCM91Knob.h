#pragma once

#include "editor/controls/PCM91KnobController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// A rotary control of 86 × 86 points in the look of a hardware knob: an arc of eleven ticks that
// light up with the value, a dark round body and a cyan pointer. Turned by dragging up and down
// (and more weakly left and right); it has no keyboard or scroll handling. The logic lives in
// PCM91KnobController.
class PCM91Knob final : public juce::Component, public juce::SettableTooltipClient, private juce::Value::Listener {
public:
    PCM91Knob(juce::Value value, double lower, double upper, double step, std::function<void(double)> onChange = {});
    ~PCM91Knob() override;

    PCM91KnobController& controller() { return controller_; }

    void paint(juce::Graphics&) override;
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void valueChanged(juce::Value&) override;

    juce::Value value_;
    PCM91KnobController controller_;
    bool tracking_ = false;
};

} // namespace ostrel
