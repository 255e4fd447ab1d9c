#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The letters that open the window's menus with Alt. Alt with a letter already types several of
// the editor's shortcuts (Alt+F zooms to full, Alt+E shows Expert…): a menu takes the first letter
// of its title that no such shortcut and no menu before it has taken, and has none when every
// letter is taken.
class CantorelMenuMnemonics {
public:
    explicit CantorelMenuMnemonics(const std::vector<std::string>& titles);

    // Where in each title its letter stands (a byte index into the title), in the titles' order.
    const std::vector<std::optional<size_t>>& positions() const { return positions_; }
    // The menu that Alt with `letter` opens (any case), if any.
    std::optional<size_t> menuFor(char letter) const;

private:
    std::vector<std::string> titles_;
    std::vector<std::optional<size_t>> positions_;
};

} // namespace ostrel
