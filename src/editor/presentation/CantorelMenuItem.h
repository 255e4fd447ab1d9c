#pragma once

#include "editor/presentation/CantorelCommand.h"
#include "editor/presentation/CantorelShortcut.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One entry of the editor's menus, ready for the toolkit to show: a command item, a toggle with
// its check mark, a hint that is never enabled, or a separator.
struct CantorelMenuItem {
    enum class Kind { button, toggle, hint, separator };

    Kind kind = Kind::button;
    std::string title;
    std::optional<CantorelShortcut::Binding> key;
    bool enabled = true;
    bool checked = false;
    // What choosing it does: post a command, or (the Zoom items) resize through the presentation.
    std::optional<CantorelCommand> command;
    std::optional<CantorelZoomPoint> zoom;

    static CantorelMenuItem separator() { return {Kind::separator, {}, std::nullopt, false, false, std::nullopt, std::nullopt}; }

    friend bool operator==(const CantorelMenuItem&, const CantorelMenuItem&) = default;
};

// One menu of the menu bar.
struct CantorelMenu {
    std::string title;
    std::vector<CantorelMenuItem> items;
    friend bool operator==(const CantorelMenu&, const CantorelMenu&) = default;
};

} // namespace ostrel
