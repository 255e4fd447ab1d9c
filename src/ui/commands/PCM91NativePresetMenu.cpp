/*
 * Builds a popup menu from a tree of entries, recursing for each entry that has children.
 */
#include "ui/commands/PCM91NativePresetMenu.h"

namespace ostrel {

namespace {

juce::PopupMenu menuOf(const std::vector<PCM91NativePresetMenuItems::Entry>& entries)
{
    juce::PopupMenu menu;
    for (const auto& entry : entries) {
        const auto title = juce::String::fromUTF8(entry.title.c_str());
        // The order of the tests decides: an entry with children ignores its own action, and a
        // childless one without an action is shown disabled with an empty function.
        if (entry.separator)
            menu.addSeparator();
        else if (!entry.children.empty())
            menu.addSubMenu(title, menuOf(entry.children), entry.enabled);
        else
            menu.addItem(
                title, entry.enabled && entry.action, false, entry.action ? entry.action : [] {});
    }
    return menu;
}

} // namespace

juce::PopupMenu pcm91NativePresetMenu(const PCM91NativePresetMenuItems& items)
{
    return menuOf(items.entries());
}

} // namespace ostrel
