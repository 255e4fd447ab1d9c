#pragma once

#include "editor/presentation/CantorelWindowScoped.h"
#include "editor/presentation/PCM91DisplayField.h"
#include "platform/Published.h"
#include "platform/UUID.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Tab and Shift-Tab between the editable value fields of the Go and Pro pages: commits the field
// being edited, scrolls the next one into view and opens it. It also knows which field is being
// edited, so that Esc can cancel that edit. One a window (see CantorelWindowScoped): Tab in one
// plug-in editor never opens a field of another.
class PCM91DisplayFieldNavigator : public CantorelWindowScoped<PCM91DisplayFieldNavigator> {
public:
    using Scope = PCM91DisplayFieldScope;
    using FieldID = PCM91DisplayFieldID;

    // What a page registers for its scope each time it renders, so the closures see its state.
    struct Provider {
        UUID owner;
        std::function<std::vector<PCM91DisplayField>()> fields; // the fields editable now, in order
        std::function<void(const FieldID&)> activate;           // opens that field for editing
    };

    // The field being edited.
    struct ActiveField {
        std::optional<FieldID> id; // none for a field that takes no part in navigation
        UUID token;
        std::function<void()> commit;
        std::function<void()> cancel;
    };

    // The page shown: none without an effect and on the raw-data page.
    std::optional<Scope> activeScope;
    // Fields take keyboard focus when they see their own identifier here.
    Signal<const FieldID&> focusRequests;
    std::map<Scope, Provider> providers;
    // Scrolls a page's scroll view to a field's scroll identifier.
    std::map<Scope, std::function<void(const std::string& scrollID)>> scrollers;
    std::optional<ActiveField> activeField;
    std::optional<FieldID> lastFieldID;
    std::optional<FieldID> pendingFocus;

    // A later registration for the same scope replaces the earlier one.
    void registerProvider(Scope scope, Provider provider) { providers[scope] = std::move(provider); }
    // Removes the scope's provider only when `owner` registered it.
    void unregisterProvider(Scope scope, const UUID& owner);

    // A page's activation of a field that may not be on screen yet: the field takes focus now if
    // it is there, or when it appears (takePendingFocus).
    void requestFocus(const FieldID& field);
    // A field coming on screen: true, clearing the request, when focus was requested for it.
    bool takePendingFocus(const FieldID& field);

    // A field's text editing began; returns the edit's token.
    UUID beginEditing(std::optional<FieldID> field, std::function<void()> commit, std::function<void()> cancel);
    // Ends the edit of this token; a stale token (a newer edit began) changes nothing.
    void endEditing(const std::optional<UUID>& token);

    // Moves to the next field of the active page (the previous one when `backward`), wrapping
    // at both ends; false when there is nowhere to go.
    bool advance(bool backward);
    // Cancels the field being edited; false when none is.
    bool cancelActiveEditing();
};

} // namespace ostrel
