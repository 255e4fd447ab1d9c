#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace ostrel {

// The Quick Snapshot position being renamed and its name when the sheet opened.
struct SnapshotRenameTarget {
    int slot = 0;
    std::string name;
    friend bool operator==(const SnapshotRenameTarget&, const SnapshotRenameTarget&) = default;
};

// A small sheet that edits a copy of a snapshot's name: Return or "Rename" hands the text over as
// typed, "Cancel" or Esc hands nothing. "Rename" waits for a name that is not blank; Return does
// not (the session then gives the default name).
class SnapshotRenameSheet final : public juce::Component {
public:
    SnapshotRenameSheet(SnapshotRenameTarget target, std::function<void(const std::string&)> onSave,
                        std::function<void()> dismiss);

    juce::TextEditor& nameField() { return name_; }
    juce::Button& renameButton() { return rename_; }
    juce::Button& cancelButton() { return cancel_; }
    std::string titleText() const { return title_.getText().toStdString(); }

    void save();
    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void visibilityChanged() override;

private:
    void updateRenameButton();

    SnapshotRenameTarget target_;
    std::function<void(const std::string&)> onSave_;
    std::function<void()> dismiss_;
    bool done_ = false;
    juce::Label title_;
    juce::TextEditor name_;
    juce::TextButton cancel_{"Cancel"};
    juce::TextButton rename_{"Rename"};
};

} // namespace ostrel
