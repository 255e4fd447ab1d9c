#include "editor/session/EditorSession.h"

// The session's side of the edit history: what an edit or a change of context records, and the
// commands that reach the history's restores. The record itself, its merging, names, step queue and
// the list the undo history shows live in EditHistory; applying a state lives in HistoryRestore,
// the offer to put a lost sound back in EditedSoundRecovery.

namespace ostrel {

void EditorSession::restoreHistoryContext(const EditorHistoryState& state)
{
    identity_.restore(state);
    if (edit_.sourceProduct.setIfChanged(state.sourceProduct))
        metadataResets_.sourceProductChanged();
    setEffect(state.effect);
}

void EditorSession::resetEditHistory(bool supersedingPresetOperations)
{
    history_.forgetLoad();
    if (supersedingPresetOperations)
        supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    else
        creative_.retireTransactionForRead(std::nullopt);
    history_.forgetSteps();
    history_.dropQueuedSteps();
    identity_.setExactUnlocatedRestoreAvailable(false);
    undoRedo_.setUnavailableReason(std::nullopt);
    undoRedo_.refresh();
}

} // namespace ostrel
