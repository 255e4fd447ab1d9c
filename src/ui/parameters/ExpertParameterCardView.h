#pragma once

#include "editor/catalog/ParameterLastVerifiedDisplayMemory.h"
#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/ExpertParameterCardState.h"
#include "ui/controls/PCM91SymbolMark.h"
#include "ui/parameters/ExpertValueField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;
class PCM91Slider;

// One parameter of the Pro page in a box: its name, its value as the device displays it, where its
// range came from, and, when it can be edited, a slider (live on the device while dragged, one
// undo step at the end), the raw "Exact" number and the "Display" text; tempo-linked values show
// numerator and denominator instead. A read-only card says why. Main thread only.
class ExpertParameterCardView final : public juce::Component, public juce::SettableTooltipClient {
public:
    // What the page does for the card, bound to its parameter.
    struct Actions {
        std::function<void(const PCMParameterValue&)> update;
        std::function<std::optional<UUID>()> beginSliderGesture;
        std::function<void(uint16_t, const UUID&)> previewSlider;
        std::function<void(uint16_t, const UUID&)> commitSlider;
        std::function<void(const UUID&, bool commit)> cancelSliderGesture;
        std::function<void(ExpertExactComponent)> beginEditing;
        std::function<void(ExpertExactComponent)> endEditing;
        std::function<void(const PCMParameterKey&, bool inside)> hoverChanged;
        std::function<void()> revert; // to the loaded preset's value
    };

    // What the card shows besides its state: the session's measured texts and explanations.
    struct Inputs {
        ExpertParameterCardState state;
        std::optional<ExpertExactComponent> editingComponent;
        std::optional<std::vector<std::string>> offlineTexts;
        std::string unitEntryExplanation;
        TempoPlainScalarContext tempoContext;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    ExpertParameterCardView(EditorSessionView& session, std::shared_ptr<TempoPlainScalarMemory> tempoMemory,
                            Actions actions);
    ~ExpertParameterCardView() override;

    // Redraws only when something it shows changed.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }
    const PCMParameterKey& key() const { return inputs_.state.metadata.key; }

    int getHeightForWidth(int width) const;

    // What a test or the accessibility layer reads.
    std::string nameText() const;
    std::string valueText() const { return shownValue_; }
    bool isValueDimmed() const { return dimmed_; }
    std::optional<std::string> statusText() const;
    PCM91Slider* slider() { return slider_.get(); }
    ExpertValueField& exactField() { return exact_; }
    ExpertValueField& displayField() { return display_; }
    ExpertValueField& numeratorField() { return numerator_; }
    ExpertValueField& denominatorField() { return denominator_; }
    juce::ToggleButton& tempoToggle() { return tempo_; }
    juce::PopupMenu contextMenu();

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr const char* restoreItem = "Restore Loaded Value";

private:
    // The read-only reason's width in a status row of `statusWidth`.
    static int lockWidth(int statusWidth);
    void apply();
    void rebuildSlider();
    void showValueText();
    void tempoToggled();
    std::optional<std::string> commitDisplay(const std::string& typed);
    uint16_t shownRawValue() const;

    EditorSessionView& session_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    Actions actions_;
    Inputs inputs_;
    bool hasInputs_ = false;

    std::optional<uint16_t> previewAbsoluteValue_;
    ParameterLastVerifiedDisplayMemory lastVerified_;
    std::optional<ParameterDisplayObservation> lastObservation_;
    std::string shownValue_ = "—";
    bool dimmed_ = true;

    juce::Label name_;
    juce::Label value_;
    PCM91SymbolMark badge_{PCM91SymbolMark::Symbol::checkmarkSeal, juce::Colours::green};
    juce::ToggleButton tempo_{"Tempo"};
    std::unique_ptr<PCM91Slider> slider_;
    double sliderMaximum_ = -1;
    juce::Label exactCaption_;
    ExpertValueField exact_{"Exact"};
    juce::Label displayCaption_;
    ExpertValueField display_{"Display"};
    PCM91SymbolMark pendingMark_{PCM91SymbolMark::Symbol::exclamationCircle, juce::Colours::yellow};
    juce::Label tempoLinked_;
    juce::Label numeratorCaption_;
    ExpertValueField numerator_{"Numerator"};
    juce::Label denominatorCaption_;
    ExpertValueField denominator_{"Denominator"};
    juce::Label pendingStatus_;
    juce::Label lock_;
};

} // namespace ostrel
