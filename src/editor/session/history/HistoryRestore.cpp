/*
 * Puts a recorded editor state back, first in the editor and then on the device, and adds new
 * steps to the record. Undo, Redo and recordAndApply meet in apply, which restores locally and
 * leaves the device to synchronizeDevice; that chooses a fade, a whole-buffer upload or a program
 * recall. uploadID_ and recall_ name the device work that is current, and the completion of an
 * upload or recall whose token no longer matches returns without effect. A recall passes through
 * selectingProgram, settlingProgram and applyingSavedScalars in that order.
 */
#include "editor/session/history/HistoryRestore.h"

#include "editor/session/core/WholeSoundReasons.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryHost.h"
#include "editor/session/transitions/UndoRedoFade.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

HistoryRestore::HistoryRestore(SessionContext& context, DeviceLink& link, HistoryHost& host, UndoRedoFade& fade,
                               EditHistory& history)
    : context_(context), link_(link), host_(host), fade_(fade), history_(history)
{
}

// Takes one step at once or refuses it with a status; waiting for the device is the queue's job.
void HistoryRestore::applyStep(bool isUndo)
{
    const std::string word = isUndo ? "Undo" : "Redo";
    if (!context_.canStartOperation(word))
        return;
    // A recall in any phase blocks the step, because a second restore would select or write over a
    // program the first is still filling.
    if (host_.creativeActionPending() || recall_) {
        context_.showStatus("Wait for the pending PCM state read or Creative action to finish before using " + word +
                            ".");
        return;
    }
    // The direction is held only while history_.applyStep runs. whenRefused reads it on the way
    // through apply and synchronizeDevice, so the callback has to run before applyStep returns.
    applyingUndo_ = isUndo;
    const bool applied = history_.applyStep(isUndo, [this](const EditorHistoryState& state, HistoryScope scope,
                                                           const std::string& label) { apply(state, scope, label); });
    applyingUndo_.reset();
    if (applied)
        context_.deviceBusyChanged();
}

// Each step passes through the queue, even when the device is free; drainQueue then applies it
// within this call.
void HistoryRestore::enqueue(bool isUndo)
{
    history_.queueStep(isUndo);
    drainQueue();
}

// Turns a jump in the history list into single steps. Three steps back become three queued undos:
// the first may run inside the loop, and the others follow as the device settles.
void HistoryRestore::moveTo(int position)
{
    const auto steps = history_.stepsTo(position);
    if (!steps)
        return;
    for (int i = 0; i < steps->count; ++i)
        enqueue(steps->isUndo);
    // The deadline grows with the distance: for three steps it is now plus three step deadlines
    // plus the queue deadline. It is set after the loop, so that it covers the whole jump and not
    // just the last step queued.
    history_.setQueueDeadline(context_.now() + steps->count * EditorSessionPacing::historyStepDeadline +
                              EditorSessionPacing::historyQueueDeadline);
}

// Applies at most one step per call and leaves the others to the timer, since each step may make
// the device busy again.
void HistoryRestore::drainQueue()
{
    if (history_.queuedSteps().empty())
        return;
    if (context_.deviceHasSettled()) {
        // The step leaves the queue before applyStep checks whether it may run. applyStep returns
        // no result, so a refused step is not put back here.
        applyStep(history_.takeQueuedStep());
        if (!history_.queuedSteps().empty())
            scheduleDrain();
        return;
    }
    // The deadline counts only while the device is busy: a settled device still takes a late step.
    // Once it has passed, the whole queue is dropped, so that old steps do not run long after they
    // were asked for.
    if (context_.now() > history_.queueDeadline())
        history_.dropQueuedSteps();
    else
        scheduleDrain();
}

void HistoryRestore::scheduleDrain()
{
    // One timer serves the whole queue. Without this check a jump of several steps would start a
    // timer for each step that finds the device busy.
    if (drainScheduled_)
        return;
    drainScheduled_ = true;
    // The session owns this restore and its context runs nothing once the session is gone.
    context_.after(EditorSessionPacing::historyDrainInterval, [this] {
        // Cleared before draining, because drainQueue may need to schedule the next round and
        // would otherwise find the flag still set.
        drainScheduled_ = false;
        drainQueue();
    });
}

