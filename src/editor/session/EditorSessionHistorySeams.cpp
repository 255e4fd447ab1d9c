/*
 * Records edits as pairs of complete editor states, puts such a state back into the editor, and
 * drops pending snapshot or scalar transitions when another event overtakes them. recordEdit
 * builds the pair and hands it to pushHistoryEntry, which refuses entries while applyHistoryState
 * holds isApplyingHistory up. The cancelling members share the pending transitions and their
 * watchdog deadlines in snapshots, and report whether a message could still have been under way.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

// What the reading lanes and live edits need of snapshots, fades and the edit history, in the
// least form they rely on. The fade engine, the snapshot recall and the full history (merging,
// names, limits) replace these members.

namespace ostrel {

void EditorSession::recordEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                               const std::string& coalescingKey, HistoryScope scope)
{
    if (before == after)
        return;
    // Both states start from the same current context and differ only in the effect. The caller
    // supplies both effects, so this works even when the editor already holds the new one.
    EditorHistoryState beforeState = currentHistoryState();
    EditorHistoryState afterState = beforeState;
    beforeState.effect = before;
    afterState.effect = after;
    pushHistoryEntry(beforeState, afterState, scope, label, coalescingKey);
}

bool EditorSession::cancelKnownScalarTransition()
{
    auto& s = snapshots;
    if (!s.pendingKnownScalarTransition)
        return false;
    // Read the deadline before the resets below clear it. With no watchdog, or once its time has
    // passed, the result is false even though a transition was cancelled.
    const bool wasSending = s.knownScalarMessageWatchdog && mainQueue().now() < *s.knownScalarMessageWatchdog;
    s.pendingKnownScalarTransition.reset();
    s.knownScalarMessageWatchdog.reset();
    updateUndoRedoState();
    return wasSending;
}

bool EditorSession::cancelSnapshotRecallForExternalSelection(uint8_t logicalBank, uint8_t program)
{
    auto& s = snapshots;
    if (!s.pendingComparisonSnapshotRecall)
        return false;
    // The name is copied out before the reset destroys the pending recall; a recall without a
    // snapshot logs an empty name.
    const std::string name =
        s.pendingComparisonSnapshotRecall->snapshot ? s.pendingComparisonSnapshotRecall->snapshot->name : std::string();
    log(fmt::format("Cancelled Snapshot {} because PCM externally selected bank {}, program {}", name, logicalBank,
                    program));
    const bool wasSending = isComparisonSnapshotMorphWatchdogActive();
    s.pendingComparisonSnapshotRecall.reset();
    s.comparisonSnapshotMorphMessageWatchdog.reset();
    return wasSending;
}

void EditorSession::failComparisonSnapshotRecall(const std::string&)
{
    snapshots.pendingComparisonSnapshotRecall.reset();
    snapshots.comparisonSnapshotMorphMessageWatchdog.reset();
}

// Returns true when a transition is pending, whether or not the reply ends it, and false when
// there is nothing here for the Failure to concern.
bool EditorSession::handleScalarTransitionFailureReply(const PCMSysExHeader& header)
{
    auto& s = snapshots;
    if (!s.pendingKnownScalarTransition && !s.pendingRandomParameterTransition)
        return false;
    if (header.product != wireProduct() || !deviceIDsAgree(deviceID(), header.deviceID))
        return true; // another device's Failure: ignored, the transition goes on
    s.pendingKnownScalarTransition.reset();
    s.pendingRandomParameterTransition.reset();
    s.knownScalarMessageWatchdog.reset();
    setErrorText("PCM returned Failure for one of the scalar values");
    updateUndoRedoState();
    return true;
}

void EditorSession::pushHistoryEntry(const EditorHistoryState& before, const EditorHistoryState& after, HistoryScope,
                                     const std::string& label, const std::string&)
{
    auto& s = snapshots;
    if (s.isApplyingHistory || before == after)
        return;
    s.queuedHistorySteps.clear();
    s.undoHistory.push_back({label, before, after});
    // Redo steps led on from the state this edit has just left, so a new entry drops them.
    s.redoHistory.clear();
    updateUndoRedoState();
}

void EditorSession::applyHistoryState(const EditorHistoryState& state, HistoryScope, const std::string&)
{
    // The editor side of the state only; putting the device back is the history engine's part.
    // Whatever preset work was running is over: the restore owns the device now.
    supersedePresetOperations(
        {.cancelsCreativeWork = false, .disarmsCommittedRecall = false, .preservesStartupActions = true});
    // Stays up until every field is replaced, so pushHistoryEntry ignores changes made by the
    // restore itself. An early return added in between would leave history recording switched off.
    snapshots.isApplyingHistory = true;
    identity.loadedEffectBaseline = state.loadedEffectBaseline;
    setLoadedLibraryPreset(state.loadedLibraryPreset);
    identity.currentDevicePreset = state.currentDevicePreset;
    identity.addressableCreativeRestorePreset = state.addressableCreativeRestorePreset;
    identity.exactUnlocatedCurrentBufferRestoreAvailable = state.exactUnlocatedCurrentBufferRestoreAvailable;
    assignIfChanged(identity.activeFactoryBaseBankStorage, state.activeFactoryBaseBank);
    assignIfChanged(identity.activeFactoryBaseProgramStorage, state.activeFactoryBaseProgram);
    if (edit.sourceProduct.setIfChanged(state.sourceProduct))
        sourceProductDidChange();
    setEffect(state.effect);
    // Runs after both baseline and effect are in place, so the dirty state is not judged on a mix
    // of old and new.
    refreshDirtyState();
    snapshots.isApplyingHistory = false;
}

} // namespace ostrel
