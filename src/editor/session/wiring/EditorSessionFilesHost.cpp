/*
 * Lets the code for saved sessions, device settings and Offline mode act on the whole session.
 * Many methods pass a call to one part, but opening a sound, stopping device work, changing the
 * Device ID and restoring provenance touch several parts in a set order. They share state through
 * the session and its parts, so one step sees what an earlier one left. The general pattern is to
 * end work that belongs to the old sound or route, then put in the new state, then refresh what is
 * derived from it. Restoring a session is split into small methods that set one aspect each.
 */
#include "editor/session/wiring/EditorSessionFilesHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SavedSessionRecord.h"
#include "editor/session/files/SessionDocuments.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/reading/StartupRead.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/transitions/Transitions.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionParts.h"

#include <utility>

namespace ostrel {

PersistedEditorSession EditorSessionFilesHost::recordSession(TimePoint savedAt) const
{
    return parts_.files.savedRecord().build(savedAt);
}

void EditorSessionFilesHost::applySessionRecord(const PersistedEditorSession& record)
{
    parts_.files.savedRecord().apply(record);
}

Subscription EditorSessionFilesHost::observeChanges(std::function<void()> changed)
{
    // The weak pointer keeps an observer from prolonging the session's life. Posting through
    // asyncOnMain runs changed after the notifying code instead of inside it, so the callback does
    // not read a session that is halfway through a change. The callback is copied into each posted
    // task because the signal can fire again.
    return session_.objectWillChange().connect([weak = session_.weak_from_this(), changed = std::move(changed)] {
        if (auto self = weak.lock())
            self->asyncOnMain([changed](EditorSession&) { changed(); });
    });
}

std::optional<std::pair<uint8_t, uint8_t>> EditorSessionFilesHost::activeFactoryBase() const
{
    const auto& bank = parts_.identity.soundIdentity().activeFactoryBaseBank();
    const auto& program = parts_.identity.soundIdentity().activeFactoryBaseProgram();
    // Half a location is treated as none: bank 2 with no program gives an empty result, not
    // program 0 of bank 2.
    if (!bank || !program)
        return std::nullopt;
    return std::pair(*bank, *program);
}

std::optional<PCMLibraryPreset> EditorSessionFilesHost::currentSoundPresetLocation() const
{
    return parts_.identity.soundIdentity().currentSoundPresetLocation();
}

const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionFilesHost::receivedRegisterBanks() const
{
    return parts_.library.bankCache().receivedBanks();
}

const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionFilesHost::offlineRegisterBanks() const
{
    return parts_.library.offlineRegisters().banks().get();
}

void EditorSessionFilesHost::loadComparisonSnapshotSet(const PCM91SnapshotSet& set)
{
    parts_.snapshots.comparisonSnapshots().loadSet(set);
}

// Replaces the current sound in three stages: end the work tied to the old one, put in the new
// sound with its provenance, then refresh metadata, snapshots and history. The state before is
// captured ahead of the replacement and recorded at the very end, so the undo step spans the whole
// change.
void EditorSessionFilesHost::adoptOpenedSound(const OpenedSound& sound)
{
    auto& s = session_;
    // Open questions and Random Parameters end before anything is replaced, so that their results
    // are not applied to the newly opened sound.
    parts_.creative.startup().cancelQuestion(sound.cancelReason, true);
    s.parts().creative.randomParameters().cancel(sound.cancelReason, true);
    s.parts().history.undoRedoAvailability().refresh();
    parts_.reading.startupRead().retire(sound.retireReason, true, true);
    // The discovery asks about the preset the device holds. An offline sound is not that preset,
    // even of the same algorithm: the device's answers would replace its Soft Row and names.
    if (sound.offlineSound)
        parts_.metadata.resets().endRunningDiscovery(
            "Ended the metadata discovery of the device's preset: an offline sound was opened");
    std::optional<EditorHistoryState> before;
    // Opening can be undone if the caller gives a label and there is a sound to go back to.
    // Otherwise the history is reset: the first sound opened in an empty session takes that path
    // even with a label, and before stays empty.
    if (sound.undoLabel && s.effect()) {
        // Must come before the sound and its identity change; taken later, it would describe the
        // opened sound and undo would lead back to the same place.
        before = s.parts().history.historyRestore().currentState();
        s.supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
        // A remembered load or queued step still refers to the old sound; dropping both keeps them
        // from being recorded on top of the step made at the end.
        s.parts().history.editHistory().forgetLoad();
        s.parts().history.editHistory().dropQueuedSteps();
    } else {
        s.resetEditHistory(true);
    }
    // Claimed after the older preset operations were superseded. That call disarms a committed
    // recall, so an earlier claim could be undone along with the old one.
    if (sound.nativeRecallID)
        s.parts().snapshots.nativePresetRecall().own(*sound.nativeRecallID);
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    parts_.identity.soundIdentity().setSnapshotRecallProvenanceInvalidated(false);
    s.setEffect(sound.effect);
    s.adoptSourceProduct(sound.product);
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
    s.parts().identity.soundIdentity().setLoadedLibraryPreset(sound.loaded);
    // loaded and base are separate: the first becomes the loaded library preset, the second feeds
    // both the preset Creative restores and the active factory base.
    parts_.identity.soundIdentity().setCreativeRestorePreset(sound.base);
    parts_.identity.soundIdentity().updateActiveFactoryBase(sound.base);
    // What was known of the device's preset, its readback, its confirmation and an awaited load is
    // cleared together. Any of these left standing would link the opened sound to a place it did
    // not come from.
    parts_.identity.soundIdentity().setDevicePreset(std::nullopt);
    parts_.link.programSelection().forgetReadback();
    parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
    s.parts().library.presetLoads().forgetAwaitedPreset();
    // Set apart from sound.effect, so a sound can open already differing from its baseline.
    parts_.identity.soundIdentity().setLoadedEffectBaseline(sound.baseline);
    if (sound.offlineSound) {
        s.parts().files.offline().setSoundIsEditorOnly(true);
    }
    s.applyParameterCatalogStatus(sound.catalogStatus, false);
    if (sound.offlineSound) {
        // Placed late, so that the new sound, identity and catalog status are there when the names
        // are worked out. If the map knows a loaded factory preset, discovery refreshes with
        // nobody waiting; otherwise the Soft Rows come from the map.
        if (s.parts().metadata.deviceMap().loadedFactoryPreset())
            s.parts().metadata.discovery().refresh({});
        else
            parts_.metadata.deviceMap().showSoftRows();
    }
    s.parts().context.editedSoundChanged();
    parts_.snapshots.comparisonSnapshots().refreshStatus();
    // before is filled solely on the path that requires undoLabel, so this one test also covers
    // the dereference of the label.
    if (before)
        s.parts().history.historyRestore().recordLoad(*before, *sound.undoLabel);
}

std::optional<PCMEffect> EditorSessionFilesHost::factoryEffect(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

std::optional<PCMEffect> EditorSessionFilesHost::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    return parts_.library.offlineRegisters().effect(bank, program);
}

void EditorSessionFilesHost::setOfflineMode(bool on)
{
    parts_.files.offline().switchTo(on);
}

void EditorSessionFilesHost::setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks)
{
    parts_.library.offlineRegisters().setBanks(std::move(banks));
}