// The common path of Undo, Redo and newly recorded changes. The editor always changes first; what
// the device then does depends on the scope and on the sound held before.
void HistoryRestore::apply(const EditorHistoryState& state, HistoryScope scope, const std::string& label)
{
    // Disowns an upload still under way: its completion will find another token or none, and will
    // not report over this restore.
    uploadID_.reset();
    // The sound and product are read before restoreLocally replaces them. synchronizeDevice needs
    // the old sound as the start of a fade and both to see whether the parameter descriptions must
    // be read again.
    const std::optional<PCMEffect> previous = context_.effect();
    const PCMProductID oldProduct = context_.sourceProduct();
    if (scope == HistoryScope::fullContext) {
        const auto& t = context_.timings();
        // The longest of three times wins: with a read timeout of 2 s, a floor of 1 s and a settle
        // delay of 3 s, unsolicited sounds are ignored for 3 s. They would otherwise overwrite the
        // state being restored while the program changes.
        link_.ignoreUnsolicitedEffectsFor(std::max(std::max(t.readTimeoutDelay, EditorSessionPacing::readTimeoutFloor),
                                                   t.historyProgramRecallSettleDelay));
    }
    host_.restoreLocally(state, scope);
    context_.showStatus(label);
    context_.log(label);
    synchronizeDevice(state, scope, label, previous, oldProduct);
}

// Returns false when the history takes no step, and then leaves the busy state alone.
// recordAndApply uses the result to know whether there is a step to withdraw later.
bool HistoryRestore::record(const EditorHistoryState& before, const EditorHistoryState& after, HistoryScope scope,
                            const std::string& label, const std::string& key)
{
    if (!history_.record(before, after, scope, label, key))
        return false;
    context_.deviceBusyChanged();
    return true;
}

// Records an edit without applying it. Apart from the sound, both sides come from the editor as it
// is now; the later side also drops the snapshot slot, so the state Redo returns to names no
// active snapshot.
void HistoryRestore::recordSoundEdit(const PCMEffect& before, const PCMEffect& after, const std::string& label,
                                     const std::string& key, HistoryScope scope)
{
    // Undoing the edit brings back the snapshot that was active before it.
    EditorHistoryState beforeState = host_.currentState();
    beforeState.effect = before;
    record(beforeState, currentStateWith(after), scope, label, key);
}

// The later state is read here, so the loaded preset must already be in the editor when this is
// called.
void HistoryRestore::recordLoad(const EditorHistoryState& before, const std::string& label)
{
    // A fresh key each time: a load never merges with the step before it, not even another load.
    record(before, currentState(), HistoryScope::fullContext, label,
           "preset-load:" + context_.makeToken().uuidString());
}

// An empty sound is allowed: the state then has no effect, and synchronizeDevice stops after the
// local restore.
EditorHistoryState HistoryRestore::currentStateWith(const std::optional<PCMEffect>& sound) const
{
    EditorHistoryState state = host_.currentState();
    state.effect = sound;
    state.activeComparisonSnapshotSlot.reset();
    return state;
}

void HistoryRestore::recordAndApply(const EditorHistoryState& before, const EditorHistoryState& after,
                                    HistoryScope scope, const std::string& label, const std::string& keyPrefix)
{
    // A fresh key each time: two such steps are two undo steps.
    const bool recorded = record(before, after, scope, label, keyPrefix + context_.makeToken().uuidString());
    // Set only when a step was really added. If the history took none, the change is still applied
    // below, but a refused fade must not remove some older step, so whenRefused gets nothing to
    // forget.
    if (recorded)
        applyingRecorded_ = std::pair(before.effect, after.effect);
    history_.whileApplying([&] { apply(after, scope, label); });
    applyingRecorded_.reset();
}

// Both states are built before anything is applied, so the earlier one still holds the sound that
// is about to be replaced.
void HistoryRestore::recordAndApplySound(const std::optional<PCMEffect>& sound, const std::string& label,
                                         const std::string& keyPrefix)
{
    recordAndApply(currentState(), currentStateWith(sound), HistoryScope::effectOnly, label, keyPrefix);
}

