/*
 * Draws an alert panel centred over a dimmed window and lays out its icon, title, message and
 * buttons. panel() works out its rectangle afresh on each call from the window size, message, icon
 * and number of buttons, and paint(), resized() and iconBounds() all start from it. A new message
 * or icon therefore needs both a layout and a repaint, as the overlay's own bounds stay the same.
 */
#include "ui/window/AlertOverlay.h"

#include "ui/controls/LabelText.h"
#include "ui/controls/PCM91Theme.h"
#include "ui/controls/WindowChromeColours.h"

namespace ostrel {

AlertOverlay::AlertOverlay(const std::string& title, std::vector<Choice> choices)
{
    title_.setText(labelText(title), juce::dontSendNotification);
    title_.setFont(juce::Font(16.0f, juce::Font::bold));
    title_.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title_);
    message_.setJustificationType(juce::Justification::centredTop);
    message_.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(message_);
    for (auto& choice : choices) {
        auto button = std::make_unique<juce::TextButton>(labelText(choice.title));
        button->onClick = std::move(choice.action);
        // buttons_ is empty only for the first choice, which gets Return and the prominent look;
        // if it is also the cancel choice it answers Esc as well.
        if (buttons_.empty()) {
            button->addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
            PCM91Theme::setProminent(*button, true);
        }
        if (choice.isCancel)
            button->addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
        addAndMakeVisible(*button);
        buttons_.push_back(std::move(button));
    }
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

void AlertOverlay::setMessage(const std::string& message)
{
    if (message_.getText() == labelText(message))
        return;
    setLabelTextIfChanged(message_, message);
    resized();
    repaint();
}

void AlertOverlay::setIcon(std::unique_ptr<juce::Drawable> icon)
{
    icon_ = std::move(icon);
    resized();
    repaint();
}

juce::Rectangle<int> AlertOverlay::iconBounds() const
{
    return icon_ ? panel().reduced(16).removeFromTop(iconSide).withSizeKeepingCentre(iconSide, iconSide)
                 : juce::Rectangle<int>();
}

void AlertOverlay::setTitle(const std::string& title)
{
    setLabelTextIfChanged(title_, title);
}

juce::Button* AlertOverlay::button(const std::string& title)
{
    // With two buttons of the same title the first one added is returned; the overlay keeps
    // ownership.
    for (auto& button : buttons_)
        if (button->getButtonText() == labelText(title))
            return button.get();
    return nullptr;
}

void AlertOverlay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.45f));
    g.setColour(chrome::windowBackground);
    g.fillRoundedRectangle(panel().toFloat(), 8.0f);
    g.setColour(chrome::separatorBlue.withAlpha(0.7f));
    g.drawRoundedRectangle(panel().toFloat(), 8.0f, 1.0f);
    if (icon_)
        icon_->drawWithin(g, iconBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void AlertOverlay::resized()
{
    auto area = panel().reduced(16);
    if (icon_)
        area.removeFromTop(iconSide + iconGap);
    title_.setBounds(area.removeFromTop(24));
    auto row = area.removeFromBottom(28);
    // Buttons share the row with gaps of 8 but stop at 180: two in a row 608 wide get min(180,
    // 300) = 180, four get (608 - 24) / 4 = 146. The empty case avoids a division by zero.
    const int width = buttons_.empty() ? 0 : std::min(180, (row.getWidth() - 8 * int(buttons_.size() - 1)) /
                                                               int(buttons_.size()));
    row = row.withSizeKeepingCentre(width * int(buttons_.size()) + 8 * int(buttons_.size() - 1), 28);
    for (auto& button : buttons_) {
        button->setBounds(row.removeFromLeft(width));
        row.removeFromLeft(8);
    }
    area.removeFromBottom(8);
    message_.setBounds(area);
}

juce::Rectangle<int> AlertOverlay::panel() const
{
    // As tall as the message needs (at least the usual 210), never taller than the window.
    const int width = std::min(getWidth(), buttons_.size() > 1 ? 640 : 380);
    // Adds up the same heights resized() takes off, so the two must change together. Without an
    // icon that is 92 plus the message, so the 210 minimum holds up to a message 118 high; an icon
    // adds 72.
    const int needed = 16 + (icon_ ? iconSide + iconGap : 0) + 24 + message_.heightForWidth(width - 32) + 8 + 28 + 16;
    return getLocalBounds().withSizeKeepingCentre(width, std::min(getHeight(), std::max(210, needed)));
}

} // namespace ostrel
