#include "editor/session/EditorSession.h"

#include <functional>

// The ends of a Creative action that failed: the preset it chose could not be read back, its
// ranges could not be read, its final values were refused, or the front panel overtook it. An
// action that started from a sound the device can be put back into exactly restores that sound.

namespace ostrel {

namespace {

// How one kind of failure is told: the phrase after the title, the failure named in the log, and
// what a user is told when there is no start to go back to.
struct CreativeFailure {
    const char* phrase;
    const char* kind;
    const char* withoutPreState;
};

constexpr CreativeFailure scalarFailure{
    " final scalar state was not accepted (", "scalar",
    "). It started without a pre-state read, so no automatic restore or first Undo is available; reload a preset to "
    "recover."};
constexpr CreativeFailure readFailure{
    " could not read its selected preset (", "read",
    "). It started without a pre-state read, so the editor cannot restore or offer a first Undo; reload a preset to "
    "recover a known state."};
constexpr CreativeFailure metadataFailure{
    " could not read authoritative parameter ranges (", "metadata",
    "). It started without a pre-state read, so no automatic restore or first Undo is available. Reload a preset to "
    "recover a known state."};

// Ends the pending transaction; when `recovers`, puts the editor and the device back to its start.
// `beforeTexts` runs between the end and the texts when there is nothing to go back to.
void endFailedTransaction(EditorSession& session, const CreativeFailure& failure, const std::string& reason,
                          bool (*recovers)(const EditorSession&, const PendingCreativeRandomTransaction&),
                          const std::function<void(const std::string& title)>& beforeTexts = {})
{
    const PendingCreativeRandomTransaction transaction = *session.creativeActions().endTransaction();
    const std::string title = EditorSession::creativeTitle(transaction.kind);
    if (transaction.before && recovers(session, transaction)) {
        session.historyRestore().apply(*transaction.before, HistoryScope::fullContext,
                                       title + " failed · restoring the previous PCM state");
        session.setErrorText(title + failure.phrase + reason +
                             "). The editor is restoring the exact state from before the action.");
        session.updateUndoRedoState();
        session.log(title + " entered automatic pre-state recovery after " + failure.kind + " failure");
        return;
    }
    if (beforeTexts)
        beforeTexts(title);
    session.setErrorText(title + failure.phrase + reason + failure.withoutPreState);
    session.updateUndoRedoState();
    session.log(title + " stopped without pre-state recovery after " + failure.kind + " failure");
}

bool recordsHistory(const EditorSession&, const PendingCreativeRandomTransaction& transaction)
{
    return transaction.recordsHistory;
}

bool restoresExactly(const EditorSession& session, const PendingCreativeRandomTransaction& transaction)
{
    return transaction.recordsHistory && session.canRestoreExactly(*transaction.before);
}

} // namespace

void EditorSession::failCreativeFinalState(const UUID& transactionID, const std::string& reason)
{
    const auto& pending = creative_.transaction();
    if (!pending || pending->id != transactionID || pending->phase != CreativeRandomPhase::applyingFinalScalars)
        return;
    // The transition is over; its closures must not run into the recovery.
    snapshots.pendingKnownScalarTransition.reset();
    snapshots.knownScalarMessageWatchdog.reset();
    endFailedTransaction(*this, scalarFailure, reason, recordsHistory);
}

bool EditorSession::recoverCreativeAfterReadFailure(const std::optional<UUID>& readToken,
                                                    std::optional<uint64_t> generation, const std::string& reason)
{
    const auto& r = reading;
    const auto& pending = creative_.transaction();
    if (!pending || !generation || pending->expectedLoadGeneration != generation ||
        r.committedProgramRecallGeneration != generation ||
        (pending->expectedReadToken && pending->expectedReadToken != readToken) || readToken != r.activeReadToken)
        return false;
    endFailedTransaction(*this, readFailure, reason, restoresExactly, [&](const std::string& title) {
        cancelPresetReadLane(generation, true);
        setReadStatus(title + " stopped because its selected preset could not be read.");
    });
    return true;
}

void EditorSession::recoverCreativeAfterMetadataFailure(const UUID& transactionID, const std::string& reason)
{
    const auto& pending = creative_.transaction();
    if (!pending || pending->id != transactionID || pending->phase != CreativeRandomPhase::loadingPreset)
        return;
    endFailedTransaction(*this, metadataFailure, reason, recordsHistory);
}

void EditorSession::cancelCreativeFinalStateForExternalProgramChange()
{
    const auto& pending = creative_.transaction();
    if (!pending || pending->phase != CreativeRandomPhase::applyingFinalScalars)
        return;
    if (!pending->recordsHistory || !pending->before) {
        creative_.endTransaction();
        updateUndoRedoState();
        log("Cancelled no-Undo Creative final state for an external Program Change");
        return;
    }
    // The editor goes back to where it was; the device keeps what the front panel chose. The
    // supersession that follows retires the transaction.
    const EditorHistoryState before = *pending->before;
    metadata.parameterDisplayValueCorrelationIsSafe = false;
    restoreHistoryContext(before);
    if (before.confirmedRegisterPresetID) {
        for (const auto* preset : {&before.loadedLibraryPreset, &before.currentDevicePreset}) {
            if (*preset && (*preset)->id() == *before.confirmedRegisterPresetID) {
                setConfirmedRegisterSnapshotPreset(*preset);
                break;
            }
        }
    }
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
    refreshDirtyState();
    setActiveComparisonSnapshotSlot(restoredComparisonSnapshotSlot(before));
    refreshSnapshotStatus();
    log("Cancelled Creative final-state confirmation and restored its pre-state locally for an external Program Change");
}

bool EditorSession::failStartupDeferredActions(const UUID& readToken, const std::string& reason)
{
    auto& r = reading;
    const auto& creativeAction = creative_.startupAction();
    const auto& randomAction = creative_.startupRandomParameters();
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
        creative_.withdrawStartupQuestion();
        creative_.takeStartupAction();
        setReadStatus(title + " was not started because its requested startup-state read failed.");
        setErrorText(title + " could not capture the state required for Undo: " + reason);
        updateUndoRedoState();
        return true;
    }
    if (randomWaits) {
        creative_.takeRandomParameters();
        cancelPresetReadLane(generation, true);
        setReadStatus("Random Parameters was not started because no current PCM state could be read.");
        setErrorText("Random Parameters could not capture a starting Current Edit Buffer: " + reason);
        updateUndoRedoState();
        return true;
    }
    return false;
}

} // namespace ostrel