// Rebuilds the library list from the map's factory presets followed by the register placeholders.
// The placeholders carry no sounds from the backup; those go into the bank cache in the last step.
void EditorSessionFilesHost::showBackupInLibrary(const std::vector<PCM91SnapshotBank>& registerBanks)
{
    parts_.library.scans().banks().setIfChanged(PCMLibraryBank::all());
    // A copy, so appending the register entries leaves the device map's own list unchanged.
    auto presets = parts_.metadata.deviceMap().factoryLibraryPresets();
    const auto& registers = PCMLibraryPreset::registerPlaceholders();
    presets.insert(presets.end(), registers.begin(), registers.end());
    parts_.library.scans().presets().setIfChanged(std::move(presets));
    parts_.library.bankCache().replaceReceivedBanks(registerBanks);
}

void EditorSessionFilesHost::setLibraryStatus(const std::string& text)
{
    parts_.library.scans().status() = text;
}

void EditorSessionFilesHost::acceptEffectBankDump(const PCMEffectBankDump& dump)
{
    parts_.library.bankCache().acceptEffectBankDump(dump, false, std::nullopt);
}

void EditorSessionFilesHost::dropStaleNativePresetRecall()
{
    // A running transition may still be carrying out the recall, so it is kept for now. Nothing
    // here tries again later; the caller has to ask once more when the transition is over.
    if (!parts_.transitions.knownScalarTransitions().isRunning())
        parts_.snapshots.nativePresetRecall().forget();
}

void EditorSessionFilesHost::recallNativePreset(NativePresetRecallRequest request)
{
    parts_.snapshots.nativePresetRecall().recall(std::move(request));
}

// Ends reads, preset operations, writes, copies and scans when the device is no longer to be used.
// The current sound is not touched here; keeping it for later is the task of keepSoundForRecovery.
void EditorSessionFilesHost::stopDeviceWork()
{
    auto& s = session_;
    // The retirement cancels a read that is only scheduled, and knows it never went out.
    parts_.reading.startupRead().retire("Offline mode was switched on", true, false);
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    // Two steps are needed: the bank read itself ends, and the chain is abandoned so that the
    // banks queued behind it do not follow.
    parts_.library.bankReads().end();
    parts_.library.bankReads().abandonChain();
    // Nothing is heard offline: a write waiting for the device's silence, or a copy for its sound, ends.
    parts_.library.writes().endForRouteChange("Offline mode was switched on");
    parts_.library.copies().endWaitingCopy("Offline mode was switched on");
    s.pauseCompetingRequestsForRead();
    // The test keeps an idle library from receiving a cancellation for a scan that is not running.
    if (s.parts().library.scans().isScanning())
        s.parts().library.scans().cancel();
}

