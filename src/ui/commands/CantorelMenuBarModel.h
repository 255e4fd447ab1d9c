#pragma once

#include "editor/presentation/CantorelKeyCommands.h"
#include "platform/Published.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ostrel {

class CantorelPresentationModel;

// The editor's menus in the window's menu bar: "File" (the editor's file items, then
// "Settings…": this desktop has no application menu), "View" and "Effect". Each item is a command
// of the toolkit's command manager, so it shows its key, check mark and enabled state; the keys
// themselves are the keyboard router's, so the key mappings are never installed as a listener.
// Menus are rebuilt, and cleaned of stray separators, every time they open. Main thread only.
class CantorelMenuBarModel final : public juce::MenuBarModel, public juce::ApplicationCommandTarget {
public:
    // The model becomes the manager's first command target; `next` takes the commands it does
    // not know (the application's own).
    CantorelMenuBarModel(CantorelKeyCommands commands, juce::ApplicationCommandManager& manager,
                         ObservableObject& session, ObservableObject& presentation,
                         juce::ApplicationCommandTarget* next = nullptr);
    ~CantorelMenuBarModel() override;

    // The menus as they are now.
    std::vector<CantorelMenu> menus() const;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int, int) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return next_; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    // The key the toolkit shows for a shortcut.
    static juce::KeyPress keyPress(const CantorelShortcut::Binding& binding);

private:
    // While one pass asks for every item (registering the commands, building a menu), its items
    // come from one reading of the menus, not from a reading per item.
    class OnePass {
    public:
        OnePass(CantorelMenuBarModel& model, const std::vector<CantorelMenu>& menus) : model_(model)
        {
            model_.pass_ = &menus;
        }
        ~OnePass() { model_.pass_ = nullptr; }
        OnePass(const OnePass&) = delete;
        OnePass& operator=(const OnePass&) = delete;

    private:
        CantorelMenuBarModel& model_;
    };

    std::optional<CantorelMenuItem> itemFor(juce::CommandID commandID) const;
    void stateChanged();

    CantorelKeyCommands commands_;
    juce::ApplicationCommandManager& manager_;
    juce::ApplicationCommandTarget* next_;
    Subscription sessionChanges_;
    Subscription presentationChanges_;
    bool refreshIsQueued_ = false;
    const std::vector<CantorelMenu>* pass_ = nullptr;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
