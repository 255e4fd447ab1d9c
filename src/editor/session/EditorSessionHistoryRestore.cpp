/*
 * Moves the editor and the PCM to a recorded EditorHistoryState. applyHistoryStep takes the state
 * from history_, applyHistoryState writes it into the editor, and
 * synchronizeHardwareWithHistoryState then picks the hardware route from the scope and the
 * differences. Uploads and program recalls end in callbacks that hold the session weakly and carry
 * an ID; if the ID in snapshots has changed meanwhile, the callback does nothing. A program recall
 * advances through selecting, settling and applying phases, and no further step is applied until
 * its record is cleared.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

// Undo and Redo: steps queue and run one at a time, each once the device has taken the previous
// one. Applying a state restores the editor at once and brings the device along by the cheapest
// safe route: single values, the whole Current Edit Buffer, or the program it came from and its
// saved values. Revert, Creative recovery and the PCM state recovery apply states the same way.

namespace ostrel {

namespace {

// Seconds between a finished hardware restore and the metadata refresh. Both places that use it
// check again after the wait that no newer restore has begun.
constexpr double metadataRefreshDelay = 0.35;

// Banks 9 and 10 hold registers. For them a program change alone does not prove which sound is
// loaded, so the recall code below treats them apart from the other banks.
bool isRegisterBank(uint8_t bank)
{
    return bank == 9 || bank == 10;
}

} // namespace

// ---- The queue

void EditorSession::enqueueHistoryStep(bool isUndo)
{
    history_.enqueue(isUndo);
}

void EditorSession::moveToHistoryPosition(int position)
{
    history_.moveTo(position);
}

void EditorSession::undo()
{
    applyHistoryStep(true);
}

void EditorSession::redo()
{
    applyHistoryStep(false);
}

void EditorSession::applyHistoryStep(bool isUndo)
{
    const std::string word = isUndo ? "Undo" : "Redo";
    if (!canStartOperation(word))
        return;
    const auto& c = creative;
    // Each of these still expects a device reply or will change the sound itself, so a step now
    // would mix two states. A Current Edit Buffer upload is not in this list: applyHistoryState
    // drops its ID and the newer step takes over.
    if (c.pendingCreativeRandomTransaction || c.pendingStartupCreativeRandomAction ||
        c.pendingStartupRandomParametersAction || c.pendingCreativeRandomStart || c.pendingCreativeProductProbe ||
        snapshots.pendingHistoryHardwareRestore) {
        setReadStatus("Wait for the pending PCM state read or Creative action to finish before using " + word + ".");
        return;
    }
    const bool applied =
        history_.applyStep(isUndo, [this](const EditorHistoryState& state, HistoryScope scope,
                                          const std::string& label) { applyHistoryState(state, scope, label); });
    if (applied)
        updateUndoRedoState();
}

// ---- Applying a state

void EditorSession::applyHistoryState(const EditorHistoryState& state, HistoryScope scope, const std::string& label)
{
    auto& s = snapshots;
    // Makes the completion of an upload still on its way return early, so it cannot report success
    // for a state that is being replaced.
    s.historyEffectUploadID.reset();
    // Sound and product are kept before anything is overwritten, because the hardware step needs
    // them to work out what differs.
    const std::optional<PCMEffect> previous = effect();
    const PCMProductID oldProduct = sourceProduct();
    if (scope == HistoryScope::fullContext) {
        endPresetWorkForHistoryRestore();
        const Seconds now = mainQueue().now();
        // Single effects that arrive unasked are ignored until the recall has had time to settle;
        // otherwise a late dump could replace the restored sound. The outer max never shortens a
        // longer guard. With a read timeout of 0.02 and a settle delay of 0.8 the guard ends at
        // now + 0.8, unless it already ends later.
        reading.ignoreUnsolicitedSingleEffectUntil =
            std::max(reading.ignoreUnsolicitedSingleEffectUntil,
                     now + std::max(std::max(timings.readTimeoutDelay, 0.05), timings.historyProgramRecallSettleDelay));
        restoreHistoryContext(state);
        // The restored sound's names and display texts are read anew; whatever was on its way is stale.
        metadata.parameterDisplayValueCorrelationIsSafe = false;
        // The exchange clears the stored token before endMetadataDiscovery runs, so that call
        // receives the old token while the session no longer holds one.
        endMetadataDiscovery(std::exchange(metadata.metadataToken, std::nullopt));
        resetParameterDisplayState();
        metadata.parameterDisplayPublishScheduled = false;
        metadata.ignoreMetadataResponsesUntil = now + 0.55;
        publishMetadataDiscoveryStatus("Restoring exact PCM parameter catalog…");
        parameterDisplayPresentation.raiseRevision();
        refreshDirtyState();
        setActiveComparisonSnapshotSlot(restoredComparisonSnapshotSlot(state));
    } else {
        // The narrower scopes replace the sound alone. Preset identity, product and running reads
        // stay untouched, and no comparison slot is marked as active.
        setEffect(state.effect);
        publishMetadataDiscoveryStatus("Using offline parameter catalog");
        refreshDirtyState();
        setActiveComparisonSnapshotSlot(std::nullopt);
    }
    setReadStatus(label);
    log(label);
    // Runs last, since the editor must already show the restored state: the hardware part may stop
    // early, fail or finish much later.
    synchronizeHardwareWithHistoryState(state, scope, label, previous, oldProduct);
}

// Whatever preset work was running is over: the restored context owns the device now. A Follow
// read still to come, a read or a Library load in flight and their late replies all belong to the
// context being left.
void EditorSession::recordAndApplyHistoryState(const EditorHistoryState& before, const EditorHistoryState& after,
                                               HistoryScope scope, const std::string& label,
                                               const std::string& keyPrefix)
{
    // A fresh key each time: two such steps are two undo steps.
    pushHistoryEntry(before, after, scope, label, keyPrefix + makeToken().uuidString());
    // The entry is pushed first and the state applied inside whileApplying, so history_ knows that
    // the changes made meanwhile come from applying a state.
    history_.whileApplying([&] { applyHistoryState(after, scope, label); });
}

void EditorSession::endPresetWorkForHistoryRestore()
{
    auto& r = reading;
    // The read is cancelled before the handle is dropped, since after the reset there is nothing
    // left to cancel it with.
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        r.pendingFollowPresetRead.reset();
    }
    r.pendingPresetReadQuiescence.reset();
    endPresetLoadsAndReads();
}

void EditorSession::restoreHistoryContext(const EditorHistoryState& state)
{
    auto& id = identity;
    // Cleared and not restored: a register counts as confirmed only after the device has been sent
    // there again, which historyProgramRecallDidSelect handles.
    id.confirmedRegisterSnapshotPreset.reset();
    id.loadedEffectBaseline = state.loadedEffectBaseline;
    setLoadedLibraryPreset(state.loadedLibraryPreset);
    id.currentDevicePreset = state.currentDevicePreset;
    id.addressableCreativeRestorePreset = state.addressableCreativeRestorePreset;
    id.exactUnlocatedCurrentBufferRestoreAvailable = state.exactUnlocatedCurrentBufferRestoreAvailable;
    assignIfChanged(id.activeFactoryBaseBankStorage, state.activeFactoryBaseBank);
    assignIfChanged(id.activeFactoryBaseProgramStorage, state.activeFactoryBaseProgram);
    // Comes after the identity fields and before setEffect, so the reaction to a new product sees
    // the restored identity and the restored sound is set last.
    if (edit.sourceProduct.setIfChanged(state.sourceProduct))
        sourceProductDidChange();
    setEffect(state.effect);
}

void EditorSession::synchronizeHardwareWithHistoryState(const EditorHistoryState& state, HistoryScope scope,
                                                        const std::string& label,
                                                        const std::optional<PCMEffect>& previous,
                                                        PCMProductID oldProduct)
{
    // Without a sound, without a destination, or while an offline sound waits to be sent, the
    // restore stays local. The editor has already been changed at this point.
    if (!state.effect || !transport->selectedDestinationID() || commands.offlineSoundAwaitsSend)
        return;
    const PCMEffect& target = *state.effect;
    // Names and display texts depend on algorithm and product. Going from algorithm 4 to 4 on the
    // same product needs no refresh; going from 4 to 7, or starting with no previous sound, does.
    const bool refreshesMetadata =
        !previous || previous->algorithmID != target.algorithmID || sourceProduct() != oldProduct;
    const auto upload = [&](const std::string& status) {
        uploadHistoryEffect(target, label, makeToken(), status, refreshesMetadata);
    };
    switch (scope) {
    case HistoryScope::fullContext:
        // Tested before the program location: a startup buffer that belongs to no known program
        // can be brought back only by sending the whole buffer.
        if (state.exactUnlocatedCurrentBufferRestoreAvailable)
            return upload(label + " restored the exact startup Current Edit Buffer without Store.");
        // If no sound was loaded before, the target also serves as the starting effect, so the
        // recall still has a complete effect to begin from.
        if (const auto location = restorablePresetLocation(state))
            return startHistoryProgramRecall(state, previous.value_or(target), *location, label);
        setReadStatus(label + " restored locally, but the previous PCM program location is unknown.");
        setErrorText("The saved Random FX history has neither a safe bank/program address nor a live Current Edit "
                     "Buffer, so the editor did not guess or modify the PCM.");
        return;
    case HistoryScope::parametersOnly:
        // Single values carry over only within one algorithm, because the same offset in another
        // algorithm is a different parameter. Otherwise the whole buffer is sent.
        if (previous && previous->algorithmID == target.algorithmID) {
            const int count = scalarDifferenceCount(*previous, target, scalarTransitionAllowedKeys(*previous, target));
            startRandomParameterFade(*previous, target, label, count, 0);
            return;
        }
        return upload(label);
    case HistoryScope::effectOnly:
        // This scope respects the online editing switch: with it off, the step changes the editor
        // alone. The other two scopes reach the device regardless of the switch.
        if (!onlineEditing())
            return;
        if (!previous)
            return upload(label);
        if (const auto reason = scalarRestoreRefusal(*previous, target)) {
            log(label + " · whole Current Edit Buffer because " + *reason);
            return upload(label);
        }
        return restoreScalars(*previous, target, label, refreshesMetadata);
    }
}

void EditorSession::restoreScalars(const PCMEffect& from, const PCMEffect& to, const std::string& label,
                                   bool refreshesMetadata)
{
    // Index 4 is handled after the custom controls 0 to 3 and skips the size check, as it is not
    // read from that list. With two controls in the target, indexes 2 and 3 are skipped and 4 is
    // still compared.
    constexpr int adjust = 4;
    for (int index = 0; index <= adjust; ++index) {
        if (index < adjust &&
            (size_t(index) >= from.customControls.size() || size_t(index) >= to.customControls.size()))
            continue;
        if (customControlTextsDiffer(from, to, index))
            if (const auto control = customControlRecord(to, index))
                trySendCustomControlName(index, *control, label + " · Custom Control Name");
    }
    // Worked out once for all patches. When it is false the loop still runs, because it also
    // clears the upload tokens of patches that changed.
    const bool patchesGo =
        onlineEditing() && !commands.offlineSoundAwaitsSend && !offlineMode() && transport->selectedDestinationID();
    for (size_t i = 0; i < std::min(from.patches.size(), to.patches.size()); ++i) {
        if (from.patches[i] == to.patches[i])
            continue;
        // An older upload of this patch is superseded by the restored one, so its token goes even
        // if the patch itself is not sent below.
        if (auto pending = live.patchUploadTokens.find(int(i)); pending != live.patchUploadTokens.end())
            live.patchUploadTokens.erase(pending);
        const PCMPatch& patch = to.patches[i];
        if (!patchesGo || patch.tempoMode)
            continue;
        const std::string patchLabel = fmt::format("{} · Patch {}", label, i + 1);
        // A patch without a connection or points is sent with destination 127, which here stands
        // for no destination. That is why a real destination must be below 127: offset 126 is
        // sent, 127 is not.
        if (!patch.isConnected || patch.pointCount == 0) {
            trySendPatchAssignment(patch, 127, patchLabel);
            continue;
        }
        const auto entry =
            EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
        if (entry && entry->key.offset >= 0 && entry->key.offset < 127)
            trySendPatchAssignment(patch, entry->key.offset, patchLabel);
    }
    // Zero means that only names or patches differed, and those have already gone out above.
    const int count = scalarDifferenceCount(from, to, scalarTransitionAllowedKeys(from, to));
    if (count == 0)
        return;
    // If the single values cannot be started, the whole buffer is sent instead, so the device
    // still receives the target sound.
    if (!startRandomParameterFade(from, to, label, count, 0))
        uploadHistoryEffect(to, label, makeToken(), label, refreshesMetadata);
}

std::optional<std::string> EditorSession::scalarRestoreRefusal(const PCMEffect& from, const PCMEffect& to) const
{
    // Returns the first reason why single messages could not carry the change, or nothing if they
    // can. The text goes into the log, followed by a whole buffer upload.
    if (from.algorithmID != to.algorithmID)
        return "the algorithm differs";
    // Equal sizes are also what makes the loops at the end valid: they run over the target's size
    // and index both sounds.
    if (from.type1Parameters.size() != to.type1Parameters.size() ||
        from.type2Parameters.size() != to.type2Parameters.size() ||
        from.customControls.size() != to.customControls.size())
        return "the parameter layout differs";
    if (from.name != to.name)
        return "the preset name differs";
    std::vector<std::string> patches;
    for (size_t i = 0; i < from.patches.size() && i < to.patches.size(); ++i) {
        if (from.patches[i] == to.patches[i])
            continue;
        const PCMPatch& patch = to.patches[i];
        // Tempo patches cannot go singly. A disconnected patch can, because restoreScalars sends
        // it as destination 127, and a connected one needs a known offset from 0 to 126. Keep this
        // test in line with the sending code, which skips what it cannot send.
        bool single = !patch.tempoMode;
        if (single && patch.isConnected && patch.pointCount > 0) {
            const auto entry =
                EditorParameterMetadata::entry(patch.destinationListID, patch.destinationListIndex, editorMetadata());
            single = entry && entry->key.offset >= 0 && entry->key.offset <= 126;
        }
        // Numbers are shown from 1. If the patches at index 0 and 2 fail, the reason reads "Patch
        // 1, 3 cannot be sent singly".
        if (!single)
            patches.push_back(std::to_string(i + 1));
    }
    if (!patches.empty()) {
        std::string list;
        for (const auto& number : patches)
            list += (list.empty() ? "" : ", ") + number;
        return "Patch " + list + " cannot be sent singly";
    }
    // restoreScalars sends names of controls, patches and parameter values. Soft row, keywords,
    // flags and edit position have no message there, so a difference in them calls for the whole
    // buffer.
    if (from.softRowAssignments != to.softRowAssignments)
        return "the Soft Row differs";
    if (from.keywordIndices != to.keywordIndices)
        return "the keywords differ";
    if (from.flags != to.flags || from.editMatrixPosition != to.editMatrixPosition)
        return "the flags or edit position differ";
    const ParameterKeySet allowed = scalarTransitionAllowedKeys(from, to);
    for (size_t i = 0; i < to.type1Parameters.size(); ++i) {
        if (from.type1Parameters[i] == to.type1Parameters[i])
            continue;
        const auto write = scalarWriteMetadata(to.algorithmID, rawValue(PCMParameterType::patchable), int(i));
        // A changed value must be allowed for this transition and have active write metadata. A
        // tempo value also needs a parameter that can be linked to tempo; Type 2 below has no such
        // condition.
        if (!allowed.count({rawValue(PCMParameterType::patchable), int(i)}) || !write || !write->active ||
            (to.type1Parameters[i].tempoMode && !(write->flags & EditorParameterMetadata::tempoLinkableFlag)))
            return fmt::format("Type 1 #{} cannot be written singly", i);
    }
    for (size_t i = 0; i < to.type2Parameters.size(); ++i) {
        if (from.type2Parameters[i] == to.type2Parameters[i])
            continue;
        const auto write = scalarWriteMetadata(to.algorithmID, rawValue(PCMParameterType::nonPatchable), int(i));
        if (!allowed.count({rawValue(PCMParameterType::nonPatchable), int(i)}) || !write || !write->active)
            return fmt::format("Type 2 #{} cannot be written singly", i);
    }
    return std::nullopt;
}

void EditorSession::extendUnsolicitedSingleEffectGuard()
{
    // Extends the guard and never shortens it. The floor of 0.05 seconds keeps a very small read
    // timeout from closing it almost at once.
    reading.ignoreUnsolicitedSingleEffectUntil = std::max(reading.ignoreUnsolicitedSingleEffectUntil,
                                                          mainQueue().now() + std::max(timings.readTimeoutDelay, 0.05));
}

void EditorSession::uploadHistoryEffect(const PCMEffect& sound, const std::string& label, const UUID& uploadID,
                                        const std::string& completionStatus, bool refreshesMetadata)
{
    // Stored before sending, because the completion compares its own ID with this one and would
    // otherwise return without finishing the restore.
    snapshots.historyEffectUploadID = uploadID;
    updateUndoRedoState();
    extendUnsolicitedSingleEffectGuard();
    sendCurrentEditBufferForRoute(
        sound, label + " · Current Edit Buffer",
        [weak = weak_from_this(), uploadID, label, completionStatus, refreshesMetadata](bool sent) {
            if (auto self = weak.lock())
                self->historyUploadDidComplete(uploadID, label, completionStatus, refreshesMetadata, sent);
        });
}

void EditorSession::historyUploadDidComplete(const UUID& uploadID, const std::string& label,
                                             const std::string& completionStatus, bool refreshesMetadata, bool sent)
{
    auto& s = snapshots;
    if (s.historyEffectUploadID != uploadID)
        return; // a newer restore owns the device
    // The guard starts again from the end of the sending, which may come long after the upload was
    // begun.
    extendUnsolicitedSingleEffectGuard();
    s.historyEffectUploadID.reset();
    // The editor keeps the restored sound; only the transfer is reported as unconfirmed. No settle
    // time is set and no metadata is refreshed.
    if (!sent) {
        setErrorText(label +
                     " is restored locally, but its Current Edit Buffer was not confirmed as sent to this hardware "
                     "route.");
        updateUndoRedoState();
        return;
    }
    s.historyUploadSettlesAt = mainQueue().now() + timings.historyUploadSettleDelay;
    setReadStatus(completionStatus);
    updateUndoRedoState();
    if (refreshesMetadata)
        mainQueue().asyncAfter(metadataRefreshDelay, [weak = weak_from_this()] {
            // Another upload may have started during the delay. Its own completion then decides
            // about the refresh.
            if (auto self = weak.lock(); self && !self->snapshots.historyEffectUploadID)
                self->refreshParameterMetadata();
        });
}

// ---- A state on another program: select it, let it settle, then write its saved values

void EditorSession::startHistoryProgramRecall(const EditorHistoryState& state, const PCMEffect& startingEffect,
                                              const PCMLibraryPreset& preset, const std::string& label)
{
    auto& s = snapshots;
    s.historyEffectUploadID.reset();
    if (!state.effect)
        return;
    const auto wireBank = wireBankForProgramChange(preset.bank, preset.program, label + " hardware restore");
    // Without a bank number that can be sent there is no way to select the program, so the recall
    // ends before anything reaches the device.
    if (!wireBank) {
        s.pendingHistoryHardwareRestore.reset();
        updateUndoRedoState();
        return;
    }
    // The products returned are the headers under which the scalar values may be sent. An empty
    // list means this route can take none of them, so the program is not changed either.
    const auto products = refuseAlgorithmOnPCM90Route(*state.effect, label);
    if (products.empty()) {
        s.pendingHistoryHardwareRestore.reset();
        setReadStatus(label + " restored locally, but no safe scalar product header is available for this route.");
        updateUndoRedoState();
        return;
    }
    const std::string slot = preset.id();
    // A register is trusted to hold the recorded sound only if the confirmed ID, the loaded preset
    // and the current device preset all name this slot. If one of them names another slot, the
    // recall goes on but the register is not marked as confirmed.
    const bool authority = isRegisterBank(preset.bank) && state.confirmedRegisterPresetID == slot &&
                           state.loadedLibraryPreset && state.loadedLibraryPreset->id() == slot &&
                           state.currentDevicePreset && state.currentDevicePreset->id() == slot;
    const UUID id = makeToken();
    // Recorded before the program change is sent, since the callback looks for this ID in the
    // selecting phase and ignores the result otherwise.
    s.pendingHistoryHardwareRestore = PendingHistoryHardwareRestore{
        id, HistoryHardwareRestorePhase::selectingProgram, state, startingEffect, preset, label, products, authority};
    const std::string location = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    setReadStatus(label + " · selecting " + location + ", then applying every saved scalar value without Read PCM…");
    updateUndoRedoState();
    sendProgramSelection(*wireBank, preset.program, midiChannel(),
                         [weak = weak_from_this(), id](const MIDISendResult& r) {
                             if (auto self = weak.lock())
                                 self->historyProgramRecallDidSelect(id, r);
                         });
}

bool EditorSession::isHistoryHardwareRestore(const UUID& id, HistoryHardwareRestorePhase phase) const
{
    const auto& restore = snapshots.pendingHistoryHardwareRestore;
    // Both ID and phase must match, so a callback that is repeated or belongs to an earlier
    // restore cannot push the current one forward.
    return restore && restore->id == id && restore->phase == phase;
}

void EditorSession::historyProgramRecallDidSelect(const UUID& id, const MIDISendResult& result)
{
    if (!isHistoryHardwareRestore(id, HistoryHardwareRestorePhase::selectingProgram))
        return;
    auto& restore = *snapshots.pendingHistoryHardwareRestore;
    const PCMLibraryPreset preset = restore.preset;
    const std::string location = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    if (result.failed())
        return failHistoryHardwareRestore(id, "PCM could not recall " + location + ": " + result.errorDescription());
    restore.phase = HistoryHardwareRestorePhase::settlingProgram;
    auto& known = identity;
    // A register with full authority becomes the current and confirmed preset. A register without
    // it leaves both unknown, as its contents may differ from the recorded sound. A preset from
    // another bank becomes current but is not confirmed as a register.
    if (isRegisterBank(preset.bank) && restore.confirmRegisterAuthority) {
        known.currentDevicePreset = preset;
        setConfirmedRegisterSnapshotPreset(preset);
    } else if (isRegisterBank(preset.bank)) {
        known.currentDevicePreset.reset();
        known.confirmedRegisterSnapshotPreset.reset();
    } else {
        known.currentDevicePreset = preset;
        known.confirmedRegisterSnapshotPreset.reset();
    }
    updateActiveFactoryBase(preset);
    setReadStatus(restore.label + " · " + location +
                  " selected; applying all saved scalars after the hardware settle interval…");
    // The device needs time to load the program; values sent sooner could be overwritten by the
    // program it is still loading.
    mainQueue().asyncAfter(timings.historyProgramRecallSettleDelay, [weak = weak_from_this(), id] {
        if (auto self = weak.lock())
            self->historyProgramRecallDidSettle(id);
    });
}

void EditorSession::historyProgramRecallDidSettle(const UUID& id)
{
    if (!isHistoryHardwareRestore(id, HistoryHardwareRestorePhase::settlingProgram) ||
        !snapshots.pendingHistoryHardwareRestore->state.effect)
        return;
    auto& restore = *snapshots.pendingHistoryHardwareRestore;
    restore.phase = HistoryHardwareRestorePhase::applyingSavedScalars;
    const PCMEffect target = *restore.state.effect;
    const PCMLibraryPreset preset = restore.preset;
    const std::string label = restore.label;
    const std::string location = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    std::optional<PCMEffect> factory;
    // Factory content may serve as the starting point only if the device map supplies it, the bank
    // is not a register, the device is proven and the algorithm equals the target's. If one of
    // these fails, factory stays empty.
    if (metadata.usesFactoryContentFromDeviceMap && !isRegisterBank(preset.bank) && isLivePCM91Proven())
        if (const auto map = deviceMap())
            if (auto stored = map->factoryEffect(preset.bank, preset.program);
                stored && stored->algorithmID == target.algorithmID)
                factory = std::move(stored);
    // With a factory effect the start is what the program change has just loaded, so sending the
    // differences is enough. Without it the device's values are not known, and each saved value is
    // applied.
    const PCMEffect start = factory ? *factory : restore.startingEffect;
    setReadStatus(factory
                      ? label + " · applying the saved changes to " + location + "; no Current Edit Buffer readback…"
                      : label + " · applying every saved Type 1/Type 2 value; no Current Edit Buffer readback…");
    const std::weak_ptr<EditorSession> weak = weak_from_this();
    const auto started = startKnownScalarTransition(
        label, start, target, restore.wireProducts, !factory, factory.has_value(), 0,
        [weak, id](const ScalarFadeTiming&, int count) {
            if (auto self = weak.lock())
                self->historyProgramRecallDidFinish(id, count);
        },
        [weak, id](const std::string& error) {
            if (auto self = weak.lock())
                self->failHistoryHardwareRestore(id, "PCM could not accept the saved scalar state: " + error);
        },
        [weak, id, target] {
            // This callback tests the ID without the phase and closes the restore with the saved
            // sound in the editor. The cached display texts are dropped, since they may describe
            // values from before.
            auto self = weak.lock();
            if (!self || !self->snapshots.pendingHistoryHardwareRestore ||
                self->snapshots.pendingHistoryHardwareRestore->id != id)
                return;
            self->snapshots.pendingHistoryHardwareRestore.reset();
            self->setEffect(target);
            self->metadata.parameterDisplays.clear();
            self->parameterDisplayPresentation.raiseRevision();
            self->refreshDirtyState();
            self->updateUndoRedoState();
        });
    if (!started)
        failHistoryHardwareRestore(id, "The saved scalar transition could not be started.");
}

void EditorSession::historyProgramRecallDidFinish(const UUID& id, int count)
{
    if (!isHistoryHardwareRestore(id, HistoryHardwareRestorePhase::applyingSavedScalars))
        return;
    // A copy is needed because the next line destroys the record, while its sound, label and
    // preset are still used below.
    const PendingHistoryHardwareRestore done = *snapshots.pendingHistoryHardwareRestore;
    snapshots.pendingHistoryHardwareRestore.reset();
    setEffect(done.state.effect);
    const std::string line = fmt::format("{} restored {} with {} exact scalar values and no readback.", done.label,
                                         PCMLibraryPreset::locationLabel(done.preset.bank, done.preset.program), count);
    setReadStatus(line);
    log(line);
    updateUndoRedoState();
    // The refresh depends on replies from the device, so it is skipped when no source is selected.
    if (transport->selectedSourceID())
        mainQueue().asyncAfter(metadataRefreshDelay, [weak = weak_from_this()] {
            if (auto self = weak.lock(); self && !self->snapshots.pendingHistoryHardwareRestore)
                self->refreshParameterMetadata();
        });
}

void EditorSession::failHistoryHardwareRestore(const UUID& id, const std::string& message)
{
    auto& restore = snapshots.pendingHistoryHardwareRestore;
    // Accepts a failure in any phase, but only for the restore that is still current. Clearing the
    // record lets Undo and Redo run again; the editor keeps the restored state.
    if (!restore || restore->id != id)
        return;
    restore.reset();
    setReadStatus("Undo/Redo restored the editor locally, but hardware scalar synchronization failed.");
    setErrorText(message);
    log("Undo/Redo hardware restore failed: " + message);
    updateUndoRedoState();
}

} // namespace ostrel
