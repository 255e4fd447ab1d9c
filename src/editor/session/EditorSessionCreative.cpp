/*
 * Ties the session to its undo history and its Creative concern. It captures the state an undo
 * step returns to, recomputes whether Undo is available, and carries changes of Follow and the
 * Controls Mix lock through to the work that depends on them.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {

EditorHistoryState EditorSession::currentHistoryState() const
{
    EditorHistoryState state;
    state.effect = effect();
    identity_.record(state);
    state.sourceProduct = sourceProduct();
    state.activeComparisonSnapshotSlot = activeComparisonSnapshotSlot();
    if (const auto slot = activeComparisonSnapshotSlot())
        state.activeComparisonSnapshotID = comparisonSnapshots_.snapshotID(*slot);
    return state;
}

void EditorSession::updateUndoRedoState()
{
    // Both conditions are sampled only at this call, so code that ends Creative work or a hardware
    // synchronization has to call here again.
    undoRedo_.refresh(history_, creative_.holdsUndo() || hasPendingHardwareSynchronization());
}

void EditorSession::retireCreativeTransactionForRead(const std::optional<UUID>& transactionID)
{
    if (creative_.endTransaction(transactionID))
        updateUndoRedoState();
}

void EditorSession::handleFollowPCMTurnedOff()
{
    if (followHardwareChanges() || !reading.pendingFollowPresetRead)
        return;
    reading.pendingFollowPresetRead->cancel();
    reading.pendingFollowPresetRead.reset();
    // An action that waited for the preset Follow would have read now reads it itself.
    const auto& action = creative_.startupRandomParameters();
    // An action that already has a read token is left to wait for that read, so no second one is
    // started.
    if (action && !action->expectedReadToken)
        randomParameters_.readOnceQuiet(action->id);
}

void EditorSession::setControlsMixRandomizationLocked(bool locked)
{
    // Setting the lock to its present value stops here, which keeps the status and log from
    // repeating.
    if (!canEditParameters() || creative_.isControlsMixLocked() == locked)
        return;
    creative_.setControlsMixLocked(locked);
    if (locked) {
        setReadStatus("Controls Mix is locked across Snapshots, Native Presets and every Random mode.");
        log("Locked Controls Mix across saved and randomized recalls");
    } else {
        setReadStatus("Controls Mix can follow saved and randomized targets again.");
        log("Unlocked Controls Mix for Creative Random");
    }
}

} // namespace ostrel
