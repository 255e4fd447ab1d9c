#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// Two stacked circles in a 9 pt frame: the fill says whether a read runs, the ring whether a MIDI
// output to the device is chosen. Its tooltip says both in words.
class PCM91ConnectionReadStateDot final : public juce::Component, public juce::SettableTooltipClient {
public:
    static constexpr int side = 9;

    PCM91ConnectionReadStateDot();
    // A system MIDI problem paints the whole dot as a fault, whatever the other two say.
    void set(bool outputIsSelected, bool isReading, bool systemMIDIProblem = false);
    bool outputIsSelected() const { return output_; }
    bool isReading() const { return reading_; }
    bool showsProblem() const { return problem_; }
    static const juce::Colour problemRed;
    void paint(juce::Graphics& g) override;

private:
    bool output_ = false;
    bool reading_ = false;
    bool problem_ = false;
    bool shown_ = false;
};

} // namespace ostrel
