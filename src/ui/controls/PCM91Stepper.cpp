/*
 * Shows a whole number and lets two buttons move it between limits. The buttons go through step(),
 * which also hands the new value to the owner; setValue() and setRange() only store and redraw.
 * All of them end in show().
 */
#include "ui/controls/PCM91Stepper.h"

#include <algorithm>

namespace ostrel {

PCM91Stepper::PCM91Stepper(LabelText labelText, int minimum, int maximum, std::function<void(int)> write)
    : labelText_(std::move(labelText)), minimum_(minimum), maximum_(maximum), write_(std::move(write))
{
    addAndMakeVisible(label_);
    minus_.onClick = [this] { step(-1); };
    plus_.onClick = [this] { step(1); };
    addAndMakeVisible(minus_);
    addAndMakeVisible(plus_);
}

PCM91Stepper::PCM91Stepper(std::string prefix, int minimum, int maximum, std::function<void(int)> write)
    : PCM91Stepper([prefix = std::move(prefix)](int value) { return prefix + std::to_string(value); }, minimum,
                   maximum, std::move(write))
{
}

void PCM91Stepper::setValue(int value)
{
    value_ = value;
    show();
}

void PCM91Stepper::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    show();
}

void PCM91Stepper::step(int by)
{
    // With a maximum of 10, a value of 9 stepped by 3 becomes 10; stepped again it stays 10 and
    // nothing is written.
    const int next = std::clamp(value_ + by, minimum_, maximum_);
    if (next == value_)
        return;
    setValue(next);
    // Written last, so a callback that reads value() or text() finds the new number.
    write_(next);
}

void PCM91Stepper::show()
{
    const auto text = juce::String::fromUTF8(labelText_(value_).c_str());
    if (label_.getText() != text)
        label_.setText(text, juce::dontSendNotification);
    minus_.setEnabled(value_ > minimum_);
    plus_.setEnabled(value_ < maximum_);
}

void PCM91Stepper::resized()
{
    auto area = getLocalBounds();
    plus_.setBounds(area.removeFromRight(28).reduced(1));
    minus_.setBounds(area.removeFromRight(28).reduced(1));
    label_.setBounds(area);
}

} // namespace ostrel