void EditorSessionFilesHost::prepareOfflineRegisterBanks()
{
    auto& offline = parts_.library.offlineRegisters();
    // Fills the offline banks just when there are none, so register changes made in an earlier
    // offline period survive another switch. The received banks may be incomplete or empty at this
    // point; makeOfflineRegisterBanks gets whatever has arrived.
    if (offline.banks().get().empty())
        offline.setBanks(makeOfflineRegisterBanks(parts_.library.bankCache().receivedBanks()));
}

void EditorSessionFilesHost::takeSoundMetadataFromMap()
{
    auto& s = session_;
    s.parts().metadata.catalog().rebuild();
    // With a loaded factory preset the map's Soft Rows are not shown here, the same division that
    // adoptOpenedSound makes for an offline sound.
    if (!s.parts().metadata.deviceMap().loadedFactoryPreset())
        parts_.metadata.deviceMap().showSoftRows();
}

void EditorSessionFilesHost::keepSoundForRecovery()
{
    auto& s = session_;
    // No edit to keep means nothing is stored. The reason given is a reconnection, which sets this
    // apart from keepEditForStartupRead, where the edit comes from a restored session.
    if (auto kept = s.editToKeep())
        s.parts().reading.startupRead().keepEdit(std::move(*kept), PCMStateRecovery::Reason::reconnected);
}

void EditorSessionFilesHost::rearmReadsForRoute()
{
    parts_.reading.startupRead().rearm();
}

// The transport learns the new ID first, ahead of the cancellations that follow from it. The
// catalog is rebuilt last, after the learned data is gone, as an earlier rebuild would still draw
// on the old device's answers.
void EditorSessionFilesHost::deviceIDChanged(uint8_t deviceID)
{
    auto& s = session_;
    s.transport().routeVerificationConfigurationDidChange(deviceID);
    parts_.creative.productProbe().cancel("the Device ID changed");
    // A register write or copy asked for under the old ID would be confirmed by another device's silence.
    parts_.library.writes().routeMayHaveChanged();
    parts_.library.copies().routeMayHaveChanged();
    parts_.creative.startup().cancelParkedStart("the Device ID changed");
    // Whatever was learned under the old ID belongs to another device; late replies stay quarantined.
    parts_.metadata.resets().forgetEverythingLearned();
    s.parts().metadata.catalog().rebuild();
}

void EditorSessionFilesHost::followTurnedOff()
{
    // The order of the two tests matters: cancelFollowRead changes state and must not run while
    // following is still on. When it returns false there was no read to cancel, and Random
    // Parameters has nothing to be told.
    if (parts_.files.settings().followHardwareChanges() || !parts_.link.programSelection().cancelFollowRead())
        return;
    parts_.creative.randomParameters().followTurnedOff();
}

std::optional<EditorHistoryState> EditorSessionFilesHost::stateBeforeCreativeAction() const
{
    const auto& transaction = parts_.creative.actions().transaction();
    // The stored before is itself optional, so an empty result can mean that no action is open or
    // that the open one has no earlier state.
    return transaction ? transaction->before : std::nullopt;
}

bool EditorSessionFilesHost::isDirty() const
{
    return session_.isDirty();
}

std::optional<PCMLibraryPreset> EditorSessionFilesHost::foundFactoryOrigin() const
{
    const auto origin = parts_.identity.factoryOrigin().current();
    // The explicit optional gives both branches a common type; a bare preset and nullopt have
    // none.
    return origin ? std::optional(origin->preset) : std::nullopt;
}

std::optional<PCMLibraryPreset>
EditorSessionFilesHost::uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                                           const std::vector<PCM91ComparisonSnapshot>& snapshots) const
{
    // Judges the snapshots passed in and not the session's own slots, so it can be asked about a
    // set before that set is restored.
    return ComparisonSnapshots::uniqueBaseLocation(sound, snapshots, session_.deviceMap());
}

bool EditorSessionFilesHost::controlsMixLocked() const
{
    return parts_.creative.actions().isControlsMixLocked();
}

const std::string& EditorSessionFilesHost::comparisonSnapshotSetName() const
{
    return parts_.snapshots.comparisonSnapshots().currentSetName();
}

const std::vector<std::optional<PCM91ComparisonSnapshot>>& EditorSessionFilesHost::comparisonSnapshots() const
{
    return parts_.snapshots.comparisonSnapshots().snapshots();
}

