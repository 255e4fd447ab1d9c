/*
 * Takes a sound received from the PCM, or supplied by the device map, and makes it the editor's
 * current state. processCurrentEditBufferReply first collects into CurrentEditBufferReplyFacts
 * what must be known about the state before the reply, then closes the read lane, sets the sound
 * and works out identity, baseline, metadata and history from those facts. The order is strict,
 * because most steps overwrite something an earlier one had to read. Loads, creative actions and
 * register copies waiting for the sound continue only after that, and live metadata is refreshed
 * later.
 */
#include "editor/session/CurrentEditBufferReplyFacts.h"
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/EffectComparisons.h"
#include "editor/session/FactoryPresetMatches.h"

#include <fmt/format.h>

namespace ostrel {
void EditorSession::processCurrentEditBufferReply(const PCMSingleEffectDump& dump, size_t byteCount,
                                                  const std::optional<UUID>& readTokenAtArrival, bool fromDeviceMap)
{
    // A reply that the creative load turns away ends here, before any editor state has changed.
    if (!replies_.passesCreativeLoad(dump, readTokenAtArrival))
        return;
    const CurrentEditBufferReplyAnswer answer = replies_.answer(dump);

    CurrentEditBufferReplyFacts f;
    f.dump = dump;
    f.byteCount = byteCount;
    f.readTokenAtArrival = readTokenAtArrival;
    f.fromDeviceMap = fromDeviceMap;
    f.raw = dump.effect;
    f.isCurrentBuffer = answer.isCurrentBuffer;
    f.loadReply = answer.loadReply;
    f.vor91Reply = answer.vor91Reply;

    const auto& transaction = creative_.transaction();
    // The phase is tested as well as the transaction, since a creative action in another phase
    // does not take this reply as its loaded preset.
    const bool creativeLoading = transaction && transaction->phase == CreativeRandomPhase::loadingPreset;
    if (creativeLoading && f.isCurrentBuffer)
        creative_.takeLoadedSound(f.raw);

    // A locked Controls Mix survives the load instead of taking the preset's value.
    f.editorSoundBefore = effect();
    // At most one of the two locks is set: the creative one needs a transaction and the load lock
    // needs none. A plain read has neither.
    const auto creativeLock = creativeLoading ? lockedControlsMixValue() : std::nullopt;
    if (!transaction && f.loadReply)
        f.loadLock = lockedControlsMixValue();
    f.adopted = applyingControlsMixLock(f.raw, creativeLock ? creativeLock : f.loadLock);
    // True only for a library load whose own mix differed from the locked one. A preset that
    // already has the locked value leaves it false, and nothing has to be sent back.
    f.lockHeldControlsMix = f.loadLock && f.adopted != f.raw;
    f.previousMetadataContext = metadataContext_.live();

    offline_.setSoundIsEditorOnly(!f.isCurrentBuffer);

    f.activeReadReply = answer.activeReadReply;
    if (f.activeReadReply) {
        if (!fromDeviceMap) {
            // The transport counters run on, so the read's share is a difference: 130 packets now
            // and 118 at the start are logged as 12.
            const IngressCounts& start = reads_.ingressAtStart();
            log(fmt::format("Accepted Current Edit Buffer ingress · packets={}, MIDI-bytes={}, complete-SysEx={}, "
                            "decoded-message={}; {}",
                            transport_->exactTotalPacketsReceived() - start.packets,
                            transport_->exactTotalRawBytesReceived() - start.bytes,
                            transport_->exactTotalSysExMessagesReceived() - start.messages, byteCount,
                            transport_->inputFramingDiagnostics()));
        }
        f.externalReadBack = programSelection_.isAwaitingReadback();
        // A program change over channel MIDI named only a wire bank, whose meaning depends on the
        // product. The reply's header supplies the product, so the bank can now be resolved; a
        // program absent from the scanned list still gets an entry, with an empty name.
        if (const auto& ambiguous = programSelection_.ambiguousSelection()) {
            if (const auto bank = CurrentEditBufferReplies::logicalBank(dump.header.product, ambiguous->wireBank)) {
                const auto& presets = libraryScans_.presets().get();
                if (const auto index = presetNameInList(presets, *bank, ambiguous->program))
                    f.resolvedChannelSelection = presets[*index];
                else
                    f.resolvedChannelSelection = PCMLibraryPreset{*bank, ambiguous->program, "",
                                                                  ParameterCatalog::algorithmName(f.raw.algorithmID)};
            }
        }
    }

    f.readGeneration = answer.readGeneration;
    f.startupReadReply = answer.startupReadReply;
    // This and the next test need the read token, so they must come before the lane is closed
    // below.
    f.startupCreativeAction = startupCreativeActionForRead(creative_.startupAction(), reads_.token());
    // An action with an expected token accepts only that read. Without one, any reply that
    // finishes a read generation or a load will do.
    if (const auto& action = creative_.startupRandomParameters()) {
        if (action->expectedReadToken ? action->expectedReadToken == reads_.token()
                                      : (f.readGeneration.has_value() || f.loadReply))
            f.startupRandomParametersAction = action;
    }
    f.unchangedManualRead = answer.unchangedManualRead;

    generations_.finish(f.readGeneration);

    // The history state saved when the load began is looked up by generation, so another load's
    // state is not used for this reply.
    if (f.readGeneration)
        f.presetLoadHistory = history_.takeLoad(*f.readGeneration);
    // A new sound normally makes the old undo steps meaningless and clears them. A creative
    // transaction and an unchanged manual read are left out, the latter because the edits behind
    // those steps are still there.
    if (!transaction && !f.unchangedManualRead) {
        if (!f.presetLoadHistory) {
            resetEditHistory(false);
        } else {
            // Undo and redo stay, so that the load itself becomes one undoable step.
            history_.dropQueuedSteps();
            identity_.setExactUnlocatedRestoreAvailable(false);
            setUndoUnavailableReason(std::nullopt);
        }
    }

    f.registerCopy = registerStore_.takeCopy();
    if (f.loadReply)
        f.loadCompletion = presetLoads_.awaitedCompletion();
    if (transaction && transaction->kind == CreativeRandomKind::wildFX)
        f.wildFXTransaction = transaction->id;
    const auto& lost = startupRead_.editBeforeConnectionLoss();
    f.priorState = lost ? lost : startupRead_.restoredEdit();
    // Matched on the raw sound, not the adopted one, since a held Controls Mix would hide that the
    // device sent a factory preset.
    if (f.vor91Reply)
        f.exactFactoryMatch = exactFactoryPreset(f.raw, deviceMap());

    const std::optional<PCMEffect> priorSound = f.priorState ? std::optional(f.priorState->effect) : std::nullopt;
    const auto place = replies_.location(
        answer, {f.resolvedChannelSelection, priorSound, f.exactFactoryMatch, f.externalReadBack}, f.raw);
    f.location = place.location;
    f.locationUnknown = place.locationUnknown;
    f.namedFactoryPreset = place.namedFactoryPreset;

    // The read lane closes: its late duplicate is kept out when the Follow retry asked twice.
    const bool qualifiedFollowRetry = reads_.retriesQualifiedFollowOnce() && reads_.enqueuedCount() > 1;
    // From here on reads_.token() is empty, so later steps must use the facts collected above.
    reads_.setToken(std::nullopt);
    if (f.startupReadReply)
        startupRead_.end();
    if (qualifiedFollowRetry) {
        extendUnsolicitedSingleEffectWindow();
        log("Quarantined the duplicate tail after the external Follow CEB retry");
    }
    setIsReadingCurrentBuffer(false);

    setReadStatus(fromDeviceMap ? "Loaded " + f.raw.name + " · factory content from the device map, no PCM read."
                                : fmt::format("Loaded {} from VOR 91 ({} bytes).", f.raw.name, byteCount));

    closeLibraryPresetLoadLane();

    // The previous sound is already kept in f.editorSoundBefore; after this call effect() returns
    // the new one.
    setEffect(f.adopted);
    identity_.setSnapshotRecallProvenanceInvalidated(false);
    setActiveComparisonSnapshotSlot(std::nullopt);

    if (f.resolvedChannelSelection) {
        identity_.setDevicePreset(f.resolvedChannelSelection);
        programSelection_.setAmbiguousSelection(std::nullopt);
        log(fmt::format(
            "Resolved channel-MIDI wire bank to {} from product 0x{:02X}",
            PCMLibraryPreset::locationLabel(f.resolvedChannelSelection->bank, f.resolvedChannelSelection->program),
            rawValue(dump.header.product)));
    }

    // These steps depend on their order: the first fills f.earlierFactoryBase, which
    // compareManualRead uses, and chooseReplyBaseline needs the kept edits that forgetKeptEdits
    // then drops.
    adoptReplyIdentity(f);
    compareManualRead(f);
    chooseReplyBaseline(f);
    startupRead_.forgetKeptEdits();
    ingress_.ignoreHardwareFeedbackUntil(mainQueue().now() + 1.25);

    if (edit_.sourceProduct.setIfChanged(dump.header.product))
        metadataResets_.sourceProductChanged();
    if (f.activeReadReply)
        programSelection_.readBackAnswered();
    // A reply to All Devices keeps the configured Device ID.
    if (dump.header.deviceID < 127)
        setDeviceID(dump.header.deviceID);

    adoptReplyMetadataContext(f);

    // An unchanged manual read kept its baseline, so the dirty state is worked out again.
    // Otherwise the sound is dirty only if something other than the load lock changed it, such as
    // a lock applied during a creative load.
    if (f.unchangedManualRead)
        refreshDirtyState();
    else
        setIsDirty(f.adopted != f.raw && !f.lockHeldControlsMix);
    if (f.lockHeldControlsMix) {
        log(fmt::format("Library preset kept locked Controls Mix at {}", f.loadLock->absoluteValue()));
        // The device's buffer still has the preset's own mix, so the held value is sent to bring
        // it in line with the editor. A reply that is not the current buffer does not call for
        // that.
        if (f.isCurrentBuffer && isLiveEditingEnabled())
            writeLiveParameter(PCMParameterType::patchable, 0, *f.loadLock);
    }
    refreshSnapshotStatus();

    // Pushed after identity and baseline are settled, so that the redo side records the finished
    // load. The fresh UUID gives each load its own key.
    if (f.presetLoadHistory && !creative_.transaction() && !f.unchangedManualRead)
        pushHistoryEntry(f.presetLoadHistory->state, restore_.currentState(), HistoryScope::fullContext,
                         f.presetLoadHistory->label, "preset-load:" + makeToken().uuidString());

    // Comes after the history entry, because a completion called in here may go on to change the
    // sound.
    startReplyFollowUps(f);

    if (fromDeviceMap)
        log("Used the factory Current Edit Buffer from the device map; no PCM read");
    else if (f.isCurrentBuffer)
        log("Received Current Edit Buffer");
    else
        log(fmt::format("Received bank {}, program {}", dump.bank, dump.program));

    // A stored register program of an algorithm the device map knows needs no live metadata read.
    if (f.loadReply && !f.isCurrentBuffer && !loadedFactoryPresetForCurrentAlgorithm()) {
        const auto map = deviceMap();
        if (map && map->algorithm(f.adopted.algorithmID)) {
            // Returning here also skips the delayed metadata refresh below.
            deviceMapMetadata_.showSoftRows();
            return;
        }
    }
    // Wild FX is left out because its follow-up asks for the live ranges itself. For the rest,
    // generation and algorithm are captured now so that the delayed call can tell whether this
    // reply is still the latest.
    if (!f.wildFXTransaction) {
        const uint64_t generation = generations_.current();
        const uint8_t algorithm = f.adopted.algorithmID;
        mainQueue().asyncAfter(0.35, [weak = weak_from_this(), generation, algorithm] {
            if (auto self = weak.lock())
                self->refreshMetadataAfterCurrentEditBuffer(generation, algorithm);
        });
    }
}

// Works out which preset the received sound is, separately for the editor, the device, creative
// restore and the factory base. A location counts as the device's own only if the reply answered
// an active read.
void EditorSession::adoptReplyIdentity(CurrentEditBufferReplyFacts& f)
{
    auto& id = identity_;
    setLoadedLibraryPreset(f.location);
    if (f.activeReadReply && f.location) {
        id.setDevicePreset(f.location);
        programSelection_.forgetDeviceOnlySelection();
    }
    // The device's place is not known, so only an exact factory match can name it; without a match
    // the device preset becomes empty and the restore and register locations go too.
    if (f.locationUnknown) {
        id.setDevicePreset(f.exactFactoryMatch);
        programSelection_.forgetDeviceOnlySelection();
        id.setConfirmedRegisterSnapshotPreset(std::nullopt);
        id.setCreativeRestorePreset(std::nullopt);
    }
    std::optional<PCMLibraryPreset> validated;
    if (f.location)
        validated = validatedPresetLocation(*f.location, isRegisterBank(f.location->bank));
    if (validated) {
        id.setCreativeRestorePreset(validated);
    } else {
        // An earlier restore location stays valid while the sound is the same, by full equality or
        // by shared identity, so edits to parameter values alone do not lose it.
        const bool sameSound =
            f.editorSoundBefore && (*f.editorSoundBefore == f.raw || effectsShareIdentity(f.editorSoundBefore, f.raw));
        if (!(id.creativeRestorePreset() && sameSound)) {
            // Otherwise the comparison snapshots in use are searched for a base location that fits
            // the received sound.
            std::vector<PCM91ComparisonSnapshot> taken;
            for (const auto& slot : comparisonSnapshots_.snapshots())
                if (slot)
                    taken.push_back(*slot);
            id.setCreativeRestorePreset(uniqueSnapshotBaseLocation(f.raw, taken));
        }
    }
    id.setExactUnlocatedRestoreAvailable(!f.location && f.activeReadReply);
    // Saved before the next line overwrites it; compareManualRead may put it back when the read
    // finds the editor's own sound.
    f.earlierFactoryBase = activeFactoryBasePreset();
    updateActiveFactoryBase(f.location);
    // No location came with the reply, but the content itself is an unchanged factory preset,
    // which is enough to name the base. Sounds from the device map are left out, as no PCM
    // reported them.
    if (!f.location && f.activeReadReply && !f.fromDeviceMap && f.vor91Reply && f.exactFactoryMatch) {
        updateActiveFactoryBase(f.exactFactoryMatch);
        log("The PCM holds factory preset " +
            PCMLibraryPreset::locationLabel(f.exactFactoryMatch->bank, f.exactFactoryMatch->program) + " " +
            f.exactFactoryMatch->name + " unchanged");
    }
    id.setNameInferredSnapshotPreset(f.namedFactoryPreset);
    // A register counts as confirmed only when an active read returned it; a loaded register or
    // any other location clears the earlier confirmation.
    if (f.activeReadReply && f.location && isRegisterBank(f.location->bank))
        setConfirmedRegisterSnapshotPreset(f.location);
    else
        id.setConfirmedRegisterSnapshotPreset(std::nullopt);
}

// Keeps the live parameter metadata if the reply comes from the same context as before and drops
// it otherwise. f.previousMetadataContext had to be captured before the new sound was set.
void EditorSession::adoptReplyMetadataContext(CurrentEditBufferReplyFacts& f)
{
    const auto context = metadataContextForReply(wireProduct(), f.dump.header.deviceID);
    if (f.previousMetadataContext && context && *f.previousMetadataContext == *context) {
        // The same algorithm on the same device and route: what the device told us still holds,
        // but the Soft Row metadata belonged to the preset that was there before.
        metadataContext_.setLive(context);
        metadataResets_.forgetPresetSoftRows();
        metadataResets_.resetDisplays();
    } else {
        metadataResets_.forgetLive();
        // Set after forgetLive, so that the new context is the one that remains.
        metadataContext_.setLive(context);
        publishSoftRowDescriptors({});
    }
    displayTexts_.setValuesAreTheDevicesOwn(f.isCurrentBuffer);
    rebuildEditorMetadata();
    publishMetadataDiscoveryStatus(catalog_.specifications().empty() ? "Using offline parameter catalog"
                                                                     : "Using confirmed PCM parameter catalog");
    setMetadataProgress(0);
}

// Continues the work that was waiting for this sound, now that the editor state is complete.
void EditorSession::startReplyFollowUps(CurrentEditBufferReplyFacts& f)
{
    if (f.loadCompletion) {
        if (!f.wildFXTransaction) {
            f.loadCompletion();
        } else {
            // Wild FX needs the live ranges of the new algorithm before the load counts as done.
            refreshParameterMetadata(
                [weak = weak_from_this(), id = *f.wildFXTransaction, completion = f.loadCompletion](bool live) {
                    if (auto self = weak.lock())
                        self->finishCreativeMetadataDiscovery(live, id, completion);
                });
        }
    }
    creativeStartup_.libraryLoadFinished(f.readGeneration, f.location);
    if (const auto& action = f.startupCreativeAction) {
        setReadStatus("Current PCM state captured · starting " + action->decision.actionTitle +
                      " with its first Undo available…");
        // Deferred to the main queue so that the rest of this reply is handled first. The token is
        // captured by value and compared again when the action starts.
        asyncOnMain([token = action->expectedReadToken](EditorSession& session) {
            session.startPendingStartupCreativeAction(token);
        });
    }
    if (f.startupRandomParametersAction)
        randomParameters_.stateArrived(*f.startupRandomParametersAction);
    if (f.registerCopy) {
        // The raw sound is copied, not the adopted one, so a locked Controls Mix does not get into
        // the register.
        const PCMEffect effect = f.raw;
        const PendingRegisterCopy copy = *f.registerCopy;
        registerCopies_.writePendingRegisterCopy(effect, copy);
    }
}

} // namespace ostrel
