/*
 * Decides which menu items stay and rebuilds the list from them. clean relies on keptItems for the
 * positions, and keptItems asks isUnwantedMenuItem about each item. install is independent of this
 * and only writes two settings. Submenus are inspected but not cleaned inside.
 */
#include "editor/presentation/EditMenuCleanup.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // std::tolower is undefined for negative values other than EOF, which a plain char outside
        // ASCII can be, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return found != text.end();
}

} // namespace

void EditMenuCleanup::install(UserDefaults& defaults)
{
    defaults.set(dictationSwitchKey, true);
    defaults.set(characterPaletteSwitchKey, true);
}

bool EditMenuCleanup::submenuItemIsAutoFill(const Item& item)
{
    // One matching entry is enough, and the whole submenu then goes.
    return std::any_of(item.submenu.begin(), item.submenu.end(), [](const Item& entry) {
        return containsIgnoringCase(entry.actionName, "autofill") ||
               containsIgnoringCase(entry.actionName, "InsertFromContacts") ||
               containsIgnoringCase(entry.actionName, "InsertFromPasswords");
    });
}

bool EditMenuCleanup::isUnwantedMenuItem(const Item& item)
{
    return item.actionName == "startDictation:" || item.actionName == "orderFrontCharacterPalette:" ||
           containsIgnoringCase(item.actionName, "autofill") || item.title == "AutoFill" ||
           item.identifier == "_NSMenuItemAutoFillIdentifier" || (item.hasSubmenu && submenuItemIsAutoFill(item));
}

std::vector<size_t> EditMenuCleanup::keptItems(const std::vector<Item>& items)
{
    std::vector<size_t> kept;
    bool previousWasSeparator = true; // no separator at the top
    for (size_t i = 0; i < items.size(); ++i) {
        if (isUnwantedMenuItem(items[i]))
            continue;
        if (items[i].isSeparator && previousWasSeparator)
            continue;
        // Skipped items never reach this line, so separators around a removed item collapse: item,
        // separator, dictation, separator, item keeps 0, 1 and 4.
        previousWasSeparator = items[i].isSeparator;
        kept.push_back(i);
    }
    // One removal is enough, as two separators are never kept in a row.
    if (!kept.empty() && items[kept.back()].isSeparator)
        kept.pop_back();
    return kept;
}

void EditMenuCleanup::clean(std::vector<Item>& items)
{
    std::vector<Item> result;
    // The positions are complete before the first move, so no moved-from item is examined.
    for (size_t i : keptItems(items))
        result.push_back(std::move(items[i]));
    items = std::move(result);
}

} // namespace ostrel
