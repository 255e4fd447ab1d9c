/*
 * Derives both flags and both names from one reading of the hold and the two stacks. A name is
 * read with back() only after its stack proved non-empty.
 */
#include "editor/session/history/UndoRedoAvailability.h"

#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryHost.h"

namespace ostrel {

void UndoRedoAvailability::refresh()
{
    const bool held = host_.holdsUndoRedo();
    const auto& undo = history_.undoEntries();
    const auto& redo = history_.redoEntries();
    canUndo_.setIfChanged(!held && !undo.empty());
    canRedo_.setIfChanged(!held && !redo.empty());
    undoActionName_.setIfChanged(held || undo.empty() ? std::string() : undo.back().name);
    redoActionName_.setIfChanged(held || redo.empty() ? std::string() : redo.back().name);
}

} // namespace ostrel
