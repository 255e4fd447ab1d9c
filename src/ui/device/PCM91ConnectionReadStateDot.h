#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// Two stacked circles in a 9 pt frame: the fill says whether a read runs, the ring whether a MIDI
// output to the device is chosen. Its tooltip says both in words.
class PCM91ConnectionReadStateDot final : public juce::Component, public juce::SettableTooltipClient {
public:
    static constexpr int side = 9;

    PCM91ConnectionReadStateDot();
    void set(bool outputIsSelected, bool isReading);
    bool outputIsSelected() const { return output_; }
    bool isReading() const { return reading_; }
    void paint(juce::Graphics& g) override;

private:
    bool output_ = false;
    bool reading_ = false;
    bool shown_ = false;
};

} // namespace ostrel
