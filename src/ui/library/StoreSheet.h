#pragma once

#include "editor/presentation/StoreSheetModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

class EditorSessionView;
class IntegerField;
class PCM91Stepper;
class MainQueue;
class UserDefaults;

// The one dialog through which a sound goes into the user registers: the edited sound into one
// slot or a run of slots with numbered names, or a library preset copied into one slot. It hands
// everything to the session's store or copy and closes at once; the session reports the outcome.
class StoreSheet final : public juce::Component, private juce::TextEditor::Listener {
public:
    StoreSheet(std::shared_ptr<EditorSessionView> session, std::shared_ptr<UserDefaults> defaults, MainQueue& queue,
               const PCM91StoreRequest& request, std::function<void()> dismiss);
    ~StoreSheet() override;

    const StoreSheetModel& model() const { return model_; }
    juce::TextEditor& nameField() { return name_; }
    juce::TextButton& storeButton() { return store_; }
    juce::TextButton& cancelButton() { return cancel_; }
    juce::ToggleButton& rangeToggle() { return range_; }
    juce::Button& slotButton(int program);
    juce::TextButton& bankButton(int bank) { return bank == 10 ? r1_ : r0_; }
    std::string warningText() const { return warning_.getText().toStdString(); }
    std::string noteText() const { return note_.getText().toStdString(); }
    PCM91Stepper& fromStepper() { return *fromStepper_; }
    PCM91Stepper& throughStepper() { return *throughStepper_; }
    IntegerField& fromField() { return *fromField_; }
    IntegerField& throughField() { return *throughField_; }

    void performStore();

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    class Cell;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void refresh();
    std::string slotName(int program) const;

    std::shared_ptr<EditorSessionView> session_;
    std::shared_ptr<UserDefaults> defaults_;
    std::function<void()> dismiss_;
    StoreSheetModel model_;
    juce::Label title_, mode_, warning_, cable_, destinationLabel_, destinationText_, note_;
    juce::ToggleButton range_{"Range"};
    juce::TextButton r0_{"R0"}, r1_{"R1"};
    juce::TextEditor name_;
    std::unique_ptr<PCM91Stepper> fromStepper_, throughStepper_;
    std::unique_ptr<IntegerField> fromField_, throughField_;
    std::vector<std::unique_ptr<Cell>> cells_;
    juce::TextButton cancel_{"Cancel"}, store_;
    bool updatingName_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
