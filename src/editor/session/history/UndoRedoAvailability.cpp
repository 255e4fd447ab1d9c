#include "editor/session/history/UndoRedoAvailability.h"

namespace ostrel {

void UndoRedoAvailability::refresh(const EditHistory& history, bool held)
{
    const auto& undo = history.undoEntries();
    const auto& redo = history.redoEntries();
    canUndo_.setIfChanged(!held && !undo.empty());
    canRedo_.setIfChanged(!held && !redo.empty());
    undoActionName_.setIfChanged(held || undo.empty() ? std::string() : undo.back().name);
    redoActionName_.setIfChanged(held || redo.empty() ? std::string() : redo.back().name);
}

} // namespace ostrel