// Lets go of all device work without touching the editor itself. The upload is not stopped, only
// its completion ignored.
void HistoryRestore::abandon()
{
    // Cancelled while recall_ is still set, so that a cancellation callback running inside this
    // call still finds its own recall.
    if (recall_)
        host_.cancelKnownScalarTransition();
    recall_.reset();
    uploadID_.reset();
}

// Ends a recall in favour of a read only while it waits with nothing on the wire. Before that
// phase the program is still changing, and a whole-sound send or values under way would leave the
// read with a half-written buffer. Returns true when the recall was given up.
bool HistoryRestore::giveWayToARead(bool valuesOnTheWire)
{
    if (!recall_ || recall_->phase != HistoryHardwareRestorePhase::applyingSavedScalars || recall_->sendsWhole ||
        valuesOnTheWire)
        return false;
    const PendingHistoryHardwareRestore done = *recall_;
    // This also tells the transition: its stillWanted callback asks isRecall, which is false from
    // here on. The copy above keeps the state and label for the lines below.
    recall_.reset();
    context_.setEffect(done.state.effect);
    context_.log(done.label + " stopped waiting for the PCM to describe its parameters: Read PCM took over");
    context_.deviceBusyChanged();
    return true;
}

// Chooses how the device catches up with a state the editor already holds. It does nothing when
// the state has no sound or the device does not follow restores.
void HistoryRestore::synchronizeDevice(const EditorHistoryState& state, HistoryScope scope, const std::string& label,
                                       const std::optional<PCMEffect>& previous, PCMProductID oldProduct)
{
    if (!state.effect || !host_.deviceFollowsRestores())
        return;
    const PCMEffect& target = *state.effect;
    // Parameter descriptions belong to an algorithm and a product. Going from algorithm 3 to 7
    // asks for a refresh; a changed value within algorithm 3 on the same product does not.
    const bool refreshesMetadata =
        !previous || previous->algorithmID != target.algorithmID || context_.sourceProduct() != oldProduct;
    const auto upload = [&](const std::string& status) { uploadEffect(target, label, status, refreshesMetadata); };
    switch (scope) {
    case HistoryScope::fullContext:
        // The order matters: a state marked for exact buffer restore goes up whole and needs no
        // program address, and only then is a known location used for a recall.
        if (state.exactUnlocatedCurrentBufferRestoreAvailable)
            return upload(label + " restored the exact startup Current Edit Buffer without Store.");
        // Without a previous sound the target itself serves as the starting point.
        if (const auto location = context_.soundRecord().restorablePresetLocation(state))
            return startProgramRecall(state, previous.value_or(target), *location, label);
        context_.showStatus(label + " restored locally, but the previous PCM program location is unknown.");
        context_.showError("The saved Random FX history has neither a safe bank/program address nor a live Current "
                           "Edit Buffer, so the editor did not guess or modify the PCM.");
        return;
    case HistoryScope::parametersOnly:
        // A fade needs both sounds to share an algorithm, because the same offset means another
        // parameter in another algorithm; otherwise the whole sound goes.
        if (previous && previous->algorithmID == target.algorithmID) {
            fade_.startUndoRedoFade(*previous, target, label, host_.scalarDifferenceCount(*previous, target),
                                    whenRefused());
            return;
        }
        return upload(label);
    case HistoryScope::effectOnly:
        if (!link_.onlineEditing())
            return;
        if (!previous)
            return upload(label);
        // The refusal is worded as a clause that completes the log line, for instance "because the
        // algorithm differs".
        if (const auto reason = scalarRestoreRefusal(*previous, target)) {
            context_.log(label + " · whole Current Edit Buffer because " + *reason);
            return upload(label);
        }
        return restoreScalars(*previous, target, label, refreshesMetadata);
    }
}

