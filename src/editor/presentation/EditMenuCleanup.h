#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel {

class UserDefaults;

// Keeps the desktop's own additions to an application's menus (dictation, the character palette,
// AutoFill) out of the menu bar, and tidies the separators their removal leaves: none at the top
// or the end of a menu, never two in a row.
class EditMenuCleanup {
public:
    static constexpr const char* dictationSwitchKey = "NSDisabledDictationMenuItem";
    static constexpr const char* characterPaletteSwitchKey = "NSDisabledCharacterPaletteMenuItem";

    // A menu item as the cleanup sees it.
    struct Item {
        std::string title;
        std::string actionName; // the toolkit's name for what the item does; empty: none
        std::string identifier;
        bool isSeparator = false;
        bool hasSubmenu = false;
        std::vector<Item> submenu;
    };

    // Once per run, before the first window: switches the two additions off in the settings.
    static void install(UserDefaults& defaults);

    static bool isUnwantedMenuItem(const Item& item);
    static bool submenuItemIsAutoFill(const Item& item);
    // The positions of the items that stay, in order.
    static std::vector<size_t> keptItems(const std::vector<Item>& items);
    // Removes the unwanted items and the separators left over, in place.
    static void clean(std::vector<Item>& items);
};

} // namespace ostrel
