#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace ostrel {

// A whole number shown in its label with a minus and a plus beside it: "SysEx Device ID: 12".
// The value never leaves its range; a step that would changes nothing. Main thread only.
class PCM91Stepper final : public juce::Component {
public:
    using LabelText = std::function<std::string(int value)>;

    PCM91Stepper(LabelText labelText, int minimum, int maximum, std::function<void(int)> write);
    // The label is the prefix followed by the value.
    PCM91Stepper(std::string prefix, int minimum, int maximum, std::function<void(int)> write);

    void setValue(int value);
    void setRange(int minimum, int maximum);
    int value() const { return value_; }
    // One click on the plus (positive) or the minus, `by` times over: the new value is written.
    void step(int by);
    juce::String text() const { return label_.getText(); }
    juce::Button& minusButton() { return minus_; }
    juce::Button& plusButton() { return plus_; }
    void resized() override;

private:
    void show();

    LabelText labelText_;
    int minimum_;
    int maximum_;
    int value_ = 0;
    std::function<void(int)> write_;
    juce::Label label_;
    juce::TextButton minus_{"-"};
    juce::TextButton plus_{"+"};
};

} // namespace ostrel
