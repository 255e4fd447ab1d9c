#pragma once

#include "ui/commands/CantorelMenuBarModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ostrel {

class EditorSessionView;
class PCM91UpdateCheck;

// The application's menu bar in the Linux order: File (the editor's items, "Settings…", "Quit"),
// Edit, View, Effect and Help. The editor's own menus come from CantorelMenuBarModel; this adds
// what belongs to the application. Main thread only.
class Ostrel91MenuBarModel final : public juce::MenuBarModel {
public:
    struct Actions {
        std::function<void()> quit;
        std::function<void()> about;
        std::function<void()> undoHistory;
        std::function<void()> installPlugin;
    };

    Ostrel91MenuBarModel(CantorelMenuBarModel& editorMenus, std::shared_ptr<EditorSessionView> view,
                         std::shared_ptr<PCM91UpdateCheck> updateCheck, Actions actions);
    ~Ostrel91MenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int, int) override {}

private:
    CantorelMenuBarModel& editorMenus_;
    std::shared_ptr<PCM91UpdateCheck> updateCheck_;
    Actions actions_;
    std::shared_ptr<EditorSessionView> view_;
};

} // namespace ostrel