std::optional<std::vector<PCM91SnapshotBank>> EditorSessionFilesHost::orderedOfflineRegisterBanks() const
{
    // No offline banks gives an empty optional instead of an empty list, which lets a saved record
    // tell the two apart. Otherwise bank 9 is asked for before bank 10.
    if (parts_.library.offlineRegisters().banks().get().empty())
        return std::nullopt;
    return parts_.library.offlineRegisters().ordered({9, 10});
}

// Puts back the sound, its baseline and the saved modified version as three separate values, and
// an empty one is passed on as empty. Unlike adoptOpenedSound, it ends no work and leaves history
// and provenance to the other restore methods.
void EditorSessionFilesHost::restoreSound(const std::optional<PCMEffect>& sound,
                                          const std::optional<PCMEffect>& baseline,
                                          const std::optional<PCMEffect>& savedModified)
{
    session_.setEffect(sound);
    parts_.identity.soundIdentity().setLoadedEffectBaseline(baseline);
    session_.setSavedModifiedEffect(savedModified);
}

void EditorSessionFilesHost::restoreFoundFactoryOrigin(const PCMEffect& baseline, const PCMLibraryPreset& preset)
{
    const auto map = session_.deviceMap();
    // The factory sound itself is not passed in but looked up again in the current map. Without a
    // map, or without a sound at that place, no origin is set, because FoundFactoryOrigin needs
    // the sound as well as the location.
    if (const auto factory = map ? map->factoryEffect(preset.bank, preset.program) : std::nullopt)
        parts_.identity.factoryOrigin().set(FoundFactoryOrigin{baseline, preset, *factory});
}

void EditorSessionFilesHost::restoreSourceProduct(PCMProductID product)
{
    // The product is set before the metadata is told of the change, so the reset already finds the
    // new one.
    session_.setSourceProduct(product);
    parts_.metadata.resets().sourceProductChanged();
}

void EditorSessionFilesHost::setControlsMixLocked(bool locked)
{
    parts_.creative.actions().setControlsMixLocked(locked);
}

// A restored session says where the sound came from but not what the connected device holds. The
// return location is therefore kept, while the loaded and device presets, the readback, the
// register confirmation and the product proof are cleared.
void EditorSessionFilesHost::restoreProvenance(const std::optional<PCMLibraryPreset>& returnLocation)
{
    auto& s = session_;
    parts_.identity.soundIdentity().setCreativeRestorePreset(returnLocation);
    s.parts().identity.soundIdentity().setLoadedLibraryPreset(std::nullopt);
    parts_.identity.soundIdentity().setDevicePreset(std::nullopt);
    parts_.link.programSelection().forgetReadback();
    parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(std::nullopt);
    parts_.link.productProof().forget();
    // A register location cannot serve as a factory base. A return location in register bank 9
    // stays the preset Creative restores but leaves the factory base empty; one in a factory bank
    // serves as both.
    parts_.identity.soundIdentity().updateActiveFactoryBase(
        returnLocation && !isRegisterBank(returnLocation->bank) ? returnLocation : std::nullopt);
}

void EditorSessionFilesHost::restoreComparisonSnapshots(const std::string& setName,
                                                        std::vector<std::optional<PCM91ComparisonSnapshot>> slots)
{
    // Empty slots are passed along and keep their places, so with slot 2 empty the snapshot in
    // slot 3 does not move up.
    parts_.snapshots.comparisonSnapshots().restore(setName, std::move(slots));
}

void EditorSessionFilesHost::resetHistory()
{
    session_.resetEditHistory(true);
}

// Drops the specifications and shown texts before publishing the empty Soft Row and the status, so
// whoever reacts to those finds the old names already gone. Progress returns to 0 for the next
// discovery.
void EditorSessionFilesHost::forgetDeviceMetadata(const std::string& status)
{
    auto& s = session_;
    s.parts().metadata.catalog().forgetSpecifications();
    parts_.metadata.displayTexts().forgetShown();
    s.publishSoftRowDescriptors({});
    s.publishMetadataDiscoveryStatus(status);
    s.setMetadataProgress(0);
}

void EditorSessionFilesHost::rebuildMetadata(bool fromMap)
{
    parts_.metadata.catalog().rebuild();
    // Comes after the rebuild, so the rows are shown over a current catalog. With fromMap false,
    // the Soft Rows are left as they are.
    if (fromMap)
        parts_.metadata.deviceMap().showSoftRows();
}

void EditorSessionFilesHost::keepEditForStartupRead()
{
    // Hands the restored edit to the startup read, which can then weigh it against what the device
    // reports; with no edit to keep, the read is left as it is.
    if (auto kept = session_.editToKeep())
        parts_.reading.startupRead().keepRestoredEdit(std::move(*kept));
}

} // namespace ostrel
