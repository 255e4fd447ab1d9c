#pragma once

#include "editor/presentation/CantorelCommand.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

class EditorSessionView;

// Inside a DAW the editor has no menu bar: its own history buttons and command menu reach what
// the application's menus offer. Both are rebuilt from the session's published Undo and Redo
// state each time they are shown. Main thread only.
struct PCM91PluginCommandEntry {
    bool isDivider = false;
    std::string title;
    std::string symbol;
    std::string tooltip;
    bool enabled = true;
    std::function<void()> action;
};

// The row of three icon buttons: Undo, Redo, Undo History.
struct PCM91PluginHistoryControls {
    static std::vector<PCM91PluginCommandEntry> buttons(EditorSessionView& session,
                                                        std::function<void()> toggleHistory);
};

// The entries of the editor's command menu, dividers included.
struct PCM91PluginMenuCommands {
    // Guides as their resource names, in menu order.
    static constexpr const char* czechGuide = "cantorel-guide-cs";
    static constexpr const char* englishGuide = "cantorel-guide-en";

    static std::vector<PCM91PluginCommandEntry> entries(EditorSessionView& session, std::function<void()> showHistory,
                                                        std::function<void(const CantorelCommand&)> perform,
                                                        std::function<void(const std::string&)> openGuide);
};

} // namespace ostrel