// Writes only the differences: names first, then patches, then the values through the fade. It
// expects scalarRestoreRefusal to have found no obstacle, which also means that both sounds have
// parameter lists of equal size.
void HistoryRestore::restoreScalars(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                    bool refreshesMetadata)
{
    host_.sendChangedCustomControlNames(from, to, label + " · Custom Control Name");
    const bool patchesGo = link_.liveEditingEnabled() && link_.hasDestination();
    for (size_t i = 0; i < std::min(from.patches.size(), to.patches.size()); ++i) {
        if (from.patches[i] == to.patches[i])
            continue;
        // Forgotten even when nothing can be sent now, so that the changed patch is not taken for
        // one already uploaded.
        host_.forgetPatchUpload(int(i));
        const PCMPatch& patch = to.patches[i];
        if (!patchesGo || patch.tempoMode)
            continue;
        const std::string patchLabel = fmt::format("{} · Patch {}", label, i + 1);
        if (!patch.isConnected || patch.pointCount == 0) {
            host_.sendPatchAssignment(patch, 127, patchLabel); // 127 disconnects the patch
            continue;
        }
        const auto entry = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex,
                                                          context_.parameterMetadata());
        // Offsets 0 to 126 name a destination. 127 is excluded because it would disconnect the
        // patch; a destination with no description is skipped as well.
        if (entry && entry->key.offset >= 0 && entry->key.offset < 127)
            host_.sendPatchAssignment(patch, entry->key.offset, patchLabel);
    }
    // Zero means that only names or patches differed, and they have been dealt with above.
    const int count = host_.scalarDifferenceCount(from, to);
    if (count == 0)
        return;
    // If the fade does not start, the whole buffer carries the values instead, so the device is
    // not left with the old ones.
    if (!fade_.startUndoRedoFade(from, to, label, count, whenRefused()))
        uploadEffect(to, label, label, refreshesMetadata);
}

// Builds the action that takes a step back when the device refuses its fade. The direction or the
// pair of sounds is copied into the callback, because applyingUndo_ and applyingRecorded_ are
// cleared before a later refusal arrives. Outside both cases the function is empty.
std::function<void()> HistoryRestore::whenRefused() const
{
    if (applyingUndo_)
        return [this, wasUndo = *applyingUndo_] {
            if (history_.returnAppliedStep(wasUndo))
                context_.deviceBusyChanged();
        };
    if (applyingRecorded_)
        return [this, step = *applyingRecorded_] {
            // The two sounds identify the step to forget, so a step that lacks either sound stays
            // in the record.
            if (step.first && step.second && history_.forgetNewestStep(*step.first, *step.second))
                context_.deviceBusyChanged();
        };
    return {};
}

// Returns the first reason why the change cannot go as single messages, or nothing when every
// difference it checks can. The whole-sound conditions come before the value loops, which ask the
// host about each changed value.
std::optional<std::string> HistoryRestore::scalarRestoreRefusal(const PCMEffect& from, const PCMEffect& to) const
{
    if (from.algorithmID != to.algorithmID)
        return "the algorithm differs";
    // Equal sizes are settled here because the loops below index both sounds with one counter.
    if (from.type1Parameters.size() != to.type1Parameters.size() ||
        from.type2Parameters.size() != to.type2Parameters.size() ||
        from.customControls.size() != to.customControls.size())
        return "the parameter layout differs";
    if (from.name != to.name)
        return "the preset name differs";
    // All refused patches are gathered before returning: indexes 0 and 2 give "Patch 1, 3 cannot
    // be sent singly".
    std::string patches;
    for (size_t i = 0; i < from.patches.size() && i < to.patches.size(); ++i) {
        if (from.patches[i] == to.patches[i])
            continue;
        const PCMPatch& patch = to.patches[i];
        // A disconnected patch, or one without points, needs no destination, since restoreScalars
        // sends 127 for it. A connected one must resolve to an offset from 0 to 126, the same
        // range restoreScalars accepts.
        bool single = !patch.tempoMode;
        if (single && patch.isConnected && patch.pointCount > 0) {
            const auto entry = EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex,
                                                              context_.parameterMetadata());
            single = entry && entry->key.offset >= 0 && entry->key.offset <= 126;
        }
        if (!single)
            patches += (patches.empty() ? "" : ", ") + std::to_string(i + 1);
    }
    if (!patches.empty())
        return "Patch " + patches + " cannot be sent singly";
    if (from.softRowAssignments != to.softRowAssignments)
        return "the Soft Row differs";
    if (from.keywordIndices != to.keywordIndices)
        return "the keywords differ";
    if (from.flags != to.flags || from.editMatrixPosition != to.editMatrixPosition)
        return "the flags or edit position differ";
    for (size_t i = 0; i < to.type1Parameters.size(); ++i) {
        if (from.type1Parameters[i] == to.type1Parameters[i])
            continue;
        const auto write = host_.scalarWriteMetadata(to.algorithmID, PCMParameterType::patchable, int(i));
        // A changed value needs the host's consent, a description and an active parameter. In
        // tempo mode the parameter must also be tempo linkable. The number in the message counts
        // from 0, unlike the patch numbers above.
        if (!host_.transitionWrites(from, to, PCMParameterType::patchable, int(i)) || !write || !write->active ||
            (to.type1Parameters[i].tempoMode && !(write->flags & EditorParameterMetadata::tempoLinkableFlag)))
            return fmt::format("Type 1 #{} cannot be written singly", i);
    }
    for (size_t i = 0; i < to.type2Parameters.size(); ++i) {
        if (from.type2Parameters[i] == to.type2Parameters[i])
            continue;
        const auto write = host_.scalarWriteMetadata(to.algorithmID, PCMParameterType::nonPatchable, int(i));
        // The same test as for Type 1, without the tempo condition.
        if (!host_.transitionWrites(from, to, PCMParameterType::nonPatchable, int(i)) || !write || !write->active)
            return fmt::format("Type 2 #{} cannot be written singly", i);
    }
    return std::nullopt;
}

