#include "editor/presentation/CantorelKeyHooks.h"

#include <algorithm>

namespace ostrel {

namespace {

// Never destroyed: a window's handle may outlive the statics of the module that holds them.
std::map<const EditorSession*, CantorelKeyHooks*>& separateSets()
{
    static auto* sets = new std::map<const EditorSession*, CantorelKeyHooks*>;
    return *sets;
}

} // namespace

CantorelKeyHooks& CantorelKeyHooks::shared()
{
    static CantorelKeyHooks hooks;
    return hooks;
}

CantorelKeyHooks& CantorelKeyHooks::of(const EditorSession* session)
{
    if (session != nullptr)
        if (const auto found = separateSets().find(session); found != separateSets().end())
            return *found->second;
    return shared();
}

std::shared_ptr<CantorelKeyHooks> CantorelKeyHooks::separateFor(const EditorSession* session)
{
    auto* hooks = new CantorelKeyHooks;
    separateSets()[session] = hooks;
    return std::shared_ptr<CantorelKeyHooks>(hooks, [session](CantorelKeyHooks* gone) {
        // A later handle for the same session keeps its entry.
        auto& sets = separateSets();
        if (const auto found = sets.find(session); found != sets.end() && found->second == gone)
            sets.erase(found);
        delete gone;
    });
}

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
