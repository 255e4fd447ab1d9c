#include "editor/session/EditorSession.h"

// The ends of a Creative action that failed: the preset it chose could not be read back, its
// ranges could not be read, its final values were refused, or the front panel overtook it. An
// action that started from a sound the device can be put back into exactly restores that sound.

namespace ostrel {

void EditorSession::failCreativeFinalState(const UUID& transactionID, const std::string& reason)
{
    const auto& pending = creative.pendingCreativeRandomTransaction;
    if (!pending || pending->id != transactionID || pending->phase != CreativeRandomPhase::applyingFinalScalars)
        return;
    // The transition is over; its closures must not run into the recovery.
    snapshots.pendingKnownScalarTransition.reset();
    snapshots.knownScalarMessageWatchdog.reset();
    const PendingCreativeRandomTransaction transaction = *pending;
    const std::string title = creativeTitle(transaction.kind);
    creative.pendingCreativeRandomTransaction.reset();
    creative.isCreativeRandomBusyStorage.setIfChanged(false);
    if (transaction.recordsHistory && transaction.before) {
        applyHistoryState(*transaction.before, HistoryScope::fullContext,
                          title + " failed · restoring the previous PCM state");
        setErrorText(title + " final scalar state was not accepted (" + reason +
                     "). The editor is restoring the exact state from before the action.");
        updateUndoRedoState();
        log(title + " entered automatic pre-state recovery after scalar failure");
        return;
    }
    setErrorText(title + " final scalar state was not accepted (" + reason +
                 "). It started without a pre-state read, so no automatic restore or first Undo is available; reload "
                 "a preset to recover.");
    updateUndoRedoState();
    log(title + " stopped without pre-state recovery after scalar failure");
}

bool EditorSession::recoverCreativeAfterReadFailure(const std::optional<UUID>& readToken,
                                                    std::optional<uint64_t> generation, const std::string& reason)
{
    const auto& r = reading;
    const auto& pending = creative.pendingCreativeRandomTransaction;
    if (!pending || !generation || pending->expectedLoadGeneration != generation ||
        r.committedProgramRecallGeneration != generation ||
        (pending->expectedReadToken && pending->expectedReadToken != readToken) || readToken != r.activeReadToken)
        return false;
    const PendingCreativeRandomTransaction transaction = *pending;
    const std::string title = creativeTitle(transaction.kind);
    creative.pendingCreativeRandomTransaction.reset();
    creative.isCreativeRandomBusyStorage.setIfChanged(false);
    if (transaction.recordsHistory && transaction.before && canRestoreExactly(*transaction.before)) {
        applyHistoryState(*transaction.before, HistoryScope::fullContext,
                          title + " failed · restoring the previous PCM state");
        setErrorText(title + " could not read its selected preset (" + reason +
                     "). The editor is restoring the exact state from before the action.");
        updateUndoRedoState();
        log(title + " entered automatic pre-state recovery after read failure");
        return true;
    }
    cancelPresetReadLane(generation, true);
    setReadStatus(title + " stopped because its selected preset could not be read.");
    setErrorText(title + " could not read its selected preset (" + reason +
                 "). It started without a pre-state read, so the editor cannot restore or offer a first Undo; reload "
                 "a preset to recover a known state.");
    updateUndoRedoState();
    log(title + " stopped without pre-state recovery after read failure");
    return true;
}

void EditorSession::recoverCreativeAfterMetadataFailure(const UUID& transactionID, const std::string& reason)
{
    const auto& pending = creative.pendingCreativeRandomTransaction;
    if (!pending || pending->id != transactionID || pending->phase != CreativeRandomPhase::loadingPreset)
        return;
    const PendingCreativeRandomTransaction transaction = *pending;
    const std::string title = creativeTitle(transaction.kind);
    creative.pendingCreativeRandomTransaction.reset();
    creative.isCreativeRandomBusyStorage.setIfChanged(false);
    if (transaction.recordsHistory && transaction.before) {
        applyHistoryState(*transaction.before, HistoryScope::fullContext,
                          title + " failed · restoring the previous PCM state");
        setErrorText(title + " could not read authoritative parameter ranges (" + reason +
                     "). The editor is restoring the exact state from before the action.");
        updateUndoRedoState();
        log(title + " entered automatic pre-state recovery after metadata failure");
        return;
    }
    setErrorText(title + " could not read authoritative parameter ranges (" + reason +
                 "). It started without a pre-state read, so no automatic restore or first Undo is available. "
                 "Reload a preset to recover a known state.");
    updateUndoRedoState();
    log(title + " stopped without pre-state recovery after metadata failure");
}

void EditorSession::cancelCreativeFinalStateForExternalProgramChange()
{
    auto& c = creative;
    const auto& pending = c.pendingCreativeRandomTransaction;
    if (!pending || pending->phase != CreativeRandomPhase::applyingFinalScalars)
        return;
    if (!pending->recordsHistory || !pending->before) {
        c.pendingCreativeRandomTransaction.reset();
        c.isCreativeRandomBusyStorage.setIfChanged(false);
        updateUndoRedoState();
        log("Cancelled no-Undo Creative final state for an external Program Change");
        return;
    }
    // The editor goes back to where it was; the device keeps what the front panel chose. The
    // supersession that follows retires the transaction.
    const EditorHistoryState before = *pending->before;
    auto& id = identity;
    metadata.parameterDisplayValueCorrelationIsSafe = false;
    id.loadedEffectBaseline = before.loadedEffectBaseline;
    setLoadedLibraryPreset(before.loadedLibraryPreset);
    id.currentDevicePreset = before.currentDevicePreset;
    id.addressableCreativeRestorePreset = before.addressableCreativeRestorePreset;
    id.exactUnlocatedCurrentBufferRestoreAvailable = before.exactUnlocatedCurrentBufferRestoreAvailable;
    assignIfChanged(id.activeFactoryBaseBankStorage, before.activeFactoryBaseBank);
    assignIfChanged(id.activeFactoryBaseProgramStorage, before.activeFactoryBaseProgram);
    if (edit.sourceProduct.setIfChanged(before.sourceProduct))
        sourceProductDidChange();
    setEffect(before.effect);
    id.confirmedRegisterSnapshotPreset.reset();
    if (before.confirmedRegisterPresetID) {
        for (const auto* preset : {&before.loadedLibraryPreset, &before.currentDevicePreset}) {
            if (*preset && (*preset)->id() == *before.confirmedRegisterPresetID) {
                if ((*preset)->bank == 9 || (*preset)->bank == 10)
                    id.confirmedRegisterSnapshotPreset = *preset;
                break;
            }
        }
    }
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
    refreshDirtyState();
    std::optional<int> slot;
    const auto& slots = snapshots.comparisonSnapshots.get();
    if (const auto wanted = before.activeComparisonSnapshotSlot;
        wanted && *wanted >= 0 && size_t(*wanted) < slots.size() && slots[size_t(*wanted)] &&
        slots[size_t(*wanted)]->id == before.activeComparisonSnapshotID)
        slot = wanted;
    setActiveComparisonSnapshotSlot(slot);
    refreshSnapshotStatus();
    log("Cancelled Creative final-state confirmation and restored its pre-state locally for an external Program Change");
}

bool EditorSession::failStartupDeferredActions(const UUID& readToken, const std::string& reason)
{
    auto& c = creative;
    auto& r = reading;
    const auto& creativeAction = c.pendingStartupCreativeRandomAction;
    const auto& randomAction = c.pendingStartupRandomParametersAction;
    const bool creativeWaits = creativeAction && creativeAction->expectedReadToken == readToken;
    const bool randomWaits = randomAction && randomAction->expectedReadToken == readToken;
    const bool startup = r.startupReadActiveToken == readToken;
    const auto generation = r.activePresetReadGeneration;
    if (!creativeWaits && !randomWaits && !startup)
        return false;
    setActiveReadToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    r.retiredStartupReadRequiresQuiescence = true;
    extendUnsolicitedSingleEffectWindow();
    if (startup) {
        r.startupReadActiveToken.reset();
        r.startupReadOperationID.reset();
    }
    if (creativeWaits) {
        const std::string title = creativeAction->decision.actionTitle;
        c.pendingStartupCreativeRandomAction.reset();
        c.pendingStartupCreativeRandomDecision = std::nullopt;
        c.isCreativeRandomBusyStorage.setIfChanged(false);
        setReadStatus(title + " was not started because its requested startup-state read failed.");
        setErrorText(title + " could not capture the state required for Undo: " + reason);
        updateUndoRedoState();
        return true;
    }
    if (randomWaits) {
        c.pendingStartupRandomParametersAction.reset();
        cancelPresetReadLane(generation, true);
        setReadStatus("Random Parameters was not started because no current PCM state could be read.");
        setErrorText("Random Parameters could not capture a starting Current Edit Buffer: " + reason);
        updateUndoRedoState();
        return true;
    }
    return false;
}

} // namespace ostrel
