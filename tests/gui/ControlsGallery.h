#pragma once

#include "ui/controls/PCM91Knob.h"
#include "ui/controls/PCM91Slider.h"
#include "ui/controls/PCM91SubParameterStar.h"
#include "ui/controls/PCM91Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace ostrel::test {

// Every themed control in each of its states, once as drawn normally and once in the plain form
// of a live resize; the window tests photograph it. Not part of any program.
class ControlsGallery final : public juce::Component {
public:
    // One column of controls under one theme.
    class Set final : public juce::Component {
    public:
        Set(const MainQueue& clock, PCM91OpenStarRegistry& registry, bool liveResizing);
        ~Set() override;

        void resized() override;

        PCM91Theme theme;
        juce::Label title;
        juce::TextButton normal{"Read"}, prominent{"Send"}, normalPressed{"Read"}, prominentPressed{"Send"},
            normalDisabled{"Read"}, prominentDisabled{"Send"}, prominentDisabledPressed{"Send"};
        juce::GroupComponent group{{}, "Reverb"};
        juce::Label lcd;
        // Sliders: plain, changed from the loaded preset, changed from the factory preset, linked,
        // disabled (with marks, which it does not show), and at both ends of the range.
        juce::Value plainValue{40.0}, changedValue{90.0}, foundValue{64.0}, linkedValue{100.0}, disabledValue{30.0},
            lowestValue{0.0}, highestValue{127.0};
        PCM91Slider plain{plainValue, 0, 127, 1}, changed{changedValue, 0, 127, 1}, found{foundValue, 0, 127, 1},
            linked{linkedValue, 0, 127, 1}, disabled{disabledValue, 0, 127, 1}, lowest{lowestValue, 0, 127, 1},
            highest{highestValue, 0, 127, 1};
        // Knobs: at the bottom, in the middle (63.5 of 0…127), at the top, and with an empty range.
        juce::Value knobLowValue{0.0}, knobMiddleValue{63.5}, knobHighValue{127.0}, knobEmptyValue{5.0};
        PCM91Knob knobLow{knobLowValue, 0, 127, 1}, knobMiddle{knobMiddleValue, 0, 127, 1},
            knobHigh{knobHighValue, 0, 127, 1}, knobEmpty{knobEmptyValue, 5, 5, 1};
        // Stars: plain, marking a change, hovered, and one to unfold.
        PCM91SubParameterStar star, markedStar, hoveredStar, unfoldingStar;
    };

    explicit ControlsGallery(const MainQueue& clock, PCM91OpenStarRegistry& registry);
    ~ControlsGallery() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Where a palette colour's swatch lies, in the gallery's points.
    juce::Rectangle<int> swatch(size_t index) const;

    PCM91Theme theme;
    Set normal;
    Set liveResizing;
};

} // namespace ostrel::test