// Called when an upload starts and again when it completes, so the window is also measured from
// the end of a long upload.
void HistoryRestore::extendUnsolicitedEffectGuard()
{
    link_.ignoreUnsolicitedEffectsFor(
        std::max(context_.timings().readTimeoutDelay, EditorSessionPacing::readTimeoutFloor));
}

// ---- The whole Current Edit Buffer

void HistoryRestore::uploadEffect(const PCMEffect& sound, const std::string& label, const std::string& completionStatus,
                                  bool refreshesMetadata)
{
    // The empty last argument marks an upload that does not follow a program selection; if it
    // fails, the sound is not set to await Send.
    upload(sound, label, completionStatus, refreshesMetadata, std::nullopt);
}

void HistoryRestore::upload(const PCMEffect& sound, const std::string& label, const std::string& completionStatus,
                            bool refreshesMetadata, const std::optional<std::string>& ontoProgram)
{
    const UUID id = context_.makeToken();
    // Stored before the send, so that a completion arriving within uploadWholeSound already
    // matches. It also replaces the token of any earlier upload.
    uploadID_ = id;
    context_.deviceBusyChanged();
    extendUnsolicitedEffectGuard();
    link_.uploadWholeSound(sound, label + " · Current Edit Buffer",
                           [this, id, label, completionStatus, refreshesMetadata, ontoProgram](bool sent) {
                               uploadDidComplete(id, label, completionStatus, refreshesMetadata, ontoProgram, sent);
                           });
}

void HistoryRestore::uploadDidComplete(const UUID& id, const std::string& label, const std::string& completionStatus,
                                       bool refreshesMetadata, const std::optional<std::string>& ontoProgram, bool sent)
{
    if (uploadID_ != id)
        return; // a newer restore owns the device
    extendUnsolicitedEffectGuard();
    uploadID_.reset();
    if (!sent) {
        // Here the device has already moved to another program, and ontoProgram holds the reason
        // why the sound had to go whole. The failure leaves that program without the restored
        // sound, so the sound must await Send.
        if (ontoProgram) {
            context_.showStatus(wholeSoundNotTaken(label + " restored the editor", *ontoProgram));
            soundAwaitsSend();
        }
        context_.showError(label +
                           " is restored locally, but its Current Edit Buffer was not confirmed as sent to this "
                           "hardware route.");
        context_.deviceBusyChanged();
        return;
    }
    // Only a confirmed upload starts the settle time: completion at 10.0 s with a delay of 0.5 s
    // gives 10.5 s.
    uploadSettlesAt_ = context_.now() + context_.timings().historyUploadSettleDelay;
    context_.showStatus(completionStatus);
    context_.deviceBusyChanged();
    if (refreshesMetadata)
        context_.after(EditorSessionPacing::restoredSoundMetadataRefreshDelay, [this] {
            // Skipped when another upload has started during the delay; that one arranges its own
            // refresh if it needs one.
            if (!uploadID_)
                link_.describeParameters({});
        });
}

