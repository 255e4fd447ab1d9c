#pragma once

#include "editor/controls/PCM91SliderController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ostrel {

// The horizontal value slider of every continuous parameter: a 4-point track, a fill and a
// 12-point round thumb, 18 points high and at least 70 wide. Dragged with the mouse, stepped
// with the arrow keys while focused and by the accessibility actions. The logic lives in
// PCM91SliderController; this view forwards to it and draws what it says.
class PCM91Slider final : public juce::Component, private juce::Value::Listener {
public:
    // Binding mode: reads and writes `value`; `onCommit` runs when a drag that changed it ends.
    PCM91Slider(juce::Value value, double lower, double upper, double step, std::function<void()> onCommit = {});
    // Transaction mode: shows `value` (setValue() follows the owner) and reports through `transaction`.
    PCM91Slider(double value, double lower, double upper, double step, PCM91SliderController::Transaction transaction);
    ~PCM91Slider() override;

    // Transaction mode: the value the owner holds (or shows in its place during a gesture).
    void setValue(double value);
    // Set by the enclosing card: the value differs from the loaded preset (white thumb), from the
    // factory preset it was found from (bright cyan thumb); the parameter is linked (green fill).
    void setMarks(bool marksChange, bool marksFoundChange, bool linked);

    PCM91SliderController& controller() { return controller_; }

    void paint(juce::Graphics&) override;
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;
    void enablementChanged() override;
    void parentHierarchyChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void valueChanged(juce::Value&) override;
    void changed();

    juce::Value value_;
    PCM91SliderController controller_;
    bool tracking_ = false;
    bool hadParent_ = false;
};

} // namespace ostrel
