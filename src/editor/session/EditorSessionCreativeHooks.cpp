/*
 * Ends pending Creative work when the read it depends on is cancelled or fails, and keeps Controls
 * Mix in place while it is locked. The pending work lives in `creative` and the read lane in
 * `reading`; a read token or a load generation ties the two, so a failure that belongs to another
 * read changes nothing. Pending work is cleared before Undo is refreshed, because the refresh
 * looks at what is still pending. A failed transaction goes back to its earlier state through the
 * history when it has one, and otherwise the user is told that no Undo exists.
 */
#include "editor/session/EditorSession.h"

// What the reading lanes need of Creative random: the cancellation and failure ends of the actions
// that wait for a read, and the Controls Mix lock. Random FX, Wild FX, Random Parameters, the
// VOR 91 probe and the Creative failure recovery replace the members that do nothing here.

namespace ostrel {

// Two ways lead back: a preset location that can be selected again, or a state marked as
// restorable without a location, which also needs its effect.
bool EditorSession::canRestoreExactly(const EditorHistoryState& state) const
{
    return restorablePresetLocation(state).has_value() ||
           (state.exactUnlocatedCurrentBufferRestoreAvailable && state.effect.has_value());
}

// An empty result means the lock is off, and `applyingControlsMixLock` then returns the effect
// unchanged.
std::optional<PCMParameterValue> EditorSession::lockedControlsMixValue() const
{
    if (!creative.controlsMixRandomizationLocked)
        return std::nullopt;
    return parameterValue(PCMParameterType::patchable, 0);
}

PCMEffect EditorSession::applyingControlsMixLock(const PCMEffect& effect, const std::optional<PCMParameterValue>& value)
{
    PCMEffect locked = effect;
    // Works on a copy, and an effect without type 1 parameters passes through, since there is no
    // slot 0 to write.
    if (value && !locked.type1Parameters.empty())
        locked.type1Parameters[0] = *value;
    return locked;
}

void EditorSession::cancelDeferredCreativeActions(const std::string& reason, bool showsError)
{
    auto& c = creative;
    auto& r = reading;
    if (!c.pendingStartupCreativeRandomAction)
        return;
    // Copied, because the optional is cleared below while the title is still needed for the
    // messages.
    const auto action = *c.pendingStartupCreativeRandomAction;
    // The first test matters: without it, an action that expects no read would match an idle lane,
    // as two empty optionals compare equal.
    const bool readMatches = action.expectedReadToken && action.expectedReadToken == r.activeReadToken;
    const auto& quiescence = r.pendingPresetReadQuiescence;
    // A quiet period that another owner or another action asked for stays in place.
    if (quiescence && quiescence->owner == PresetReadQuiescenceOwner::startupCreativeRead &&
        quiescence->ownerID == action.decision.id) {
        r.pendingPresetReadQuiescence.reset();
        // The action was still waiting for quiet and had no active read of its own. The need for
        // quiet outlives it, so it is handed on to the next read.
        if (!readMatches) {
            r.retiredStartupReadRequiresQuiescence = true;
            extendUnsolicitedSingleEffectWindow();
        }
    }
    if (readMatches) {
        setActiveReadToken(std::nullopt);
        setIsReadingCurrentBuffer(false);
    }
    c.pendingStartupCreativeRandomAction.reset();
    c.pendingStartupCreativeRandomDecision = std::nullopt;
    // Busy stays on while any other Creative work is pending.
    c.isCreativeRandomBusyStorage.setIfChanged(c.pendingCreativeRandomTransaction || c.pendingCreativeProductProbe ||
                                               c.pendingCreativeRandomStart);
    const std::string& title = action.decision.actionTitle;
    setReadStatus(title + " was not started because " + reason + ".");
    if (showsError)
        setErrorText(title + " stopped while waiting for its startup state because " + reason + ".");
    updateUndoRedoState();
    log("Cancelled startup-deferred " + title + ": " + reason);
}

void EditorSession::cancelStartupRandomParameters(const std::string& reason, bool setsStatus)
{
    auto& c = creative;
    auto& r = reading;
    // A read that carries a start-up operation ID is left running: only the waiting action is
    // dropped, and the start-up read can still finish.
    if (!c.pendingStartupRandomParametersAction)
        return;
    // The read it waited for may still answer: the next read waits for a quiet lane.
    if (r.activeReadToken && c.pendingStartupRandomParametersAction->expectedReadToken == r.activeReadToken &&
        !r.startupReadOperationID) {
        setActiveReadToken(std::nullopt);
        setIsReadingCurrentBuffer(false);
        r.retiredStartupReadRequiresQuiescence = true;
    }
    c.pendingStartupRandomParametersAction.reset();
    if (setsStatus)
        setReadStatus("Random Parameters was not started because " + reason + ".");
    updateUndoRedoState();
    log("Cancelled startup-deferred Random Parameters: " + reason);
}

void EditorSession::cancelCreativeProductProbe(const std::string& reason)
{
    auto& c = creative;
    if (!c.pendingCreativeProductProbe)
        return;
    // The text is copied out before the reset destroys the probe that holds it.
    const std::string action = c.pendingCreativeProductProbe->action;
    c.pendingCreativeProductProbe.reset();
    c.isCreativeRandomBusyStorage.setIfChanged(c.pendingCreativeRandomTransaction.has_value());
    setReadStatus(action + " was not started because " + reason + ".");
    setErrorText(action + " stopped while identifying VOR 91 because " + reason +
                 ". Wait for the MIDI route and current preset to settle, then try again.");
    log("Cancelled Creative PCM91 product probe: " + reason);
    updateUndoRedoState();
}

void EditorSession::cancelDeferredCreativeStart(const std::string& reason)
{
    auto& c = creative;
    if (!c.pendingCreativeRandomStart)
        return;
    const std::string action = c.pendingCreativeRandomStart->action;
    c.pendingCreativeRandomStart.reset();
    c.isCreativeRandomBusyStorage.setIfChanged(c.pendingCreativeRandomTransaction || c.pendingCreativeProductProbe);
    setReadStatus(action + " was not started because " + reason + ".");
    setErrorText(action + " stopped while waiting for the selected preset because " + reason +
                 ". Wait for the current preset to finish loading, then try again.");
    log("Cancelled deferred " + action + ": " + reason);
    updateUndoRedoState();
}

// Ends the failed read first, then the action that waited for it. A token that neither an action
// nor the start-up read knows leaves everything untouched.
bool EditorSession::failStartupDeferredActions(const UUID& readToken, const std::string& reason)
{
    auto& c = creative;
    auto& r = reading;
    const auto& creativeAction = c.pendingStartupCreativeRandomAction;
    const auto& randomAction = c.pendingStartupRandomParametersAction;
    const bool creativeWaits = creativeAction && creativeAction->expectedReadToken == readToken;
    const bool randomWaits = randomAction && randomAction->expectedReadToken == readToken;
    const bool startup = r.startupReadActiveToken == readToken;
    // Taken by value before the read is ended, so that the lane cancellation below still names the
    // load this read belonged to.
    const auto generation = r.activePresetReadGeneration;
    if (!creativeWaits && !randomWaits && !startup)
        return false;
    setActiveReadToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    // An answer to the failed read may still arrive, so the next read has to wait for quiet and
    // unsolicited effects are ignored for longer.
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
        // Cleared before the lane is cancelled, since that call also asks for start-up actions to
        // be dropped, and this one gets its own failure message.
        c.pendingStartupRandomParametersAction.reset();
        cancelPresetReadLane(generation, true);
        setReadStatus("Random Parameters was not started because no current PCM state could be read.");
        setErrorText("Random Parameters could not capture a starting Current Edit Buffer: " + reason);
        updateUndoRedoState();
        return true;
    }
    // Reached when only the start-up read failed. The read has been ended by now, so false means
    // that no action was waiting, not that nothing changed.
    return false;
}

