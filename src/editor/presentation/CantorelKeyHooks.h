#pragma once

#include "editor/presentation/CantorelWindowScoped.h"
#include "platform/UUID.h"

#include <functional>
#include <map>
#include <vector>

namespace ostrel {

// The owners of the Esc key and of the window's transient presentations, set by the views while
// they are on screen and consulted by the keyboard router. One set a window (shared() for the
// application's, of(session) for a plug-in editor's), so that an Esc pressed in one editor never
// reaches the views of another. Replacing a hook releases the previous closure; a cleared hook is
// empty.
class CantorelKeyHooks : public CantorelWindowScoped<CantorelKeyHooks> {
public:
    using EscapeHook = std::function<bool()>; // true: this owner used the Esc key

    struct Dismissal {
        UUID id;
        std::function<void()> dismiss;
    };

    // The Library's inline rename of a register slot; while it is set, Tab does not move between
    // display fields.
    EscapeHook inlineRenameEscape;
    // Views register under their own identifier and remove their entry when they go.
    std::map<UUID, EscapeHook> escapeHandlers;
    // Transient presentations (pop-ups of sub-parameters and of the Library); the last is on top.
    std::vector<Dismissal> dismissals;
    EscapeHook quickLibraryEscape;
    EscapeHook editPageEscape;
    EscapeHook contentEscape;

    // Asks every escape handler in turn; true as soon as one used the key.
    bool escapeHandlersConsume();
    void pushDismissal(UUID id, std::function<void()> dismiss) { dismissals.push_back({id, std::move(dismiss)}); }
    // Removes the entries with this id; one that is not there is no error.
    void removeDismissal(const UUID& id);
    // Takes the top presentation off the stack and dismisses it; false when there is none.
    bool popDismissal();
    // Dismisses every presentation, the most recent first.
    void dismissAll();
};

} // namespace ostrel
