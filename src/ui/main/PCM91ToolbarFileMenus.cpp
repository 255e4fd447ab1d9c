/*
 * Builds the three green toolbar buttons and the menus they open. Each menu is made anew when
 * asked for, so what is enabled comes from a snapshot taken at that moment and not from stored
 * state. HoldButton tells a click from a hold with a timer and one flag, so one press never leads
 * to both the click action and the menu. The widths in preferredWidth and resized must change
 * together.
 */
#include "ui/main/PCM91ToolbarFileMenus.h"

#include "editor/controls/PCM91Palette.h"
#include "ui/commands/PCM91NativePresetMenu.h"
#include "ui/controls/PCM91Theme.h"

namespace ostrel {

namespace {

const juce::Colour toolbarGreen = PCM91Theme::colour(PCM91Palette::actionGreen);

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

} // namespace

// A click runs the button's action; holding it down, or a right click, opens its menu instead.
class PCM91ToolbarFileMenus::HoldButton final : public juce::TextButton, private juce::Timer {
public:
    std::function<void()> click;
    std::function<juce::PopupMenu()> menu;

    void mouseDown(const juce::MouseEvent& event) override
    {
        // Each press starts afresh, so a hold before this one does not swallow its click.
        held_ = false;
        if (event.mods.isPopupMenu()) {
            showMenu();
            return;
        }
        // Started for a plain press only; a release within 450 ms stops the timer in mouseUp and
        // counts as a click.
        startTimer(holdMilliseconds);
        juce::TextButton::mouseDown(event);
    }
    void mouseUp(const juce::MouseEvent& event) override
    {
        stopTimer();
        juce::TextButton::mouseUp(event);
    }
    // Can run on the release after a hold too, as the base class still sees the mouse go up; held_
    // then keeps the action from following the menu.
    void clicked() override
    {
        if (!held_ && click)
            click();
    }

private:
    void timerCallback() override
    {
        // A JUCE timer repeats until stopped; without this the menu would open again every 450 ms.
        stopTimer();
        held_ = true;
        showMenu();
    }
    void showMenu()
    {
        // Needed for the right click, which gets here without the timer.
        held_ = true;
        if (menu)
            menu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
    }

    bool held_ = false;
};

PCM91ToolbarFileMenus::PCM91ToolbarFileMenus(Actions actions)
    : actions_(std::move(actions)), backup_(std::make_unique<HoldButton>())
{
    dumps_.setButtonText("Import / Export");
    dumps_.setTitle("Import or export SysEx and MIDI dumps");
    dumps_.setTooltip(utf8("IMPORT / EXPORT \xc2\xb7 Safely inspect standard .syx and .mid PCM 90/91 dumps, or export the "
                           "current effect as .syx. Import never sends data to the PCM."));
    dumps_.onClick = [this] { dumpMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&dumps_)); };
    nativePresets_.setButtonText("Native Presets");
    nativePresets_.setTitle("Native Presets");
    nativePresets_.setTooltip(utf8("NATIVE PRESETS \xc2\xb7 Open a file, load a saved preset directly, save the current "
                                   "sound, or show the presets folder."));
    nativePresets_.onClick = [this] {
        nativePresetMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&nativePresets_));
    };
    backup_->setButtonText("PCM Backup");
    backup_->setTitle("Open PCM Backup");
    backup_->setTooltip(utf8("OPEN PCM BACKUP \xc2\xb7 Click to load a .pcm91backup file (a copy of the whole PCM: Current "
                             "Edit Buffer and the R0/R1 banks read from it). Press and hold for Open/Save options. Quick "
                             "24-position Snapshot sets are managed at the bottom of Simple Edit."));
    backup_->click = [this] {
        if (actions_.openBackup)
            actions_.openBackup();
    };
    backup_->menu = [this] { return backupMenu(); };
    // The cast gives the list one element type, which the HoldButton pointer alone would prevent.
    for (auto* button : {&dumps_, &nativePresets_, static_cast<juce::TextButton*>(backup_.get())}) {
        button->setColour(juce::TextButton::textColourOffId, toolbarGreen);
        addAndMakeVisible(*button);
    }
}

// Defined here, where HoldButton is a complete type, as the unique_ptr needs to delete it.
PCM91ToolbarFileMenus::~PCM91ToolbarFileMenus() = default;

juce::Button& PCM91ToolbarFileMenus::backupButton()
{
    return *backup_;
}

juce::PopupMenu PCM91ToolbarFileMenus::dumpMenu() const
{
    // With no snapshot callback, a default-constructed snapshot decides what is enabled.
    const auto snapshot = actions_.snapshot ? actions_.snapshot() : ContentViewSessionSnapshot();
    juce::PopupMenu menu;
    menu.addItem(utf8("Import SysEx / MIDI Dump\xe2\x80\xa6"), actions_.importDump);
    menu.addSeparator();
    menu.addItem(utf8("Export Current Effect as .syx\xe2\x80\xa6"), snapshot.hasEffect, false, actions_.exportEffect);
    return menu;
}

juce::PopupMenu PCM91ToolbarFileMenus::nativePresetMenu() const
{
    return actions_.nativePresets ? pcm91NativePresetMenu(actions_.nativePresets()) : juce::PopupMenu();
}

juce::PopupMenu PCM91ToolbarFileMenus::backupMenu() const
{
    const auto snapshot = actions_.snapshot ? actions_.snapshot() : ContentViewSessionSnapshot();
    juce::PopupMenu menu;
    menu.addItem(utf8("Open PCM Backup\xe2\x80\xa6"), actions_.openBackup);
    // Saving depends on canSaveSnapshot; opening is offered in any state.
    menu.addItem(utf8("Save PCM Backup\xe2\x80\xa6"), snapshot.canSaveSnapshot, false, actions_.saveBackup);
    return menu;
}

int PCM91ToolbarFileMenus::preferredWidth() const
{
    // Dumps, gap, presets, gap, backup: 346 pixels, the same figures that resized takes off.
    return 118 + 6 + 112 + 6 + 104;
}

void PCM91ToolbarFileMenus::resized()
{
    auto area = getLocalBounds();
    // Placed from the right edge, so spare width stays to the left of the dumps button.
    backup_->setBounds(area.removeFromRight(104));
    area.removeFromRight(6);
    nativePresets_.setBounds(area.removeFromRight(112));
    area.removeFromRight(6);
    dumps_.setBounds(area.removeFromRight(118));
}

} // namespace ostrel
