#pragma once

#include "editor/presentation/ControlsPageModel.h"
#include "ui/controls/OptionClickResetArea.h"
#include "ui/parameters/ValueEntryFieldViews.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;
class PCM91Knob;

// ADJUST or one Custom Control of the loaded effect: its name and the words the device's LCD
// shows for the value, a knob and an exact value kept inside the stored range, and, folded away,
// the stored name and the five LCD labels. Values reach the device while they change; texts are
// stored and sent shortly after typing stops (both paced by the session). Alt-click restores the
// loaded value. Main thread only.
class ControlCard final : public juce::Component, public juce::SettableTooltipClient {
public:
    // `index`: 0-3 for Custom Controls 1-4, 4 for ADJUST.
    ControlCard(EditorSessionView& session, int index);
    ~ControlCard() override;

    // The page's copy of the control, taken from the effect when it refreshed.
    void setControl(const PCMCustomControl& control);
    void refresh();
    int getHeightForWidth(int width) const;
    std::function<void()> onLayoutChanged;

    void commitValue(int value);
    void restoreLoadedValue();

    // What a test reads and drives.
    const ControlCardState& state() const { return state_; }
    std::string lcdText() const { return lcd_.getText().toStdString(); }
    PCM91Knob* knob() { return knob_.get(); }
    IntegerField& exactField() { return exact_; }
    juce::Button& labelsDisclosure() { return disclosure_; }
    juce::TextEditor& textField(int field) { return *texts_[size_t(field)].editor; } // 0 name, then the labels
    OptionClickResetArea& resetArea() { return resetArea_; }

    void paint(juce::Graphics&) override;
    void resized() override;

    static constexpr const char* disclosureTitle = "PCM LCD control labels (optional)";
    static constexpr const char* disclosureNote =
        "Edit the words the VOR 91 displays while ADJUST or a Custom Control is turned. This does not change the "
        "sound; leave it closed for normal editing.";
    static constexpr const char* placeholderNote =
        "@ and $ are placeholders that the PCM replaces with the current numeric value.";

private:
    struct TextField {
        std::string PCMCustomControl::*member;
        juce::Label caption;
        std::unique_ptr<juce::TextEditor> editor;
    };

    void rebuildKnob();

    EditorSessionView& session_;
    int index_;
    PCMCustomControl control_;
    ControlCardState state_;

    juce::Label caption_;
    juce::Label name_;
    juce::Label lcd_;
    juce::Value knobValue_;
    std::unique_ptr<PCM91Knob> knob_;
    double knobLower_ = -1, knobUpper_ = -1;
    juce::Label turn_;
    juce::Label range_;
    IntegerField exact_;
    juce::Label role_;
    juce::TextButton disclosure_;
    juce::Label note_;
    juce::Label limitsCaption_;
    juce::Label limits_;
    std::array<TextField, 6> texts_;
    juce::Label placeholders_;
    OptionClickResetArea resetArea_;
};

} // namespace ostrel
