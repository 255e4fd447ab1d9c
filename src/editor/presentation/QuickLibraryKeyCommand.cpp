/*
 * Translates keys pressed in a search field into list commands and reports whether the key was
 * consumed, so that the field keeps the others.
 */
#include "editor/presentation/QuickLibraryKeyCommand.h"

namespace ostrel {

std::optional<QuickLibraryKeyCommand> quickLibraryKeyCommand(QuickLibrarySearchKey key)
{
    switch (key) {
    case QuickLibrarySearchKey::upArrow: return QuickLibraryKeyCommand::moveUp;
    case QuickLibrarySearchKey::downArrow: return QuickLibraryKeyCommand::moveDown;
    case QuickLibrarySearchKey::returnKey: return QuickLibraryKeyCommand::load;
    case QuickLibrarySearchKey::escape: return QuickLibraryKeyCommand::close;
    case QuickLibrarySearchKey::other: break;
    }
    return std::nullopt;
}

bool handleQuickLibrarySearchKey(QuickLibrarySearchKey key, bool inputMethodComposing,
                                 const std::function<bool(QuickLibraryKeyCommand)>& command)
{
    // Tested first, because Return or an arrow may belong to the input method's own candidate
    // list.
    if (inputMethodComposing)
        return false;
    const auto mapped = quickLibraryKeyCommand(key);
    // An empty function is tested before the call, which would otherwise throw
    // std::bad_function_call.
    return mapped && command && command(*mapped);
}

} // namespace ostrel