// ---- A state on another program: select it, let it settle, then write its saved values

void HistoryRestore::startProgramRecall(const EditorHistoryState& state, const PCMEffect& startingEffect,
                                        const PCMLibraryPreset& preset, const std::string& label)
{
    uploadID_.reset();
    if (!state.effect)
        return;
    // With no bank to address on this route, the recall ends before the device is touched. The
    // editor keeps the state apply has already restored.
    const auto wireBank = link_.wireBank(preset.bank, preset.program, label + " hardware restore");
    if (!wireBank) {
        recall_.reset();
        context_.deviceBusyChanged();
        return;
    }
    const auto products = host_.wireProducts(*state.effect, label);
    if (products.empty()) {
        recall_.reset();
        context_.showStatus(label +
                            " restored locally, but no safe scalar product header is available for this route.");
        context_.deviceBusyChanged();
        return;
    }
    // A register is written back only when the state held that very register, loaded and confirmed.
    const std::string slot = preset.id();
    // For example, a state that confirmed this register but had another preset loaded does not
    // qualify, and programDidSelect then reports no current preset for the device.
    const bool authority = isRegisterBank(preset.bank) && state.confirmedRegisterPresetID == slot &&
                           state.loadedLibraryPreset && state.loadedLibraryPreset->id() == slot &&
                           state.currentDevicePreset && state.currentDevicePreset->id() == slot;
    const UUID id = context_.makeToken();
    // Assigned before the program is selected, so that a reply arriving at once finds its recall.
    // An earlier recall is replaced, and its callbacks no longer match.
    recall_ = PendingHistoryHardwareRestore{
        id, HistoryHardwareRestorePhase::selectingProgram, state, startingEffect, preset, label, products, authority};
    const std::string location = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    context_.showStatus(label + " · selecting " + location +
                        ", then applying every saved scalar value without Read PCM…");
    context_.deviceBusyChanged();
    link_.selectProgram(*wireBank, preset.program,
                        [this, id](const std::optional<std::string>& error) { programDidSelect(id, error); });
}

// Checks the phase as well as the token, so a second reply to the same selection is ignored once
// the recall has moved on to settling.
bool HistoryRestore::isRecall(const UUID& id, HistoryHardwareRestorePhase phase) const
{
    return recall_ && recall_->id == id && recall_->phase == phase;
}

void HistoryRestore::programDidSelect(const UUID& id, const std::optional<std::string>& error)
{
    if (!isRecall(id, HistoryHardwareRestorePhase::selectingProgram))
        return;
    const PCMLibraryPreset preset = recall_->preset;
    const std::string location = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    // The preset and location are copied above because failing clears recall_.
    if (error)
        return failProgramRecall(id, "PCM could not recall " + location + ": " + *error);
    recall_->phase = HistoryHardwareRestorePhase::settlingProgram;
    // Three cases: a confirmed register is both current and confirmed, an unconfirmed register is
    // neither and serves only as the base, and a factory program is current without any register.
    if (isRegisterBank(preset.bank) && recall_->confirmRegisterAuthority)
        host_.devicePlays(preset, preset, preset);
    else if (isRegisterBank(preset.bank))
        host_.devicePlays(std::nullopt, std::nullopt, preset);
    else
        host_.devicePlays(preset, std::nullopt, preset);
    context_.showStatus(recall_->label + " · " + location +
                        " selected; applying all saved scalars after the hardware settle interval…");
    // The values wait until the program has settled. The timer carries the token, so a recall
    // abandoned in the meantime sends nothing.
    context_.after(context_.timings().historyProgramRecallSettleDelay, [this, id] { programDidSettle(id); });
}

