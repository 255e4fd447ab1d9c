/*
 * Carries one sound dump through a fixed sequence that ends with it as the edited sound. adopt()
 * first collects what the reply answers and who waits for it into one facts record, because
 * closing the read and load lanes clears the state those facts come from. It then sets the sound,
 * its identity, baseline, metadata and modified state, and only after that starts the waiting
 * work. Work that finishes later, such as a metadata refresh, checks again that its action or
 * sound is still the current one.
 */
#include "editor/session/reading/CurrentEditBufferAdoption.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/EffectComparisons.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/CurrentEditBufferReplyFacts.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadingHost.h"
#include "editor/session/reading/ReplyBaseline.h"
#include "editor/session/reading/StartupRead.h"

#include <fmt/format.h>

#include <utility>

namespace ostrel {

CurrentEditBufferAdoption::CurrentEditBufferAdoption(SessionContext& context, DeviceLink& link, ReadingHost& host,
                                                     Reading reading)
    : context_(context), link_(link), host_(host), reading_(reading)
{
}

void CurrentEditBufferAdoption::adopt(const PCMSingleEffectDump& dump, size_t byteCount,
                                      const std::optional<UUID>& readTokenAtArrival, bool fromDeviceMap)
{
    // A dump refused here leaves before this pass changes anything.
    auto& replies = reading_.replies;
    if (!replies.passesCreativeLoad(dump, readTokenAtArrival))
        return;

    CurrentEditBufferReplyFacts f;
    f.dump = dump;
    f.byteCount = byteCount;
    f.fromDeviceMap = fromDeviceMap;
    f.answer = replies.answer(dump);
    f.raw = dump.effect;
    const auto& answer = f.answer;

    // The host is asked for the Creative action again further down instead of reusing this value,
    // which dates from before creativeLoadArrived.
    const auto action = host_.creativeAction();
    const bool creativeLoading = action && action->loadsPreset;
    if (creativeLoading && answer.isCurrentBuffer)
        host_.creativeLoadArrived(f.raw);

    // A locked Controls Mix survives the load instead of taking the preset's value.
    f.editorSoundBefore = context_.effect();
    const auto creativeLock = creativeLoading ? host_.lockedControlsMix() : std::nullopt;
    if (!host_.creativeAction() && answer.loadReply)
        f.loadLock = host_.lockedControlsMix();
    // `adopted` is the sound with the lock applied, `raw` the sound as received. If the preset has
    // Mix 40 and the lock holds 70, they differ and lockHeldControlsMix is set; if the preset
    // already has 70, it stays false. A lock applied for a Creative load alone does not set it
    // either.
    f.adopted = host_.withControlsMix(f.raw, creativeLock ? creativeLock : f.loadLock);
    f.lockHeldControlsMix = f.loadLock && f.adopted != f.raw;
    f.previousMetadataContext = host_.liveMetadataContext();

    // A stored program is not the device's edit buffer, so the sound then exists only in the
    // editor.
    host_.setSoundIsEditorOnly(!answer.isCurrentBuffer);
    if (answer.activeReadReply)
        takeActiveReadFacts(f);

    // Must come before closeLanes, which clears the read token compared here.
    const auto& readToken = reading_.reads.token();
    if (const auto title = host_.startupCreativeActionAwaiting(readToken))
        f.startupCreativeStart = CurrentEditBufferReplyFacts::StartupCreativeStart{*title, readToken};
    // When Random Parameters named a read, only that read satisfies it. Otherwise a reply that
    // belongs to a read generation or to a load will do.
    if (const auto waiting = host_.startupRandomParameters()) {
        if (waiting->expectedReadToken ? waiting->expectedReadToken == readToken
                                       : (answer.readGeneration.has_value() || answer.loadReply))
            f.startupRandomParameters = waiting->id;
    }

    reading_.generations.finish(answer.readGeneration);
    takeHistory(f);

    // Taken here but called last, in startFollowUps.
    f.writeRegisterCopy = host_.takeRegisterCopy();
    // Fetched while the Library load is still open; closeLanes closes it.
    if (answer.loadReply)
        f.loadCompletion = host_.loadingCompletion();
    if (const auto running = host_.creativeAction(); running && running->wildFX)
        f.wildFXTransaction = running->id;
    const auto prior = reading_.baseline.keptEdit();
    if (answer.vor91Reply)
        f.exactFactoryMatch = host_.exactFactoryPreset(f.raw);

    // The sound of the kept edit, if there is one, is one of the clues from which the reply's
    // location is worked out.
    const std::optional<PCMEffect> priorSound = prior ? std::optional(prior->effect) : std::nullopt;
    f.place = replies.location(
        answer, {f.resolvedChannelSelection, priorSound, f.exactFactoryMatch, f.externalReadBack}, f.raw);

    // From here on the read token and the Library load are gone; whatever depends on them has to
    // be collected above.
    closeLanes(f);

    context_.setEffect(f.adopted);
    host_.setSnapshotRecallProvenanceInvalidated(false);
    context_.leaveComparisonSnapshot();

    if (const auto& resolved = f.resolvedChannelSelection) {
        link_.setDevicePreset(resolved);
        reading_.programSelection.setAmbiguousSelection(std::nullopt);
        context_.log(fmt::format("Resolved channel-MIDI wire bank to {} from product 0x{:02X}",
                                 PCMLibraryPreset::locationLabel(resolved->bank, resolved->program),
                                 rawValue(dump.header.product)));
    }

    // Comes before the baseline steps because it adds the earlier factory base to the facts they
    // are given.
    adoptIdentity(f);
    reading_.baseline.compareManualRead(f);
    reading_.baseline.choose(f);
    reading_.startupRead.forgetKeptEdits();
    // Feedback from the hardware is ignored for a moment after the sound changes.
    reading_.ingress.ignoreHardwareFeedbackUntil(context_.now() + EditorSessionPacing::soundChangeFeedbackGuard);

    host_.adoptSourceProduct(dump.header.product);
    if (answer.activeReadReply)
        reading_.programSelection.readBackAnswered();
    // A reply to All Devices keeps the configured Device ID.
    if (dump.header.deviceID < 127)
        link_.setDeviceID(dump.header.deviceID);

    adoptMetadataContext(f);
    adoptDirtyState(f);
    context_.refreshSnapshotStatus();

    // Runs once sound, identity, baseline and modified state are in place, so that the step
    // describes the finished load. Creative actions and unchanged manual reads add no step here.
    if (f.recordLoadStep && !host_.creativeAction() && !answer.unchangedManualRead)
        f.recordLoadStep();

    startFollowUps(f);

    if (fromDeviceMap)
        context_.log("Used the factory Current Edit Buffer from the device map; no PCM read");
    else if (answer.isCurrentBuffer)
        context_.log("Received Current Edit Buffer");
    else
        context_.log(fmt::format("Received bank {}, program {}", dump.bank, dump.program));
    planMetadataRefresh(f);
}

// Collects what only a reply to the active read can tell: the input totals for the log, whether an
// external selection waited for this read, and which preset an ambiguous channel selection meant.
void CurrentEditBufferAdoption::takeActiveReadFacts(CurrentEditBufferReplyFacts& f)
{
    if (!f.fromDeviceMap) {
        // The totals keep running, so the read's share is a difference: 120 packets at the start
        // and 128 now are logged as 8. A buffer from the device map is left out because no read
        // brought it in.
        const IngressCounts& start = reading_.reads.ingressAtStart();
        const IngressCounts now = link_.ingressTotals();
        context_.log(fmt::format("Accepted Current Edit Buffer ingress · packets={}, MIDI-bytes={}, complete-SysEx={}, "
                                 "decoded-message={}; {}",
                                 now.packets - start.packets, now.bytes - start.bytes, now.messages - start.messages,
                                 f.byteCount, link_.inputFramingDiagnostics()));
    }
    auto& selection = reading_.programSelection;
    // Noted before adopt() tells the selection that its read-back was answered.
    f.externalReadBack = selection.isAwaitingReadback();
    const auto& ambiguous = selection.ambiguousSelection();
    if (!ambiguous)
        return;
    // A channel bank 5 or 6 names another bank on each product: the reply's product tells which.
    const auto bank = CurrentEditBufferReplies::logicalBank(f.dump.header.product, ambiguous->wireBank);
    // Without a bank for this product the selection stays ambiguous.
    if (!bank)
        return;
    // The Library's own entry is preferred. A location it does not list still gets a preset, built
    // from the bank, the program and the algorithm's name.
    if (auto listed = host_.libraryPreset(*bank, ambiguous->program))
        f.resolvedChannelSelection = std::move(listed);
    else
        f.resolvedChannelSelection =
            PCMLibraryPreset{*bank, ambiguous->program, "", ParameterCatalog::algorithmName(f.raw.algorithmID)};
}

// Decides what the load does to undo. A Creative action or an unchanged manual read leaves the
// history alone, a load without a step recorder clears it, and a load with one keeps it and
// records its step later in adopt().
void CurrentEditBufferAdoption::takeHistory(CurrentEditBufferReplyFacts& f)
{
    // Taken even when the next test returns; adopt() checks again before it runs the recorder.
    if (f.answer.readGeneration)
        f.recordLoadStep = host_.takeLoadHistory(*f.answer.readGeneration);
    if (host_.creativeAction() || f.answer.unchangedManualRead)
        return;
    if (!f.recordLoadStep) {
        context_.forgetEditHistory();
        return;
    }
    // Undo and redo stay, so that the load itself becomes one undoable step.
    host_.dropQueuedHistorySteps();
    // Cleared for now; adoptIdentity sets it again from this reply's location.
    host_.setExactUnlocatedRestoreAvailable(false);
    host_.clearUndoUnavailableReason();
}

void CurrentEditBufferAdoption::closeLanes(const CurrentEditBufferReplyFacts& f)
{
    auto& reads = reading_.reads;
    // The read lane closes: its late duplicate is kept out when the Follow retry asked twice.
    const bool qualifiedFollowRetry = reads.retriesQualifiedFollowOnce() && reads.enqueuedCount() > 1;
    // The retry test above has to come first, while the read is still open. With two requests
    // enqueued and one answered, a second reply may still follow.
    reads.setToken(std::nullopt);
    if (f.answer.startupReadReply)
        reading_.startupRead.end();
    if (qualifiedFollowRetry) {
        reading_.ingress.ignoreUnsolicitedEffectsFor(reads.drainInterval());
        context_.log("Quarantined the duplicate tail after the external Follow CEB retry");
    }
    host_.setReading(false);

    context_.showStatus(f.fromDeviceMap
                            ? "Loaded " + f.raw.name + " · factory content from the device map, no PCM read."
                            : fmt::format("Loaded {} from VOR 91 ({} bytes).", f.raw.name, f.byteCount));

    // The completion was already copied into the facts, so closing the load does not lose it.
    host_.closeLibraryLoad();
}

// Records which preset the sound is, for the editor and for the device. The device's preset
// changes only when the active read gave a location or when the location is unknown; a load reply
// that is not the active read's sets the editor's side alone.
void CurrentEditBufferAdoption::adoptIdentity(CurrentEditBufferReplyFacts& f)
{
    const auto& answer = f.answer;
    const auto& place = f.place;
    auto& selection = reading_.programSelection;
    context_.soundRecord().setLoadedLibraryPreset(place.location);
    if (answer.activeReadReply && place.location) {
        link_.setDevicePreset(place.location);
        selection.forgetDeviceOnlySelection();
    }
    // Unknown location: an exact factory match stands in as the device's preset, and without a
    // match the device has none. Earlier restore and register locations no longer apply.
    if (place.locationUnknown) {
        link_.setDevicePreset(f.exactFactoryMatch);
        selection.forgetDeviceOnlySelection();
        host_.setConfirmedRegisterSnapshotPreset(std::nullopt);
        host_.setCreativeRestorePreset(std::nullopt);
    }
    std::optional<PCMLibraryPreset> validated;
    if (place.location)
        validated = validatedPresetLocation(*place.location, isRegisterBank(place.location->bank));
    if (validated) {
        host_.setCreativeRestorePreset(validated);
    } else {
        // Without a valid location an existing restore preset survives only if the editor already
        // held this sound, equal or of the same identity. Otherwise the restore preset becomes the
        // base location the host finds for the sound.
        const auto& before = f.editorSoundBefore;
        const bool sameSound = before && (*before == f.raw || effectsShareIdentity(*before, f.raw));
        if (!(host_.hasCreativeRestorePreset() && sameSound))
            host_.setCreativeRestorePreset(host_.snapshotBaseLocation(f.raw));
    }
    // An exact restore without a location is offered only for the active read's sound, and only
    // when no preset location is known.
    host_.setExactUnlocatedRestoreAvailable(!place.location && answer.activeReadReply);
    // Read before updateActiveFactoryBase replaces it.
    f.earlierFactoryBase = context_.soundRecord().activeFactoryBasePreset();
    host_.updateActiveFactoryBase(place.location);
    const auto& factory = f.exactFactoryMatch;
    // The update above passed no location. If the content read from the device equals a factory
    // preset exactly, that preset becomes the base after all.
    if (!place.location && answer.activeReadReply && !f.fromDeviceMap && answer.vor91Reply && factory) {
        host_.updateActiveFactoryBase(factory);
        context_.log("The PCM holds factory preset " +
                     PCMLibraryPreset::locationLabel(factory->bank, factory->program) + " " + factory->name +
                     " unchanged");
    }
    host_.setNameInferredSnapshotPreset(place.namedFactoryPreset);
    // Only the active read can confirm a register; in other cases an earlier confirmation is
    // dropped.
    if (answer.activeReadReply && place.location && isRegisterBank(place.location->bank))
        host_.setConfirmedRegisterSnapshotPreset(place.location);
    else
        host_.setConfirmedRegisterSnapshotPreset(std::nullopt);
}

// Keeps or drops the live metadata, depending on whether the reply comes from the same context as
// the sound before it. Two absent contexts do not count as the same, so the metadata is then
// dropped.
void CurrentEditBufferAdoption::adoptMetadataContext(const CurrentEditBufferReplyFacts& f)
{
    const auto context = host_.metadataContextForReply(f.dump.header.deviceID);
    if (f.previousMetadataContext && context && *f.previousMetadataContext == *context) {
        // The same algorithm on the same device and route: what the device told us still holds,
        // but the Soft Row metadata belonged to the preset that was there before.
        host_.setLiveMetadataContext(context);
        host_.forgetPresetMetadata();
    } else {
        context_.forgetLiveMetadata();
        host_.setLiveMetadataContext(context);
        context_.clearSoftRowDescriptors();
    }
    host_.setValuesAreTheDevicesOwn(f.answer.isCurrentBuffer);
    // Comes after the context and the ownership of the values are settled.
    host_.rebuildMetadata();
    host_.showMetadataStatus(host_.hasDeviceSpecifications() ? "Using confirmed PCM parameter catalog"
                                                             : "Using offline parameter catalog");
}

// Sets the modified state and sends a locked Controls Mix to the device. A Mix held by the lock
// during a load does not count as an edit: with 40 in the preset and 70 locked, the sound stays
// unmodified. An unchanged manual read does not force the flag either way.
void CurrentEditBufferAdoption::adoptDirtyState(const CurrentEditBufferReplyFacts& f)
{
    if (f.answer.unchangedManualRead)
        context_.editedSoundChanged();
    else
        context_.setModified(f.adopted != f.raw && !f.lockHeldControlsMix);
    if (!f.lockHeldControlsMix)
        return;
    context_.log(fmt::format("Library preset kept locked Controls Mix at {}", f.loadLock->absoluteValue()));
    // The device's buffer still has the preset's Mix, so the locked value is written to it. A
    // stored program is not in that buffer, and without live editing nothing is sent.
    if (f.answer.isCurrentBuffer && link_.liveEditingEnabled())
        host_.writeLiveParameter(PCMParameterType::patchable, 0, *f.loadLock);
}

// Starts the work that waited for this sound, once the editor's state is complete. The order is
// load completion, Library load, Creative start, Random Parameters, register copy.
void CurrentEditBufferAdoption::startFollowUps(const CurrentEditBufferReplyFacts& f)
{
    if (f.loadCompletion) {
        if (!f.wildFXTransaction) {
            f.loadCompletion();
        } else {
            // Wild FX needs the live ranges of the new algorithm before the load counts as done.
            host_.refreshMetadata([this, id = *f.wildFXTransaction, completion = f.loadCompletion](bool live) {
                finishWildFXMetadata(live, id, completion);
            });
        }
    }
    host_.libraryLoadRead(f.answer.readGeneration, f.place.location);
    if (const auto& start = f.startupCreativeStart) {
        context_.showStatus("Current PCM state captured · starting " + start->title +
                            " with its first Undo available…");
        // Scheduled rather than called directly, with its own copy of the token, because the read
        // lane is already closed.
        context_.after(0, [this, token = start->readToken] { host_.startStartupCreativeAction(token); });
    }
    if (f.startupRandomParameters)
        host_.randomParametersStateArrived(*f.startupRandomParameters);
    // The copy gets the sound as received, without a locked Controls Mix.
    if (f.writeRegisterCopy)
        f.writeRegisterCopy(f.raw);
}

// Ends a Wild FX load when its metadata refresh reports back. The action may have ended or been
// replaced meanwhile, so a different transaction ID makes the result void.
void CurrentEditBufferAdoption::finishWildFXMetadata(bool liveMetadata, const UUID& transaction,
                                                     const std::function<void()>& completion)
{
    const auto action = host_.creativeAction();
    if (!action || action->id != transaction)
        return;
    // Without live ranges the host recovers the action and the load's completion is not called.
    if (!liveMetadata) {
        host_.recoverCreativeAfterMetadataFailure(
            transaction, "the PCM did not provide live 0x16 ranges for the selected algorithm");
        return;
    }
    // Discovery is stopped before the completion runs.
    host_.setValuesAreTheDevicesOwn(false);
    host_.stopMetadataDiscovery();
    if (completion)
        completion();
}

// Picks one of three ways to bring the new sound's metadata up to date: Soft Rows from the device
// map, nothing for Wild FX, or a live refresh after a short delay.
void CurrentEditBufferAdoption::planMetadataRefresh(const CurrentEditBufferReplyFacts& f)
{
    // The sound read is the editor's now: its refresh is decided here, not by the gate it closed.
    host_.forgetPutOffMetadataRefresh();
    // A stored register program of an algorithm the device map knows needs no live metadata read.
    if (f.answer.loadReply && !f.answer.isCurrentBuffer && !host_.factoryBaseIsInDeviceMap() &&
        host_.deviceMapKnowsAlgorithm(f.adopted.algorithmID)) {
        host_.loadSoftRowsFromDeviceMap();
        return;
    }
    // If this load had a completion, startFollowUps has already asked for the refresh.
    if (f.wildFXTransaction)
        return;
    const double delay = EditorSessionPacing::adoptedSoundMetadataRefreshDelay;
    // Generation and sound are copied, so that the delayed check compares against this reply and
    // not a later one.
    context_.after(delay, [this, generation = reading_.generations.current(), sound = f.adopted] {
        refreshMetadataAfterReply(generation, sound);
    });
}

void CurrentEditBufferAdoption::refreshMetadataAfterReply(uint64_t generation, const PCMEffect& sound)
{
    const auto& current = context_.effect();
    // The same algorithm is enough here, so a value edited during the delay does not cancel the
    // refresh.
    const bool sameSound = current && current->algorithmID == sound.algorithmID;
    // A Library scan, a read or a load took the device over but the read's sound is still in the
    // editor: the refresh is still that sound's. Put off, it runs when they end, unless a read or
    // load ends with a sound of its own.
    const bool stillShown = host_.deviceIsBeingRead() && current && *current == sound;
    // Planned at generation 7 and still at 7, the refresh runs even if a value was edited. At
    // generation 8 it runs only while the device is being read and the sound is exactly the same.
    // A running discovery or another algorithm stops it in both cases.
    if ((reading_.generations.current() == generation || stillShown) && sameSound && !host_.metadataDiscoveryRuns()) {
        host_.refreshMetadata({});
        return;
    }
    context_.log("Skipped obsolete post-CEB metadata refresh after its state or owner changed");
}

} // namespace ostrel
