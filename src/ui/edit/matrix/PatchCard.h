#pragma once

#include "editor/catalog/EditorParameterMetadata.h"
#include "protocol/PCMEffect.h"
#include "ui/edit/matrix/PatchCurve.h"
#include "ui/parameters/ValueEntryFieldViews.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class EditorSessionView;

// One of the ten Dynamic MIDI patches: its switch and route summary and, while it is on, the
// source and destination choices, the Tempo checkbox, the curve, one editor per pivot and the raw
// stored fields. Every change is one patch edit through the session, which checks it, records it
// for undo and sends it when live editing is on. The card keeps no copy of the patch: refresh()
// reads it from the session. Main thread only.
class PatchCard final : public juce::Component {
public:
    PatchCard(EditorSessionView& session, int index);
    ~PatchCard() override;

    int index() const { return index_; }
    void refresh();
    int getHeightForWidth(int width) const;
    // The card's height changed by itself (the advanced fields opened or closed).
    std::function<void()> onLayoutChanged;

    // What a test reads and drives.
    juce::ToggleButton& patchSwitch() { return switch_; }
    juce::ComboBox& sourcePicker() { return source_; }
    juce::ComboBox& destinationPicker() { return destination_; }
    juce::ToggleButton& tempoToggle() { return tempo_; }
    PatchCurve& curve() { return curve_; }
    IntegerField& pivotSourceField(int pivot) { return *pivots_[size_t(pivot)].source; }
    IntegerField& pivotTargetField(int pivot) { return *pivots_[size_t(pivot)].target; }
    IntegerField& pivotCountField() { return *pivotCount_; }
    juce::Button& advancedDisclosure() { return advanced_; }
    std::string routeSummary() const;
    int shownPivotEditors() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Picker item ids: a source code + 1; a destination's Type 1 offset + 2 (the placeholder 1).
    static int destinationItemID(int offset) { return offset + 2; }

private:
    struct PivotEditor {
        juce::Label caption;
        std::unique_ptr<IntegerField> source;
        std::unique_ptr<IntegerField> target;
    };

    const PCMPatch* patch() const;
    void edit(std::function<void(PCMPatch&)> mutation, std::optional<UUID> gesture = std::nullopt);
    void fillDestinations(const std::optional<EditorParameterMetadata>& current,
                          const std::vector<EditorParameterMetadata>& choices);

    EditorSessionView& session_;
    int index_;

    juce::ToggleButton switch_;
    juce::Label sourceName_;
    juce::Label arrow_;
    juce::Label destinationName_;
    juce::Label sourceCaption_;
    juce::ComboBox source_;
    juce::Label destinationCaption_;
    juce::ComboBox destination_;
    std::vector<int> destinationOffsets_; // what the picker lists now, placeholder as -1
    juce::ToggleButton tempo_{"Tempo"};
    PatchCurve curve_;
    std::array<PivotEditor, PCMPatch::storedPointCount> pivots_;
    juce::TextButton advanced_;
    std::unique_ptr<IntegerField> sourceIndex_;
    std::unique_ptr<IntegerField> destinationList_;
    std::unique_ptr<IntegerField> destinationIndex_;
    std::unique_ptr<IntegerField> pivotCount_;
    bool connected_ = false;
    int pointCount_ = 0;
};

} // namespace ostrel
