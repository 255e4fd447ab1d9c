/*
 * Writes a key press in the window's notation and stores that text on menu items that belong to a
 * command manager.
 */
#include "ui/commands/ShortcutText.h"

namespace ostrel {

juce::String shortcutText(const juce::KeyPress& key)
{
    juce::String text;
    const auto mods = key.getModifiers();
    if (mods.isShiftDown())
        text << "Shift+";
    if (mods.isAltDown())
        text << "Alt+";
    if (mods.isCtrlDown())
        text << "Ctrl+";
    const int code = key.getKeyCode();
    // The space is excluded here, having no visible character: it takes the other branch, where
    // "spacebar" becomes "Spacebar".
    if (code > ' ' && code < 0x7f) {
        text << juce::String::charToString(juce::juce_wchar(code)).toUpperCase();
    } else {
        // The name is asked of a key without modifiers, which would otherwise be written twice.
        const auto name = juce::KeyPress(code).getTextDescription();
        text << name.substring(0, 1).toUpperCase() << name.substring(1);
    }
    return text;
}

void useShortcutText(juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();) {
        // A reference into the menu itself, so the assignment below changes the caller's menu.
        auto& item = it.getItem();
        if (item.commandManager == nullptr)
            continue;
        const auto keys = item.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand(item.itemID);
        if (!keys.isEmpty())
            item.shortcutKeyDescription = shortcutText(keys.getReference(0));
    }
}

} // namespace ostrel
