/*
 * Moves between editable value fields and keeps track of the one edit that may be open. A field
 * reports its edit through beginEditing and closes it with the token it got back; advance commits
 * that edit and hands the next field to the active scope's provider. A focus request is both
 * emitted and kept in pendingFocus, so takePendingFocus can still grant it later.
 */
#include "editor/presentation/PCM91DisplayFieldNavigator.h"

#include <algorithm>

namespace ostrel {

void PCM91DisplayFieldNavigator::unregisterProvider(Scope scope, const UUID& owner)
{
    if (auto it = providers.find(scope); it != providers.end() && it->second.owner == owner)
        providers.erase(it);
}

void PCM91DisplayFieldNavigator::requestFocus(const FieldID& field)
{
    // Stored before the signal goes out, so a listener that calls takePendingFocus during the emit
    // already finds the request.
    pendingFocus = field;
    focusRequests.emit(field);
}

bool PCM91DisplayFieldNavigator::takePendingFocus(const FieldID& field)
{
    if (pendingFocus != field)
        return false;
    pendingFocus.reset();
    return true;
}

UUID PCM91DisplayFieldNavigator::beginEditing(std::optional<FieldID> field, std::function<void()> commit,
                                              std::function<void()> cancel)
{
    const auto token = UUID::random();
    activeField = ActiveField{field, token, std::move(commit), std::move(cancel)};
    if (field) {
        lastFieldID = field;
        // The field is already open, so a request left standing would be granted to it again the
        // next time it appears.
        if (pendingFocus == field)
            pendingFocus.reset();
    }
    return token;
}

void PCM91DisplayFieldNavigator::endEditing(const std::optional<UUID>& token)
{
    if (token && activeField && activeField->token == *token)
        activeField.reset();
}

bool PCM91DisplayFieldNavigator::advance(bool backward)
{
    if (!activeScope)
        return false;
    const auto scope = *activeScope;
    const auto found = providers.find(scope);
    if (found == providers.end() || !found->second.fields)
        return false;
    // The closures below may re-register the page; work on this registration.
    const Provider provider = found->second;
    const auto fields = provider.fields();
    if (fields.empty())
        return false;

    // With no edit open, or one without an identifier, the walk continues from the last field
    // visited.
    const auto current = activeField && activeField->id ? activeField->id : lastFieldID;
    const auto n = static_cast<long>(fields.size());
    long position = -1;
    if (current) {
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.id == *current; });
        if (it != fields.end())
            position = it - fields.begin();
    }
    long next;
    // Adding n keeps the left side of % from going negative: with three fields, going back from 0
    // gives (0 + 3 - 1) % 3 = 2. An unknown position starts at the first field, or at the last
    // when going back.
    if (position < 0)
        next = backward ? n - 1 : 0;
    else
        next = backward ? (position + n - 1) % n : (position + 1) % n;
    const auto target = fields[static_cast<size_t>(next)];

    if (activeField && activeField->commit) {
        // The typed value is taken, as with Return.
        auto commit = activeField->commit;
        // Called through a copy, because a commit that ends the edit resets activeField and would
        // destroy the stored function while it runs.
        commit();
    }
    lastFieldID = target.id;
    if (auto scroller = scrollers.find(scope); scroller != scrollers.end() && scroller->second) {
        auto scroll = scroller->second;
        scroll(target.scrollID);
    }
    if (provider.activate)
        provider.activate(target.id);
    return true;
}

bool PCM91DisplayFieldNavigator::cancelActiveEditing()
{
    if (!activeField)
        return false;
    // The closure is moved out and the edit cleared before the call, so a cancel that comes back
    // here finds nothing open and cannot run twice.
    auto cancel = std::move(activeField->cancel);
    activeField.reset();
    if (cancel)
        cancel();
    return true;
}

} // namespace ostrel
