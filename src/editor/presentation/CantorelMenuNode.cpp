/*
 * Searches a menu tree for the item a key press would trigger and reports whether that item is
 * disabled.
 */
#include "editor/presentation/CantorelMenuNode.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace ostrel {

namespace {

using M = CantorelKeyModifiers;

std::string lowerCased(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Searches depth first and returns the first match, enabled or not, so an earlier enabled item
// hides a later disabled one with the same key. Candidates must already be in lower case.
const CantorelMenuNode* findMatch(const std::vector<CantorelMenuNode>& items, const std::vector<std::string>& candidates,
                                  uint32_t modifiers)
{
    for (const auto& item : items) {
        if (item.hidden)
            continue;
        if (item.hasSubmenu) {
            if (item.isServicesMenu)
                continue;
            if (const auto* found = findMatch(item.submenu, candidates, modifiers))
                return found;
            continue;
        }
        if (item.keyEquivalent.empty())
            continue;
        const auto lowered = lowerCased(item.keyEquivalent);
        if (std::find(candidates.begin(), candidates.end(), lowered) == candidates.end())
            continue;
        uint32_t itemModifiers = item.modifierMask & M::relevant;
        // An upper-case key equivalent is typed with Shift.
        if (lowered != item.keyEquivalent)
            itemModifiers |= M::shift;
        if (itemModifiers == modifiers)
            return &item;
    }
    return nullptr;
}

} // namespace

bool isDisabledMenuShortcut(const CantorelKeyEvent& event, const std::vector<CantorelMenuNode>& menu)
{
    const uint32_t modifiers = event.modifierFlags & M::relevant;
    // Without Ctrl or Alt the key may be ordinary typing, so it is never reported, even if an item
    // uses it.
    if ((modifiers & (M::ctrl | M::alt)) == 0 || menu.empty())
        return false;
    std::vector<std::string> candidates;
    for (const auto& text : {event.charactersIgnoringModifiers, event.characters})
        if (text && !text->empty())
            candidates.push_back(lowerCased(*text));
    const auto* match = findMatch(menu, candidates, modifiers);
    return match != nullptr && !match->enabled;
}

} // namespace ostrel