namespace {

std::string creativeTitle(CreativeRandomKind kind)
{
    return kind == CreativeRandomKind::wildFX ? "Wild FX" : "Random FX";
}

} // namespace

bool EditorSession::recoverCreativeAfterReadFailure(const std::optional<UUID>& readToken,
                                                    std::optional<uint64_t> generation, const std::string& reason)
{
    const auto& r = reading;
    const auto& pending = creative.pendingCreativeRandomTransaction;
    // The transaction, the committed recall and the failed read must all name the same load, and
    // the token must be the active one. With a transaction on load 7, a failure reported for load
    // 6 returns false. A transaction without an expected token accepts the active read.
    if (!pending || !generation || pending->expectedLoadGeneration != generation ||
        r.committedProgramRecallGeneration != generation ||
        (pending->expectedReadToken && pending->expectedReadToken != readToken) || readToken != r.activeReadToken)
        return false;
    // `pending` refers to the optional that is reset next, so everything after that uses this
    // copy.
    const PendingCreativeRandomTransaction transaction = *pending;
    const std::string title = creativeTitle(transaction.kind);
    creative.pendingCreativeRandomTransaction.reset();
    creative.isCreativeRandomBusyStorage.setIfChanged(false);
    // All three are needed: a transaction that records history, a state from before it, and a way
    // to restore that state exactly. Failing any one leads to the lane being cancelled with
    // nothing restored.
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
    // True here as well: the failure has been dealt with, even though nothing could be restored.
    return true;
}

void EditorSession::recoverCreativeAfterMetadataFailure(const UUID& transactionID, const std::string& reason)
{
    const auto& pending = creative.pendingCreativeRandomTransaction;
    // Only a transaction still loading its preset is ended; a late failure for another ID or a
    // later phase is ignored.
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

void EditorSession::cancelPresetReadLane(std::optional<uint64_t> generation, bool force)
{
    const auto& r = reading;
    // An empty generation cancels whatever is running. With load 8 in flight and read 7 active, 7
    // and 8 cancel the lane, while 6 is stale and ignored.
    if (generation && generation != r.inFlightPresetLoadGeneration && generation != r.activePresetReadGeneration)
        return;
    // `force` decides only whether a committed recall is disarmed; Creative work and start-up
    // actions are given up either way.
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = force, .preservesStartupActions = false});
}

void EditorSession::cancelCreativeFinalStateForExternalProgramChange() {}

bool EditorSession::continueProductProbeAcrossHandoff(const PendingCreativeProductProbe&)
{
    // False tells the caller that no probe was carried over.
    return false;
}

void EditorSession::resumeProductProbeAfterProof() {}

void EditorSession::resumeCreativeStartAfterLibraryLoad(std::optional<uint64_t>, const std::optional<PCMLibraryPreset>&)
{
}

void EditorSession::resumeRandomParametersAfterStateRead(const PendingStartupRandomParametersAction&) {}

// Sets no busy flag, status or error, so a call leaves no trace in the session.
void EditorSession::startRandomFX(double) {}

void EditorSession::startWildFX(double) {}

} // namespace ostrel
