#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace ostrel {

class MainQueue;

// The field in which a register slot is renamed in place. What is typed stays inside the device's
// 12 characters; the end is reported once: a commit with the name and where to go on (Return 0,
// Tab +1, Shift-Tab −1), or a cancel (Esc: true; the focus went elsewhere: false).
class PCM91InlineNameField final : public juce::TextEditor, private juce::TextEditor::Listener {
public:
    PCM91InlineNameField(MainQueue& queue, const std::string& text, std::function<void(const std::string&)> textChanged,
                         std::function<void(int direction, const std::string& name)> onCommit,
                         std::function<void(bool escape)> onCancel);
    ~PCM91InlineNameField() override;

    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void commit(int direction);
    void cancel(bool escape);

    std::function<void(const std::string&)> textChanged_;
    std::function<void(int, const std::string&)> onCommit_;
    std::function<void(bool)> onCancel_;
    bool finished_ = false;
    bool sanitising_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
