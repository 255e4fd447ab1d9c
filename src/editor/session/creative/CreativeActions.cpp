/*
 * Keeps the Creative row's pending work in optional slots and derives from them whether the row is
 * busy and whether Undo has to wait. Callers park an action with one method and take it out with
 * its counterpart, which empties the slot. Ids, phases, load generations and read tokens tie a
 * reply to its action, so that one meant for an earlier action can be told apart. A transaction
 * runs from beginTransaction through bindTransaction, expectRead and takeLoadedSound to
 * beginFinalState, and leaves through endTransaction.
 */
#include "editor/session/creative/CreativeActions.h"

#include "editor/session/creative/CreativeHost.h"

#include <algorithm>
#include <utility>

namespace ostrel {

CreativeActions::CreativeActions(SessionContext& context, DeviceLink& link, CreativeHost& host, ObservableObject& owner,
                                 CreativeStartup& startup, RandomParameters& randomParameters)
    : context_(context), link_(link), host_(host), startup_(startup), randomParameters_(randomParameters),
      controlsMixLocked_(owner, false), busy_(owner, false), startupQuestion_(owner, std::nullopt)
{
}

bool CreativeActions::holdsUndo() const
{
    return transaction_ || startupAction_ || startupRandomParameters_ || deferredStart_ || probe_;
}

void CreativeActions::lockControlsMix(bool locked)
{
    // Asking for the state the lock already has does nothing, so the status and log lines appear
    // only on a real change.
    if (!context_.canEditParameters() || isControlsMixLocked() == locked)
        return;
    setControlsMixLocked(locked);
    if (locked) {
        context_.showStatus("Controls Mix is locked across Snapshots, Native Presets and every Random mode.");
        context_.log("Locked Controls Mix across saved and randomized recalls");
    } else {
        context_.showStatus("Controls Mix can follow saved and randomized targets again.");
        context_.log("Unlocked Controls Mix for Creative Random");
    }
}

void CreativeActions::refreshBusy()
{
    // Recomputed from the slots, so it has to run after a slot was filled or emptied; called
    // earlier, it would publish the old state.
    busy_.setIfChanged(transaction_ || startupAction_ || deferredStart_ || probe_);
}

bool CreativeActions::isTransaction(const UUID& id, std::optional<CreativeRandomPhase> phase) const
{
    return transaction_ && transaction_->id == id && (!phase || transaction_->phase == *phase);
}

UUID CreativeActions::beginTransaction(CreativeRandomKind kind, const EditorHistoryState& before, bool recordsHistory,
                                       int deviceID)
{
    PendingCreativeRandomTransaction transaction;
    transaction.id = context_.makeToken();
    transaction.kind = kind;
    transaction.before = before;
    // Clamped before narrowing so that the number cannot wrap: 300 becomes 255 instead of 44, and
    // -1 becomes 0.
    transaction.expectedDeviceID = uint8_t(std::clamp(deviceID, 0, 255));
    transaction.recordsHistory = recordsHistory;
    transaction.phase = CreativeRandomPhase::loadingPreset;
    transaction_ = std::move(transaction);
    refreshBusy();
    return transaction_->id;
}

void CreativeActions::bindTransaction(const UUID& id, const PCMLibraryPreset& preset, uint8_t wireBank,
                                      uint64_t loadGeneration)
{
    if (!isTransaction(id))
        return;
    transaction_->expectedPresetID = preset.id();
    transaction_->expectedLoadGeneration = loadGeneration;
    transaction_->selectedWireBank = wireBank;
}

void CreativeActions::expectRead(std::optional<uint64_t> generation, const std::optional<UUID>& token)
{
    // A transaction bound to load 7 ignores a read armed for load 8, and so keeps the token it
    // waits for.
    if (transaction_ && transaction_->expectedLoadGeneration == generation)
        transaction_->expectedReadToken = token;
}

void CreativeActions::takeLoadedSound(const PCMEffect& sound)
{
    // Once the final scalars are going out, a later sound no longer replaces the one the preset
    // loaded with.
    if (transaction_ && transaction_->phase == CreativeRandomPhase::loadingPreset)
        transaction_->loadedPCMEffect = sound;
}

bool CreativeActions::beginFinalState(const UUID& id)
{
    if (!isTransaction(id, CreativeRandomPhase::loadingPreset))
        return false;
    // Leaving the loading phase makes this succeed once per transaction: a second call with the
    // same id gets false.
    transaction_->phase = CreativeRandomPhase::applyingFinalScalars;
    return true;
}

std::optional<PendingCreativeRandomTransaction> CreativeActions::endTransaction(const std::optional<UUID>& id)
{
    if (!transaction_ || (id && transaction_->id != *id))
        return std::nullopt;
    // The slot is emptied before refreshBusy looks at it, and the caller gets the ended
    // transaction to finish or undo from.
    auto ended = std::exchange(transaction_, std::nullopt);
    refreshBusy();
    return ended;
}

void CreativeActions::retireTransactionForRead(const std::optional<UUID>& id)
{
    // Without an id this ends whichever transaction is pending; the busy change is announced only
    // if one really ended.
    if (endTransaction(id))
        context_.deviceBusyChanged();
}

void CreativeActions::askAtStartup(PendingStartupCreativeRandomAction action)
{
    // Copied out first, because the next line moves the action away. The question is published
    // only once its action is parked.
    const StartupCreativeRandomDecision question = action.decision;
    startupAction_ = std::move(action);
    startupQuestion_ = question;
    refreshBusy();
}

void CreativeActions::expectStartupRead(const UUID& token)
{
    if (startupAction_)
        startupAction_->expectedReadToken = token;
}

std::optional<PendingStartupCreativeRandomAction> CreativeActions::takeStartupAction()
{
    // Taking empties the slot, so a second call returns none and the parked action cannot be
    // started twice.
    auto action = std::exchange(startupAction_, std::nullopt);
    refreshBusy();
    return action;
}

bool CreativeActions::waitsForStartupRead(const UUID& token) const
{
    return (startupAction_ && startupAction_->expectedReadToken == token) ||
           (startupRandomParameters_ && startupRandomParameters_->expectedReadToken == token);
}

bool CreativeActions::startupReadFailed(const UUID& token, const std::string& reason)
{
    // Covers only a parked Random FX or Wild FX start. For a token that Random Parameters waits
    // for, waitsForStartupRead is true while this returns false.
    if (!startupAction_ || startupAction_->expectedReadToken != token)
        return false;
    // The title is copied because takeStartupAction below empties the slot it is read from.
    const std::string name = startupAction_->decision.actionTitle;
    withdrawStartupQuestion();
    takeStartupAction();
    context_.showStatus(name + " was not started because its requested startup-state read failed.");
    context_.showError(name + " could not capture the state required for Undo: " + reason);
    context_.deviceBusyChanged();
    return true;
}

void CreativeActions::parkRandomParameters(PendingStartupRandomParametersAction action)
{
    // No refreshBusy here or in takeRandomParameters, since this slot is not part of the busy
    // flag. An action parked earlier is replaced.
    startupRandomParameters_ = std::move(action);
}

void CreativeActions::expectRandomParametersRead(const std::optional<UUID>& token)
{
    if (startupRandomParameters_)
        startupRandomParameters_->expectedReadToken = token;
}

std::optional<PendingStartupRandomParametersAction> CreativeActions::takeRandomParameters()
{
    auto action = std::exchange(startupRandomParameters_, std::nullopt);
    return action;
}

void CreativeActions::deferStart(PendingCreativeRandomStart start)
{
    // One slot holds the waiting start, so a newer one replaces it without the older being run or
    // reported here.
    deferredStart_ = std::move(start);
    refreshBusy();
}

std::optional<PendingCreativeRandomStart> CreativeActions::takeDeferredStart()
{
    auto start = std::exchange(deferredStart_, std::nullopt);
    refreshBusy();
    return start;
}

void CreativeActions::startProbe(PendingCreativeProductProbe probe)
{
    probe_ = std::move(probe);
    refreshBusy();
}

std::optional<PendingCreativeProductProbe> CreativeActions::takeProbe()
{
    auto probe = std::exchange(probe_, std::nullopt);
    refreshBusy();
    return probe;
}

} // namespace ostrel
