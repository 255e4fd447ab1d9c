/*
 * Lays out a row of history buttons with a menu button at the right end. The constructor creates
 * the buttons and their fixed looks; refresh then fills in what changes with the session, and has
 * to be called again when that state changes. The menu is not kept but built at each click.
 */
#include "ui/main/PCM91PluginCommandStrip.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour cyanAccent = PCM91Theme::colour(PCM91Palette::accentCyan);
constexpr int buttonWidth = 24;
constexpr int buttonHeight = 16;
constexpr int spacing = 2;
constexpr int menuWidth = 30;

// The symbols the toolkit's fonts carry for the three buttons.
const char* glyph(const std::string& symbol)
{
    if (symbol == "arrow.uturn.backward")
        return "\xe2\x86\xb6";
    if (symbol == "arrow.uturn.forward")
        return "\xe2\x86\xb7";
    // Any symbol other than the two above gets this glyph.
    return "\xe2\x86\xba";
}

juce::String text(const std::string& utf8)
{
    // The conversion is explicit because JUCE's plain constructor from a char pointer expects
    // ASCII.
    return juce::String::fromUTF8(utf8.c_str());
}

} // namespace

PCM91PluginCommandStrip::PCM91PluginCommandStrip(EditorSessionView& session, Actions actions)
    : session_(session), actions_(std::move(actions))
{
    // The number of buttons is settled here. They get no click action until refresh runs at the
    // end of the constructor.
    for (const auto& entry : PCM91PluginHistoryControls::buttons(session_, actions_.toggleHistory)) {
        auto button = std::make_unique<juce::TextButton>(juce::String::fromUTF8(glyph(entry.symbol)));
        button->setTitle(text(entry.title));
        button->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour(juce::TextButton::textColourOffId, cyanAccent);
        button->setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*button);
        history_.push_back(std::move(button));
    }
    menuButton_.setButtonText(juce::String::fromUTF8("\xe2\x8b\xaf"));
    menuButton_.setTitle("Plug-in commands");
    menuButton_.setTooltip("Plug-in commands");
    menuButton_.onClick = [this] { menu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menuButton_)); };
    addAndMakeVisible(menuButton_);
    refresh();
}

void PCM91PluginCommandStrip::refresh()
{
    // The entries carry their actions with the state they were made in: take them anew.
    const auto entries = PCM91PluginHistoryControls::buttons(session_, actions_.toggleHistory);
    // Buttons and entries are matched by position, so the entries must keep their order from call
    // to call. If the counts differ, the surplus on either side is left alone.
    for (size_t i = 0; i < history_.size() && i < entries.size(); ++i) {
        auto& button = *history_[i];
        button.setEnabled(entries[i].enabled);
        if (button.getTooltip() != text(entries[i].tooltip))
            button.setTooltip(text(entries[i].tooltip));
        button.onClick = entries[i].action;
    }
}

juce::PopupMenu PCM91PluginCommandStrip::menu()
{
    juce::PopupMenu menu;
    for (auto& entry : PCM91PluginMenuCommands::entries(session_, actions_.showHistory, actions_.perform,
                                                        actions_.openGuide)) {
        if (entry.isDivider) {
            menu.addSeparator();
            continue;
        }
        // The false means that no entry is ever shown with a tick.
        menu.addItem(text(entry.title), entry.enabled, false, entry.action);
    }
    return menu;
}

int PCM91PluginCommandStrip::preferredWidth() const
{
    // Three history buttons, for example, need 3 × (24 + 2) + 30 = 108 pixels.
    return int(history_.size()) * (buttonWidth + spacing) + menuWidth;
}

void PCM91PluginCommandStrip::resized()
{
    auto area = getLocalBounds();
    for (auto& button : history_) {
        // The buttons are 16 + 8 = 24 pixels high, centred on the strip whatever its own height.
        button->setBounds(area.removeFromLeft(buttonWidth).withSizeKeepingCentre(buttonWidth, buttonHeight + 8));
        area.removeFromLeft(spacing);
    }
    // Taken from the right: at the preferred width the menu button follows the last gap directly,
    // and in a wider strip the spare room lies between them.
    menuButton_.setBounds(area.removeFromRight(menuWidth));
}

} // namespace ostrel
