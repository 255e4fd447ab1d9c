#pragma once

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "editor/presentation/AdaptiveGridLayout.h"
#include "editor/presentation/RawParameterInspectorModel.h"
#include "ui/parameters/ExpertValueField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <memory>
#include <vector>

namespace ostrel {

class EditorSessionView;

// The service page of stored values: every Type 1 (86) and Type 2 (32) value of the edited effect
// by its offset, twelve to a page. A value is editable only once the device's own Parameter
// Specification has described it as active; edits go through the session's normal edits, undoable
// and live. Main thread only.
class RawParameterInspectorView final : public juce::Component {
public:
    class Card;

    RawParameterInspectorView(EditorSessionView& session, std::shared_ptr<TempoPlainScalarMemory> tempoMemory);
    ~RawParameterInspectorView() override;

    void refresh();

    const RawParameterInspectorModel& model() const { return model_; }
    std::string rangeText() const { return range_.getText().toStdString(); }
    std::vector<Card*> cards() const;
    juce::Button& type1Button() { return type1_; }
    juce::Button& type2Button() { return type2_; }
    juce::Button& previousButton() { return previous_; }
    juce::Button& nextButton() { return next_; }
    juce::ComboBox& pageMenu() { return pageMenu_; }

    int getHeightForWidth(int width) const;
    void resized() override;

    static inline const AdaptiveGridLayout grid{220, std::numeric_limits<double>::infinity(), 12};

private:
    void rebuildCards();
    int valueCount() const;

    EditorSessionView& session_;
    std::shared_ptr<TempoPlainScalarMemory> tempoMemory_;
    RawParameterInspectorModel model_;
    juce::Label note_;
    juce::TextButton type1_, type2_;
    juce::Label range_;
    juce::TextButton previous_, next_;
    juce::ComboBox pageMenu_;
    std::vector<std::unique_ptr<Card>> cards_;
};

// One stored value in a box titled by its type and offset.
class RawParameterInspectorView::Card final : public juce::Component {
public:
    Card(RawParameterInspectorView& page, EditorSessionView& session, TempoPlainScalarMemory& tempoMemory);
    void setCard(const RawParameterInspectorModel::Card& card, const TempoPlainScalarContext& context);
    const RawParameterInspectorModel::Card& card() const { return card_; }

    std::string title() const { return card_.title(); }
    std::string statusText() const { return status_.getText().toStdString(); }
    ExpertValueField& rawField() { return raw_; }
    ExpertValueField& numeratorField() { return numerator_; }
    ExpertValueField& denominatorField() { return denominator_; }
    juce::ToggleButton& tempoSwitch() { return tempo_; }

    static constexpr int height = 104;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void update(const PCMParameterValue& value);
    void tempoToggled();

    RawParameterInspectorView& page_;
    EditorSessionView& session_;
    TempoPlainScalarMemory& tempoMemory_;
    RawParameterInspectorModel::Card card_;
    TempoPlainScalarContext context_;
    bool hasCard_ = false;
    juce::ToggleButton tempo_{"Tempo mode"};
    ExpertValueField raw_{"Raw value", true};
    ExpertValueField numerator_{"Numerator", true};
    ExpertValueField denominator_{"Denominator", true};
    juce::Label status_;
};

} // namespace ostrel
