/*
 * Offers one text field and ends in one of two ways: saving hands the field's text to onSave_ and
 * then calls dismiss_, cancelling calls dismiss_ alone. Every way out sets done_ before calling
 * out. The sheet does not close itself; that is left to dismiss_.
 */
#include "ui/edit/SnapshotRenameSheet.h"

#include "editor/controls/PCM91Palette.h"
#include "platform/UnicodeText.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

SnapshotRenameSheet::SnapshotRenameSheet(SnapshotRenameTarget target, std::function<void(const std::string&)> onSave,
                                         std::function<void()> dismiss)
    : target_(std::move(target)), onSave_(std::move(onSave)), dismiss_(std::move(dismiss))
{
    title_.setText("Rename Snapshot " + juce::String(target_.slot + 1), juce::dontSendNotification);
    title_.setFont(juce::Font(20.0f, juce::Font::bold));
    title_.setBorderSize({});
    addAndMakeVisible(title_);
    name_.setTextToShowWhenEmpty("Snapshot name", juce::Colours::white.withAlpha(0.4f));
    name_.setText(juce::String::fromUTF8(target_.name.c_str()), juce::dontSendNotification);
    name_.onReturnKey = [this] { save(); };
    name_.onEscapeKey = [this] {
        done_ = true;
        dismiss_();
    };
    name_.onTextChange = [this] { updateRenameButton(); };
    addAndMakeVisible(name_);
    cancel_.onClick = [this] {
        done_ = true;
        dismiss_();
    };
    addAndMakeVisible(cancel_);
    PCM91Theme::setProminent(rename_, true);
    rename_.onClick = [this] { save(); };
    addAndMakeVisible(rename_);
    updateRenameButton();
    // Must match resized(): 22 above and below, title 26, field 26, buttons 28 and two gaps of 16,
    // which makes 156. It comes last because setSize() runs resized().
    setSize(390, 22 + 26 + 16 + 26 + 16 + 28 + 22);
}

void SnapshotRenameSheet::save()
{
    // A second Return or click that arrives while onSave_ is still running ends here, so a name is
    // handed over once.
    if (done_)
        return;
    done_ = true;
    onSave_(name_.getText().toStdString());
    dismiss_();
}

void SnapshotRenameSheet::updateRenameButton()
{
    rename_.setEnabled(!trimmingWhitespaceAndNewlines(name_.getText().toStdString()).empty());
}

bool SnapshotRenameSheet::keyPressed(const juce::KeyPress& key)
{
    // Serves Esc while the field lacks the focus; a focused field takes the key and runs its
    // onEscapeKey. triggerClick() posts the click, so the sheet is dismissed after this method has
    // returned.
    if (key == juce::KeyPress::escapeKey) {
        cancel_.triggerClick();
        return true;
    }
    return false;
}

void SnapshotRenameSheet::visibilityChanged()
{
    // Focus can only be taken once the sheet and its parents are on screen; hiding the sheet also
    // lands here.
    if (isShowing())
        name_.grabKeyboardFocus();
}

void SnapshotRenameSheet::paint(juce::Graphics& g)
{
    g.setColour(PCM91Theme::colour(PCM91Palette::backgroundPanel));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 10.0f);
}

void SnapshotRenameSheet::resized()
{
    auto area = getLocalBounds().reduced(22);
    title_.setBounds(area.removeFromTop(26));
    area.removeFromTop(16);
    name_.setBounds(area.removeFromTop(26));
    area.removeFromTop(16);
    auto buttons = area.removeFromTop(28);
    rename_.setBounds(buttons.removeFromRight(90));
    buttons.removeFromRight(8);
    cancel_.setBounds(buttons.removeFromRight(90));
}

} // namespace ostrel
