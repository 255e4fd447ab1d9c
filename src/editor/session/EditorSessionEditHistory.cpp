#include "editor/session/EditorSession.h"

// The session's side of the edit history: a new sound starts a history of its own, ending what
// the old one had under way. The record itself, its merging, names, step queue and the list the
// undo history shows live in EditHistory; applying a state lives in HistoryRestore, the offer to
// put a lost sound back in EditedSoundRecovery.

namespace ostrel {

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
