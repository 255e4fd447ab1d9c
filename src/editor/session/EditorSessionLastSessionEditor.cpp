/*
 * Connects the session file to the editor by passing the taking, restoring and writing of a
 * session record straight on to EditorSession.
 */
#include "editor/session/EditorSessionLastSessionEditor.h"

#include "editor/session/EditorSession.h"

namespace ostrel {

PersistedEditorSession EditorSessionLastSessionEditor::record(TimePoint savedAt) const
{
    return session_.persistedSession(savedAt);
}

void EditorSessionLastSessionEditor::apply(const PersistedEditorSession& record)
{
    session_.applyRestoredRecord(record);
}

// The session's error code is returned unchanged to the caller.
std::error_code EditorSessionLastSessionEditor::writeFile(const std::filesystem::path& file,
                                                          std::span<const uint8_t> bytes)
{
    return session_.writeFile(file, bytes);
}

} // namespace ostrel
