#include "editor/session/EditorSession.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/wiring/EditorSessionParts.h"

// The session's side of the edit history: a new sound starts a history of its own, ending what
// the old one had under way. The record itself, its merging, names, step queue and the list the
// undo history shows live in EditHistory; applying a state lives in HistoryRestore, the offer to
// put a lost sound back in EditedSoundRecovery.

namespace ostrel {

void EditorSession::resetEditHistory(bool supersedingPresetOperations)
{
    parts_->history.editHistory().forgetLoad();
    if (supersedingPresetOperations)
        supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    else
        parts_->creative.actions().retireTransactionForRead(std::nullopt);
    parts_->history.editHistory().forgetSteps();
    parts_->history.editHistory().dropQueuedSteps();
    parts_->identity.soundIdentity().setExactUnlocatedRestoreAvailable(false);
    parts_->history.undoRedoAvailability().setUnavailableReason(std::nullopt);
    parts_->history.undoRedoAvailability().refresh();
}

} // namespace ostrel
