#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// A 7 pt dot: orange while the device's edit buffer is being read, the ready green once it is.
class PCM91ReadStateDot final : public juce::Component {
public:
    static constexpr int side = 7;

    PCM91ReadStateDot();
    void setReading(bool reading);
    bool isReading() const { return reading_; }
    void paint(juce::Graphics& g) override;

private:
    bool reading_ = false;
};

} // namespace ostrel
