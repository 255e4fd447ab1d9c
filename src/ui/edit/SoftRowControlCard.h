#pragma once

#include "editor/presentation/SoftRowControlCardModel.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/controls/PCM91SymbolMark.h"
#include "ui/parameters/ExpertValueField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class EditorSessionView;
class PCM91Slider;

// ADJUST or one Custom Control of the edited effect: its title, the words its LCD shows, a slider
// over the preset's stored range, the range, and where asked an exact raw value. Every value goes
// to the session as an edit with its undo step and then, with a MIDI output, live to the device.
// Alt-click anywhere on it, its slider and exact field included, or its context menu's item restores
// the loaded preset's value. The owner calls refresh() when the session changed. Main thread only.
class SoftRowControlCard final : public juce::Component, public juce::SettableTooltipClient {
public:
    struct Inputs {
        std::optional<int> position; // the Soft Row slot; none on the front-panel ADJUST card
        SoftRowControlCardModel model;
        bool deviceConfirmed = false;
        bool showsPresentationDetails = false;
    };

    SoftRowControlCard(EditorSessionView& session, Inputs inputs);
    ~SoftRowControlCard() override;

    void setInputs(Inputs inputs);
    void refresh();

    void commitValue(double value);
    void restoreLoadedValue();

    // What a test or the accessibility layer reads.
    std::string titleText() const { return title_.getText().toStdString(); }
    std::string lcdText() const { return lcd_.getText().toStdString(); }
    std::string rangeText() const { return range_.getText().toStdString(); }
    PCM91Slider* slider() { return slider_.get(); }
    ExpertValueField* exactField() { return exactShown_ ? &exact_ : nullptr; }
    bool showsSeal() const { return seal_.isVisible(); }
    PCM91SymbolMark& seal() { return seal_; }
    OptionClickResetArea& resetArea() { return resetArea_; }

    int preferredHeight() const;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void rebuildSlider(uint8_t lower, uint8_t upper);

    EditorSessionView& session_;
    Inputs inputs_;
    juce::Label caption_;
    juce::Label title_;
    PCM91SymbolMark seal_{PCM91SymbolMark::Symbol::checkmarkSeal, juce::Colours::limegreen};
    juce::Label lcd_;
    std::unique_ptr<PCM91Slider> slider_;
    std::optional<std::pair<int, int>> sliderRange_;
    bool sliderEnabled_ = true;
    juce::Label range_;
    juce::Label exactCaption_;
    ExpertValueField exact_{"Exact"};
    bool exactShown_ = false;
    OptionClickResetArea resetArea_;
};

} // namespace ostrel
