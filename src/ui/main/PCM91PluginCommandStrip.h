#pragma once

#include "editor/presentation/PCM91PluginCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;

// The plug-in editor's own history buttons (Undo, Redo, Undo History) and the button of its
// command menu, in place of the application's menu bar. `refresh` follows the session's Undo
// and Redo state.
class PCM91PluginCommandStrip final : public juce::Component {
public:
    struct Actions {
        std::function<void()> toggleHistory;
        std::function<void()> showHistory;
        std::function<void(const CantorelCommand&)> perform;
        std::function<void(const std::string&)> openGuide;
    };

    PCM91PluginCommandStrip(EditorSessionView& session, Actions actions);

    void refresh();
    juce::PopupMenu menu();
    int preferredWidth() const;
    // 0 Undo, 1 Redo, 2 Undo History.
    juce::Button& historyButton(int index) { return *history_[size_t(index)]; }
    juce::Button& menuButton() { return menuButton_; }

    void resized() override;

private:
    EditorSessionView& session_;
    Actions actions_;
    std::vector<std::unique_ptr<juce::TextButton>> history_;
    juce::TextButton menuButton_;
};

} // namespace ostrel
