#pragma once

#include <functional>

namespace ostrel {

// Where the window's library commands reach the library views on screen: the library page fills
// the first set while it is shown, an open Quick Library the second (which then goes first). Main
// thread only; an empty slot means no view takes the command.
struct LibraryCommandHooks {
    std::function<void()> focusSearch;
    std::function<void()> cycleScope;
    std::function<bool()> showSelectedInfo;

    static LibraryCommandHooks& shared();
};

struct QuickLibraryCommandHooks {
    std::function<void()> focusSearch;
    std::function<void()> cycleScope;
    std::function<bool()> dismissAbout;
    std::function<bool()> showHighlightedInfo;

    static QuickLibraryCommandHooks& shared();
};

} // namespace ostrel
