#include "editor/session/EditorSession.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"

// The session's side of the edit history: a new sound starts a history of its own, ending what
// the old one had under way. The record itself, its merging, names, step queue and the list the
// undo history shows live in EditHistory; applying a state lives in HistoryRestore, the offer to
// put a lost sound back in EditedSoundRecovery.

namespace ostrel {

void EditorSession::resetEditHistory(bool supersedingPresetOperations)
{
    parts_->editHistory.forgetLoad();
    if (supersedingPresetOperations)
        supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    else
        parts_->creative.actions().retireTransactionForRead(std::nullopt);
    parts_->editHistory.forgetSteps();
    parts_->editHistory.dropQueuedSteps();
    parts_->soundIdentity.setExactUnlocatedRestoreAvailable(false);
    parts_->undoRedoAvailability.setUnavailableReason(std::nullopt);
    parts_->undoRedoAvailability.refresh();
}

} // namespace ostrel
