#pragma once

#include "editor/presentation/CantorelWindowScoped.h"

#include <functional>

namespace ostrel {

// Where the window's library commands reach the library views on screen: the library page fills
// the first set while it is shown, an open Quick Library the second (which then goes first). One
// of each a window (see CantorelWindowScoped); an empty slot means no view takes the command.
struct LibraryCommandHooks : CantorelWindowScoped<LibraryCommandHooks> {
    std::function<void()> focusSearch;
    std::function<void()> cycleScope;
    std::function<bool()> showSelectedInfo;
};

struct QuickLibraryCommandHooks : CantorelWindowScoped<QuickLibraryCommandHooks> {
    std::function<void()> focusSearch;
    std::function<void()> cycleScope;
    std::function<bool()> dismissAbout;
    std::function<bool()> showHighlightedInfo;
};

} // namespace ostrel
