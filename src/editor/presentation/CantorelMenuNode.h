#pragma once

#include "editor/presentation/CantorelKeyEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// One item of the menu bar as the disabled-shortcut lookup sees it, whatever built it: its key
// equivalent (a character, upper case meaning Shift), modifiers, state and submenu.
struct CantorelMenuNode {
    std::string keyEquivalent; // empty: none
    uint32_t modifierMask = 0; // CantorelKeyModifiers bits
    bool hidden = false;
    bool enabled = true;
    bool hasSubmenu = false;
    bool isServicesMenu = false; // the desktop's own services, never ours to silence
    std::vector<CantorelMenuNode> submenu;
};

// True when the key press is the key equivalent of a disabled item anywhere in `menu` (the main
// menu's top-level items), so that it can be swallowed instead of beeping; false when no item
// matches, the item is enabled, or the press holds none of Ctrl and Alt.
bool isDisabledMenuShortcut(const CantorelKeyEvent& event, const std::vector<CantorelMenuNode>& menu);

} // namespace ostrel
