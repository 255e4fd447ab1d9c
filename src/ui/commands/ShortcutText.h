#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel {

// A key as the window's menus, tooltips and texts write it: "Ctrl+O", "Alt+G", "Shift+Ctrl+Z",
// "Alt+Ctrl+P" (modifiers in the order Shift, Alt, Ctrl, then the key).
juce::String shortcutText(const juce::KeyPress& key);

// Every command item of `menu` (its submenus too) shows its first key in that notation.
void useShortcutText(juce::PopupMenu& menu);

} // namespace ostrel
