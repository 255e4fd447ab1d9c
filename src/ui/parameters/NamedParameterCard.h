#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "editor/catalog/ParameterLastVerifiedDisplayMemory.h"
#include "editor/catalog/TempoPlainScalarMemory.h"
#include "ui/CoalescedRefresh.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/controls/PCM91SymbolMark.h"
#include "ui/parameters/ValueEntryFieldViews.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
class MainQueue;
class PCM91Slider;

// One parameter of the loaded effect shown by its name, as the Go page shows its Soft Row slots:
// the name, the value as the device displays it (the last confirmed text, dimmed, while a new one
// is pending), where its range came from, and, while the parameter is active, a slider (live on
// the device while dragged, one undo step at the end), the raw "Exact" value, the "Display" text
// and, for a tempo-linked value, numerator and denominator. The Controls Mix card carries the lock
// that keeps Controls Mix out of the recalls and every Random mode. Alt-click restores the loaded
// value. The card keeps no copy of the value: it reads the session on every refresh and every edit
// goes through the session. Main thread only.
class NamedParameterCard final : public juce::Component, public juce::SettableTooltipClient {
public:
    struct Inputs {
        EditorParameterMetadata metadata;
        std::optional<std::string> titleOverride;
        bool deviceConfirmed = false; // the device itself reported the label the card is shown under
        bool showsControlsMixRandomizationLock = false;
        TempoPlainScalarContext tempoContext;
        bool showsPresentationDetails = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    NamedParameterCard(EditorSessionView& session, MainQueue& queue, Inputs inputs,
                       std::shared_ptr<TempoPlainScalarMemory> tempoMemory);
    ~NamedParameterCard() override;

    // The Go page's new word for the card (another slot label, metadata that arrived).
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    // Reads the session now; otherwise the card follows its announcements on the next turn.
    void refresh();

    int getHeightForWidth(int width) const;

    // What a test or the accessibility layer reads.
    std::string titleText() const;
    const std::string& valueText() const { return headerText_; }
    bool isPending() const { return pending_; }
    bool isActive() const { return active_; }
    bool showsTempoRow() const { return tempoShown_; }
    // The provenance marks in order: symbol and tooltip.
    std::vector<std::pair<PCM91SymbolMark::Symbol, std::string>> provenanceMarks() const;
    PCM91Slider* slider() { return slider_.get(); }
    IntegerField& exactField() { return exact_; }
    UnitValueField& displayField() { return display_; }
    IntegerField& numeratorField() { return numerator_; }
    IntegerField& denominatorField() { return denominator_; }
    juce::ToggleButton& tempoToggle() { return tempo_; }
    juce::Button& lockButton();
    PCM91SymbolMark& lockMark() { return lockMark_; }
    OptionClickResetArea& resetArea() { return resetArea_; }

    void paint(juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr const char* lockedHelp = "Controls Mix is protected from Library presets, Snapshots, Native "
                                              "Presets, Random Parameters, Random FX and Wild FX. Click to unlock it.";
    static constexpr const char* unlockedHelp =
        "Lock Controls Mix so saved recalls and every Random mode preserve its current level.";
    static constexpr const char* lockedLabel = "Unlock Controls Mix for Creative Random";
    static constexpr const char* unlockedLabel = "Lock Controls Mix for Creative Random";
    static constexpr const char* confirmedLabelHelp = "Exact Soft Row label read from VOR 91";
    static constexpr const char* pendingHelp = "PCM display pending; the dimmed text is the last verified label. A "
                                               "measured display-value entry remains editable.";

private:
    class LockButton;

    void write(const PCMParameterValue& value);
    void tempoToggled();
    void rebuildSlider();
    PCMParameterValue shown() const;

    EditorSessionView& session_;
    Inputs inputs_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    CoalescedRefresh refresh_;

    // View state: the raw value under the slider while it is dragged, the labels seen confirmed.
    std::optional<uint16_t> previewAbsoluteValue_;
    ParameterLastVerifiedDisplayMemory lastVerifiedDisplayMemory_;
    std::optional<ParameterDisplayObservation> lastObservation_;

    // Derived on each refresh.
    std::optional<PCMParameterValue> current_;
    bool active_ = false;
    bool tempoShown_ = false;
    std::string headerText_ = "—";
    bool pending_ = true;
    std::optional<std::vector<std::string>> offlineTable_;

    juce::Label title_;
    std::unique_ptr<LockButton> lock_;
    PCM91SymbolMark lockMark_{PCM91SymbolMark::Symbol::lockOpen, juce::Colours::cyan};
    PCM91SymbolMark confirmedMark_{PCM91SymbolMark::Symbol::checkmarkSeal, juce::Colours::green};
    PCM91SymbolMark provenanceMark_{PCM91SymbolMark::Symbol::checkmarkSeal, juce::Colours::green};
    juce::Label value_;
    juce::ToggleButton tempo_{"Tempo"};
    std::unique_ptr<PCM91Slider> slider_;
    double sliderMaximum_ = -1;
    juce::Label exactCaption_;
    IntegerField exact_;
    juce::Label displayCaption_;
    UnitValueField display_;
    PCM91SymbolMark pendingMark_{PCM91SymbolMark::Symbol::exclamationCircle, juce::Colours::yellow};
    PCM91SymbolMark metronome_{PCM91SymbolMark::Symbol::metronome, juce::Colours::cyan};
    juce::Label tempoLinked_;
    IntegerField numerator_;
    IntegerField denominator_;
    OptionClickResetArea resetArea_;
};

} // namespace ostrel
