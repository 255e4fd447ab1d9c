/*
 * Gives each menu title at most one Alt letter, in the order of the titles, and looks menus up by
 * that letter.
 */
#include "editor/presentation/CantorelMenuMnemonics.h"

#include "editor/presentation/CantorelShortcut.h"

#include <cctype>
#include <set>

namespace ostrel {

namespace {

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Whether Alt with the letter, Shift or not, already types one of the editor's shortcuts.
bool isAltShortcut(char letter)
{
    const std::string character(1, letter);
    // The key code is none so that only the character can match a shortcut, not a key position.
    for (const uint32_t flags : {CantorelKeyModifiers::alt, CantorelKeyModifiers::alt | CantorelKeyModifiers::shift})
        if (CantorelShortcut::command(character, CantorelKeyCode::none, flags))
            return true;
    return false;
}

} // namespace

CantorelMenuMnemonics::CantorelMenuMnemonics(const std::vector<std::string>& titles) : titles_(titles)
{
    std::set<char> taken;
    for (const auto& title : titles_) {
        std::optional<size_t> position;
        for (size_t i = 0; i < title.size() && !position; ++i) {
            const char c = lower(title[i]);
            // If Alt+E and Alt+F are shortcuts, "Effect" passes over its first four letters and
            // takes c, at index 4, provided c is free.
            if (c >= 'a' && c <= 'z' && !taken.contains(c) && !isAltShortcut(c))
                position = i;
        }
        if (position)
            taken.insert(lower(title[*position]));
        // Titles without a letter get an empty entry too, because menuFor uses one index for both
        // vectors.
        positions_.push_back(position);
    }
}

std::optional<size_t> CantorelMenuMnemonics::menuFor(char letter) const
{
    for (size_t m = 0; m < titles_.size(); ++m)
        if (positions_[m] && lower(titles_[m][*positions_[m]]) == lower(letter))
            return m;
    return std::nullopt;
}

} // namespace ostrel
