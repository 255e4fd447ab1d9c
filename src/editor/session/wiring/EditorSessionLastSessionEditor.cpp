/*
 * Connects the session file to the session: records are built and applied by the saved-record
 * part, while file writing and change notices go through the session.
 */
#include "editor/session/wiring/EditorSessionLastSessionEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

PersistedEditorSession EditorSessionLastSessionEditor::record(TimePoint savedAt) const
{
    return parts_.savedRecord.build(savedAt);
}

void EditorSessionLastSessionEditor::apply(const PersistedEditorSession& record)
{
    parts_.savedRecord.apply(record);
}

std::error_code EditorSessionLastSessionEditor::writeFile(const std::filesystem::path& file,
                                                          std::span<const uint8_t> bytes)
{
    return session_.writeFile(file, bytes);
}

Subscription EditorSessionLastSessionEditor::observeChanges(std::function<void()> changed)
{
    // The subscription does not keep the session alive, and the callback is handed to asyncOnMain
    // instead of running inside the signal.
    return session_.objectWillChange().connect([weak = session_.weak_from_this(), changed = std::move(changed)] {
        if (auto self = weak.lock())
            self->asyncOnMain([changed](EditorSession&) { changed(); });
    });
}

} // namespace ostrel
