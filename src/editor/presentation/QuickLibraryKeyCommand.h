#pragma once

#include <functional>
#include <optional>

namespace ostrel {

// What a key in the Quick Library's search field asks of the Quick Library.
enum class QuickLibraryKeyCommand { moveUp, moveDown, load, close };

// The keys of the search field the Quick Library answers; every other key is the field's own.
enum class QuickLibrarySearchKey { upArrow, downArrow, returnKey, escape, other };

// Up and Down move the selection, Return loads, Esc closes; any other key is not handled.
std::optional<QuickLibraryKeyCommand> quickLibraryKeyCommand(QuickLibrarySearchKey key);

// Whether the field consumes the key: a mapped key is handed to `command`, whose answer decides;
// while an input method composes text, no key is taken from it.
bool handleQuickLibrarySearchKey(QuickLibrarySearchKey key, bool inputMethodComposing,
                                 const std::function<bool(QuickLibraryKeyCommand)>& command);

} // namespace ostrel
