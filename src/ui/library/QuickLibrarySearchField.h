#pragma once

#include "editor/presentation/QuickLibraryKeyCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace ostrel {

class MainQueue;

// The search field of the Quick Library and of the library page: typing writes the owner's text,
// Up, Down, Return and Esc go to the owner as commands (a command it does not take stays the
// field's own), and a new focus token from the owner brings the keyboard focus back.
class QuickLibrarySearchField final : public juce::TextEditor, private juce::TextEditor::Listener {
public:
    struct Callbacks {
        std::function<void(const std::string&)> textChanged;
        std::function<bool(QuickLibraryKeyCommand)> command;
        std::function<void(bool)> focusChanged; // may be empty
    };

    QuickLibrarySearchField(MainQueue& queue, const std::string& placeholder, bool focusesOnAppear,
                            Callbacks callbacks);
    ~QuickLibrarySearchField() override;

    // The owner's text and its focus token. While the user types in the field, what is shown
    // stays: the owner hears of each change a moment later.
    void update(const std::string& text, int focusToken);
    // Text the owner chose (a history entry, a cleared search) replaces what is shown at once.
    void replaceText(const std::string& text);

    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void parentHierarchyChanged() override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void takeFocusSoon();

    MainQueue& queue_;
    bool focusesOnAppear_;
    Callbacks callbacks_;
    int focusToken_ = 0;
    bool appeared_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