void HistoryRestore::programDidSettle(const UUID& id)
{
    if (!isRecall(id, HistoryHardwareRestorePhase::settlingProgram) || !recall_->state.effect)
        return;
    recall_->phase = HistoryHardwareRestorePhase::applyingSavedScalars;
    // Copies, because the callbacks passed to the transition may clear recall_ while this method
    // still uses these values.
    const PCMEffect target = *recall_->state.effect;
    const PCMLibraryPreset preset = recall_->preset;
    const std::string label = recall_->label;
    const std::string location = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    // A factory program the device map knows needs only the saved changes from it.
    std::optional<PCMEffect> factory;
    // The factory sound counts only if it has the target's algorithm; otherwise its values could
    // not be compared offset by offset.
    if (!isRegisterBank(preset.bank))
        if (auto stored = link_.provenFactorySound(preset.bank, preset.program);
            stored && stored->algorithmID == target.algorithmID)
            factory = std::move(stored);
    const PCMEffect start = factory ? *factory : recall_->startingEffect;
    // Checked before the transition starts, because values sent singly onto the wrong algorithm
    // would land in other parameters.
    if (const auto why = wholeSoundReason(start, target))
        return uploadOntoProgram(id, *why);
    context_.showStatus(factory ? label + " · applying the saved changes to " + location +
                                      "; no Current Edit Buffer readback…"
                                : label + " · applying every saved Type 1/Type 2 value; no Current Edit Buffer "
                                          "readback…");
    // A known factory sound makes a difference enough: if one value goes from 40 to 55, that value
    // is written. Without it the device's values are unknown, so all are forced and the result is
    // not claimed to be exact.
    const bool started = host_.startKnownScalarTransition(
        label, location, start, target, recall_->wireProducts, !factory, factory.has_value(),
        [this, id] { return isRecall(id, HistoryHardwareRestorePhase::applyingSavedScalars); },
        [this, id](int count) { programRecallDidFinish(id, count); }, [this, id] { programRecallLeftValues(id); },
        [this, id](const std::string& error) {
            failProgramRecall(id, "PCM could not accept the saved scalar state: " + error);
        },
        [this, id, target] { programRecallWasCancelled(id, target); });
    // If a callback has already ended this recall, failProgramRecall finds no matching token and
    // does nothing.
    if (!started)
        failProgramRecall(id, "The saved scalar transition could not be started.");
}

// Reads recall_ without a check, so it may be called only while a recall is current.
std::optional<std::string> HistoryRestore::wholeSoundReason(const PCMEffect& start, const PCMEffect& target) const
{
    // A saved value lands in the slot of the algorithm the program holds: the values go singly
    // only onto a program known to hold the saved sound's algorithm, the whole sound otherwise.
    const PCMLibraryPreset& preset = recall_->preset;
    const auto held = link_.knownProgramSound(preset.bank, preset.program);
    // A value no single message may carry stays as the program holds it.
    const bool describesThisAlgorithm = recall_->startingEffect.algorithmID == target.algorithmID;
    // The qualifier is needed: inside the class the plain name finds this member function and
    // hides the one in the namespace.
    return ostrel::wholeSoundReason(
        held, target, PCMLibraryPreset::locationLabel(preset.bank, preset.program), true, "the restored sound",
        transitionGoesSingly(
            [&](PCMParameterType type, int offset) { return host_.transitionWrites(start, target, type, offset); },
            describesThisAlgorithm,
            [&](PCMParameterType type, int offset, bool tempo) {
                return singleMessageCarries(host_.scalarWriteMetadata(target.algorithmID, type, offset), tempo);
            }));
}

void HistoryRestore::uploadOntoProgram(const UUID& id, const std::string& why)
{
    // Makes giveWayToARead refuse from now on, including during the wait below.
    recall_->sendsWhole = true;
    const std::string label = recall_->label;
    const std::string location = PCMLibraryPreset::locationLabel(recall_->preset.bank, recall_->preset.program);
    context_.log(label + " · whole Current Edit Buffer because " + why);
    context_.showStatus(label + " · sending the whole sound to " + location + ": " + why +
                        "; no Current Edit Buffer readback…");
    // Runs at once or after the wait, so it checks again that the recall is still current. It then
    // clears recall_ and starts the upload, whose own token tracks the rest of the work.
    const auto send = [this, id, why, location] {
        if (!isRecall(id, HistoryHardwareRestorePhase::applyingSavedScalars))
            return;
        const PendingHistoryHardwareRestore done = *recall_;
        recall_.reset();
        // The device now plays the restored sound's algorithm: it describes that one's parameters.
        upload(*done.state.effect, done.label,
               done.label + " restored " + location + " with its whole sound and no readback.", link_.hasSource(), why);
    };
    // The device takes no write until the Program Change has settled.
    const double wait = link_.writesWaitFor();
    // Zero or less means that the device takes writes now; a wait of 0.35 s is logged and the send
    // is put off by that long.
    if (wait <= 0)
        return send();
    context_.log(
        fmt::format("{} · waiting {:.2f} s until the PCM accepts writes after the Program Change", label, wait));
    context_.after(wait, send);
}

