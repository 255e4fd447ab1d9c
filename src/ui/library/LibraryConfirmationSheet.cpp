/*
 * Builds a confirmation sheet from a Content value: a title, styled text lines, an optional
 * checkbox and two buttons. The constructor adds the controls and works out the sheet's height,
 * and resized() then spends that height from the top down with the same gaps, so the numbers in
 * the two must change together.
 */
#include "ui/library/LibraryConfirmationSheet.h"

#include "ui/controls/PCM91Theme.h"
#include "ui/library/LibraryLook.h"

namespace ostrel {

LibraryConfirmationSheet::LibraryConfirmationSheet(Content content, std::function<void(bool)> confirm,
                                                   std::function<void()> cancel)
    : content_(std::move(content))
{
    // labels_ owns the labels in the order they are added. A minimum scale of 1 keeps long text
    // from being squeezed sideways.
    const auto addLabel = [this](const std::string& text, juce::Colour colour, float size, bool bold) {
        auto& label = *labels_.emplace_back(std::make_unique<juce::Label>());
        label.setText(librarylook::text(text), juce::dontSendNotification);
        label.setFont(juce::Font(size, bold ? juce::Font::bold : juce::Font::plain));
        label.setColour(juce::Label::textColourId, colour);
        label.setJustificationType(juce::Justification::topLeft);
        label.setMinimumHorizontalScale(1.0f);
        addAndMakeVisible(label);
    };
    addLabel("\u26A0 " + content_.title, content_.titleColour, 20.0f, true);
    for (const auto& line : content_.lines)
        addLabel(line.text, line.colour, line.size, line.bold);
    if (content_.checkbox) {
        checkbox_.setButtonText(librarylook::text(*content_.checkbox));
        addAndMakeVisible(checkbox_);
    }
    cancel_.onClick = std::move(cancel);
    cancel_.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    addAndMakeVisible(cancel_);
    confirm_.setButtonText(librarylook::text(content_.confirmTitle));
    PCM91Theme::setProminent(confirm_, true);
    // The checkbox is read at the click, not now. Without a checkbox text it is never shown, and
    // confirm gets false.
    confirm_.onClick = [this, confirm = std::move(confirm)] { confirm(checkbox_.getToggleState()); };
    addAndMakeVisible(confirm_);
    // One line of size 13 adds 18 + 31. With a checkbox (an 18 gap and 24 for the box) the sheet
    // is 54 + 49 + 42 + 72 = 217 high.
    int height = 24 + 30;
    for (const auto& line : content_.lines)
        height += 18 + int(line.size * 2.4f);
    setSize(500, height + (content_.checkbox ? 42 : 0) + 18 + 30 + 24);
}

void LibraryConfirmationSheet::paint(juce::Graphics& g)
{
    g.fillAll(librarylook::darkestPanel);
}

void LibraryConfirmationSheet::resized()
{
    auto area = getLocalBounds().reduced(24);
    labels_[0]->setBounds(area.removeFromTop(30));
    // Label 0 is the title, so label i belongs to line i - 1.
    for (size_t i = 1; i < labels_.size(); ++i) {
        area.removeFromTop(18);
        labels_[i]->setBounds(area.removeFromTop(int(content_.lines[i - 1].size * 2.4f)));
    }
    if (content_.checkbox) {
        area.removeFromTop(18);
        checkbox_.setBounds(area.removeFromTop(24));
    }
    auto buttons = area.removeFromBottom(30);
    confirm_.setBounds(buttons.removeFromRight(std::max(140, confirm_.getBestWidthForHeight(30) + 20)));
    buttons.removeFromRight(8);
    cancel_.setBounds(buttons.removeFromRight(90));
}

} // namespace ostrel
