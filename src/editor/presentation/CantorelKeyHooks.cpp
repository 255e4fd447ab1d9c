/*
 * Runs the Esc handlers and the stack of dismissals so that a callback may change either container
 * while it runs.
 */
#include "editor/presentation/CantorelKeyHooks.h"

#include <algorithm>

namespace ostrel {

bool CantorelKeyHooks::escapeHandlersConsume()
{
    // A handler may remove itself or others while it runs.
    const auto handlers = escapeHandlers;
    for (const auto& [id, handler] : handlers)
        if (handler && handler())
            return true;
    return false;
}

void CantorelKeyHooks::removeDismissal(const UUID& id)
{
    std::erase_if(dismissals, [&](const Dismissal& entry) { return entry.id == id; });
}

bool CantorelKeyHooks::popDismissal()
{
    if (dismissals.empty())
        return false;
    // The entry leaves the stack before its closure runs, so a closure that removes its own id or
    // pushes another entry finds the stack consistent.
    auto top = std::move(dismissals.back());
    dismissals.pop_back();
    if (top.dismiss)
        top.dismiss();
    return true;
}

void CantorelKeyHooks::dismissAll()
{
    while (popDismissal()) {
    }
}

} // namespace ostrel