// The phase is not checked, only the token. The editor ends on the saved sound, wherever the
// transition stopped.
void HistoryRestore::programRecallWasCancelled(const UUID& id, const PCMEffect& target)
{
    if (!recall_ || recall_->id != id)
        return;
    recall_.reset();
    context_.setEffect(target);
    host_.forgetDisplayValues();
    context_.deviceBusyChanged();
}

void HistoryRestore::programRecallDidFinish(const UUID& id, int count)
{
    if (!isRecall(id, HistoryHardwareRestorePhase::applyingSavedScalars))
        return;
    const PendingHistoryHardwareRestore done = *recall_;
    recall_.reset();
    // Sets the saved sound whatever the editor shows at this point, so that the editor and the
    // finished transition agree.
    context_.setEffect(done.state.effect);
    const std::string line = fmt::format("{} restored {} with {} exact scalar values and no readback.", done.label,
                                         PCMLibraryPreset::locationLabel(done.preset.bank, done.preset.program), count);
    context_.showStatus(line);
    context_.log(line);
    context_.deviceBusyChanged();
    // Descriptions can be read only from a connected source, and the delayed request is dropped if
    // another recall has begun by then.
    if (link_.hasSource())
        context_.after(EditorSessionPacing::restoredSoundMetadataRefreshDelay, [this] {
            if (!recall_)
                link_.describeParameters({});
        });
}

// The editor holds the saved state; the device does not have all of it, and the status says so.
void HistoryRestore::programRecallLeftValues(const UUID& id)
{
    // Ends the recall as programRecallDidFinish does, but reports no count and asks for no new
    // descriptions.
    if (!isRecall(id, HistoryHardwareRestorePhase::applyingSavedScalars))
        return;
    const PendingHistoryHardwareRestore done = *recall_;
    recall_.reset();
    context_.setEffect(done.state.effect);
    context_.deviceBusyChanged();
}

void HistoryRestore::failProgramRecall(const UUID& id, const std::string& message)
{
    // Failure can come from the selection or from the values, so the token alone is compared.
    if (!recall_ || recall_->id != id)
        return;
    // The step is taken: the editor keeps the state it moved to, which the status says the device
    // did not take, however far the values went before the device refused one. The device plays
    // the program selected with values the editor does not know: the sound shown is not in it, so
    // edits stay in the editor until Send to PCM or Read PCM.
    const std::optional<PCMEffect> restored = recall_->state.effect;
    // Read before recall_ is cleared. A refused selection gives false and leaves the await mark
    // alone; a value refused later gives true, because the device is then on the new program.
    const bool selected = recall_->phase != HistoryHardwareRestorePhase::selectingProgram;
    recall_.reset();
    // The sound is set, and its display texts forgotten, only if the editor does not already hold
    // it.
    if (restored && context_.effect() != restored) {
        context_.setEffect(restored);
        host_.forgetDisplayValues();
    }
    context_.showStatus("Undo/Redo restored the editor locally, but hardware scalar synchronization failed.");
    context_.showError(message);
    context_.log("Undo/Redo hardware restore failed: " + message);
    if (selected && restored)
        soundAwaitsSend();
    context_.deviceBusyChanged();
}

// While this mark stands the device does not follow restores, so later Undo and Redo steps stay in
// the editor and do not write single values onto an unknown buffer.
void HistoryRestore::soundAwaitsSend()
{
    link_.setOfflineSoundAwaitsSend(true);
    context_.log("The PCM plays the selected program with values the editor does not know; the sound shown awaits "
                 "Send to PCM");
}

} // namespace ostrel
