/*
 * Translates between the toolkit's menus and the editor's own menu descriptions. menuNodes reads a
 * whole menu bar into plain nodes that carry enabled state, submenus and the first assigned
 * character key. cleanedMenu describes a menu for EditMenuCleanup, then builds a new menu from the
 * items it keeps. Both recurse into submenus through a helper, and nothing is remembered between
 * calls.
 */
#include "ui/commands/JuceMenuNodes.h"

#include "editor/presentation/EditMenuCleanup.h"
#include "ui/commands/CantorelKeyboardMonitor.h"

namespace ostrel {

namespace {

EditMenuCleanup::Item cleanupItem(const juce::PopupMenu::Item& item)
{
    EditMenuCleanup::Item result;
    result.title = item.text.toStdString();
    result.isSeparator = item.isSeparator;
    if (item.subMenu != nullptr) {
        result.hasSubmenu = true;
        for (juce::PopupMenu::MenuItemIterator it(*item.subMenu); it.next();)
            result.submenu.push_back(cleanupItem(it.getItem()));
    }
    return result;
}

CantorelMenuNode node(const juce::PopupMenu::Item& item)
{
    CantorelMenuNode result;
    result.enabled = item.isEnabled;
    if (item.subMenu != nullptr) {
        result.hasSubmenu = true;
        for (juce::PopupMenu::MenuItemIterator it(*item.subMenu); it.next();)
            result.submenu.push_back(node(it.getItem()));
        return result;
    }
    // Key mappings are looked up through the item's command manager, so an item without one
    // returns here with its enabled state and no key equivalent.
    if (item.commandManager == nullptr || item.isSeparator)
        return result;
    const auto keys = item.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand(item.itemID);
    if (keys.isEmpty())
        return result;
    // Only the first of a command's keys is compared; further ones are ignored.
    const auto& key = keys.getReference(0);
    const int code = key.getKeyCode();
    // Only character keys have a key equivalent to compare; Tab, F9 and the like are the router's.
    if (code >= 32 && code < 0x10000 && juce::CharacterFunctions::isPrintable(juce::juce_wchar(code))) {
        // The letter is lower-cased and the modifiers go separately into the mask: Ctrl+S gives
        // "s" plus the flags for Ctrl.
        result.keyEquivalent = juce::String::charToString(juce::juce_wchar(code)).toLowerCase().toStdString();
        result.modifierMask = CantorelKeyboardMonitor::modifierFlags(key.getModifiers());
    }
    return result;
}

} // namespace

std::vector<CantorelMenuNode> menuNodes(juce::MenuBarModel& menuBar)
{
    std::vector<CantorelMenuNode> nodes;
    const auto names = menuBar.getMenuBarNames();
    for (int i = 0; i < names.size(); ++i) {
        CantorelMenuNode top;
        top.hasSubmenu = true;
        // The menu stays in a local because the iterator walks its items in place.
        const auto menu = menuBar.getMenuForIndex(i, names[i]);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            top.submenu.push_back(node(it.getItem()));
        nodes.push_back(std::move(top));
    }
    return nodes;
}

juce::PopupMenu cleanedMenu(const juce::PopupMenu& menu)
{
    // The two lists run in parallel: an index that keptItems returns for `view` picks the original
    // in `items`, which still has its action and submenu.
    std::vector<juce::PopupMenu::Item> items;
    std::vector<EditMenuCleanup::Item> view;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        items.push_back(it.getItem());
        view.push_back(cleanupItem(it.getItem()));
    }
    juce::PopupMenu result;
    for (size_t i : EditMenuCleanup::keptItems(view))
        result.addItem(items[i]);
    return result;
}

} // namespace ostrel
