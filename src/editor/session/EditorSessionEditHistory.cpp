#include "editor/session/EditorSession.h"

// The session's side of the edit history: what an edit or a change of context records, and the
// list the undo history shows. The record itself, its merging, names and step queue live in
// EditHistory.

namespace ostrel {

void EditorSession::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                               const std::string& coalescingKey, HistoryScope scope)
{
    EditorHistoryState afterState = currentHistoryState();
    afterState.effect = after;
    afterState.activeComparisonSnapshotSlot.reset();
    EditorHistoryState beforeState = afterState;
    beforeState.effect = before;
    beforeState.activeComparisonSnapshotSlot = activeComparisonSnapshotSlot();
    pushHistoryEntry(beforeState, afterState, scope, label, coalescingKey);
}

void EditorSession::pushHistoryEntry(const EditorHistoryState& before, const EditorHistoryState& after,
                                     HistoryScope scope, const std::string& label, const std::string& key)
{
    if (history_.record(before, after, scope, label, key))
        updateUndoRedoState();
}

std::vector<EditHistoryStep> EditorSession::editHistorySteps() const
{
    const auto& undo = history_.undoEntries();
    const auto& redo = history_.redoEntries();
    std::vector<EditHistoryStep> steps;
    steps.reserve(undo.size() + redo.size());
    for (size_t i = 0; i < undo.size(); ++i)
        steps.push_back({int(i) + 1, undo[i].name, undo[i].modifiedDate, true});
    for (size_t j = 0; j < redo.size(); ++j) {
        const auto& entry = redo[redo.size() - 1 - j];
        steps.push_back({int(undo.size() + j) + 1, entry.name, entry.modifiedDate, false});
    }
    return steps;
}

} // namespace ostrel
