/*
 * Runs one in-place name edit. Each change to the text is sanitised with a limit of 12 and passed
 * to textChanged_, and Return, Tab, Esc or a loss of focus ends the edit through commit or cancel.
 * Both share finished_, so the first to run reports the end and later calls do nothing.
 */
#include "ui/library/PCM91InlineNameField.h"

#include "platform/MainQueue.h"
#include "protocol/PCM91SysEx.h"
#include "ui/library/LibraryLook.h"

namespace ostrel {

PCM91InlineNameField::PCM91InlineNameField(MainQueue& queue, const std::string& text,
                                           std::function<void(const std::string&)> textChanged,
                                           std::function<void(int, const std::string&)> onCommit,
                                           std::function<void(bool)> onCancel)
    : textChanged_(std::move(textChanged)), onCommit_(std::move(onCommit)), onCancel_(std::move(onCancel))
{
    setTextToShowWhenEmpty("12-character name", librarylook::secondary);
    setFont(juce::Font(14.0f, juce::Font::bold));
    setReturnKeyStartsNewLine(false);
    setTabKeyUsedAsCharacter(false);
    setEscapeAndReturnKeysConsumed(true);
    setText(librarylook::text(text), false);
    addListener(this);
    // Once the field is in its window it takes the keyboard with the old name selected, so typing
    // replaces it.
    queue.async([this, alive = std::weak_ptr<int>(lifetime_)] {
        // The queued call can run after the field is destroyed, so the token is tested before
        // getPeer touches the object.
        if (alive.expired() || getPeer() == nullptr)
            return;
        grabKeyboardFocus();
        selectAll();
    });
}

PCM91InlineNameField::~PCM91InlineNameField()
{
    removeListener(this);
}

void PCM91InlineNameField::textEditorTextChanged(juce::TextEditor&)
{
    if (sanitising_)
        return;
    const auto typed = getText().toStdString();
    const auto name = PCM91SysEx::sanitizedLexiconText(typed, 12);
    if (name != typed) {
        sanitising_ = true;
        // Replacing the text can leave the caret past its end: if 13 typed characters come back as
        // 12, a caret at 13 moves to 12.
        const auto caret = std::min(getCaretPosition(), int(name.size()));
        setText(librarylook::text(name), false);
        setCaretPosition(caret);
        sanitising_ = false;
    }
    if (textChanged_)
        textChanged_(name);
}

bool PCM91InlineNameField::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey) {
        commit(0);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey) {
        commit(key.getModifiers().isShiftDown() ? -1 : 1);
        return true;
    }
    if (key == juce::KeyPress::escapeKey) {
        cancel(true);
        return true;
    }
    return juce::TextEditor::keyPressed(key);
}

void PCM91InlineNameField::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    cancel(false);
}

void PCM91InlineNameField::commit(int direction)
{
    const auto name = PCM91SysEx::sanitizedLexiconText(getText().toStdString(), 12);
    if (finished_)
        return;
    // Set before the callback, because the owner may move the focus from inside it; focusLost then
    // calls cancel, which must not report a second end.
    finished_ = true;
    if (onCommit_)
        onCommit_(direction, name);
}

void PCM91InlineNameField::cancel(bool escape)
{
    if (finished_)
        return;
    finished_ = true;
    if (onCancel_)
        onCancel_(escape);
}

} // namespace ostrel
