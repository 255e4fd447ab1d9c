#pragma once

#include "editor/presentation/CantorelMenuNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ostrel {

// Every top-level menu of a menu bar as the disabled-shortcut lookup reads it.
std::vector<CantorelMenuNode> menuNodes(juce::MenuBarModel& menuBar);
// A menu without the desktop's additions and without separators at its ends or in pairs.
juce::PopupMenu cleanedMenu(const juce::PopupMenu& menu);

} // namespace ostrel
