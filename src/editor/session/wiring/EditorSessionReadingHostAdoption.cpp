/*
 * Carries out the host's side of adopting a reply: it reaches the Creative actions, the Library,
 * the device map, the history, the sound's identity and the metadata on behalf of the reading
 * code. Control goes from the host to the owning part and comes straight back, except for two
 * methods that return functions for the caller to run later and one that passes a completion on.
 * Those deferred pieces own the record they carry but reach the session or its parts by reference
 * or through a lifetime guard. No result is kept here, so each call reads the parts afresh.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/core/FactoryPresetMatches.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/live/Live.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <utility>
#include <vector>

namespace ostrel {

std::optional<CreativeActionInFlight> EditorSessionReadingHost::creativeAction() const
{
    // Bound by reference to avoid copying the transaction; the value built below is independent of
    // it and stays valid if the transaction ends.
    const auto& transaction = parts_.creative.actions().transaction();
    if (!transaction)
        return std::nullopt;
    // Reduces phase and kind to two flags, so the reading code need not know either enum. A wildFX
    // action in the loadingPreset phase gives true, true; the same action in any other phase gives
    // false, true.
    return CreativeActionInFlight{transaction->id, transaction->phase == CreativeRandomPhase::loadingPreset,
                                  transaction->kind == CreativeRandomKind::wildFX};
}

void EditorSessionReadingHost::creativeLoadArrived(const PCMEffect& sound)
{
    parts_.creative.actions().takeLoadedSound(sound);
}

std::optional<PCMParameterValue> EditorSessionReadingHost::lockedControlsMix() const
{
    return parts_.creative.actions().lockedControlsMix();
}

PCMEffect EditorSessionReadingHost::withControlsMix(const PCMEffect& sound,
                                                    const std::optional<PCMParameterValue>& value) const
{
    // A static call: the result depends only on the sound and the value passed in, not on the
    // action now running. The value can therefore still be applied after the action that supplied
    // it has moved on.
    return CreativeActions::withControlsMix(sound, value);
}

std::optional<std::string>
EditorSessionReadingHost::startupCreativeActionAwaiting(const std::optional<UUID>& readToken) const
{
    // The token goes through as an optional, so the start-up part itself decides what a state that
    // came without a read token means.
    return parts_.creative.startup().actionAwaitingRead(readToken);
}

void EditorSessionReadingHost::startStartupCreativeAction(const std::optional<UUID>& readToken)
{
    parts_.creative.startup().stateRead(readToken);
}

void EditorSessionReadingHost::randomParametersStateArrived(const UUID& id)
{
    parts_.creative.randomParameters().stateArrived(id);
}

void EditorSessionReadingHost::recoverCreativeAfterMetadataFailure(const UUID& id, const std::string& reason)
{
    parts_.creative.actions().recoverAfterMetadataFailure(id, reason);
}

void EditorSessionReadingHost::libraryLoadRead(std::optional<uint64_t> generation,
                                               const std::optional<PCMLibraryPreset>& preset)
{
    parts_.creative.startup().libraryLoadFinished(generation, preset);
}

void EditorSessionReadingHost::setSoundIsEditorOnly(bool editorOnly)
{
    parts_.files.offline().setSoundIsEditorOnly(editorOnly);
}

std::optional<PCMLibraryPreset> EditorSessionReadingHost::libraryPreset(uint8_t bank, uint8_t program) const
{
    const auto& presets = parts_.library.scans().presets().get();
    // The condition tests whether an index was found, not its value, so a preset at index 0 counts
    // as found. The entry is returned as a copy, which a later scan that changes the list cannot
    // disturb.
    if (const auto index = presetNameInList(presets, bank, program))
        return presets[*index];
    return std::nullopt;
}

std::function<void(const PCMEffect&)> EditorSessionReadingHost::takeRegisterCopy()
{
    // Fetched now and not when the returned function runs, so the function writes the copy that
    // was waiting at this moment.
    auto copy = parts_.library.store().takeCopy();
    if (!copy)
        return {};
    // The copy is moved into the function and lives as long as it does, but the part that writes
    // it is captured by reference. The function must therefore not be run after the session's
    // parts are gone.
    return [&copies = parts_.library.copies(), copy = std::move(*copy)](const PCMEffect& effect) {
        copies.writePendingRegisterCopy(effect, copy);
    };
}

std::optional<PCMLibraryPreset> EditorSessionReadingHost::exactFactoryPreset(const PCMEffect& sound) const
{
    // The namespace qualifier is needed: without it the name would find this one-argument member
    // first and the call with a device map would not compile.
    return ostrel::exactFactoryPreset(sound, session_.deviceMap());
}

bool EditorSessionReadingHost::factoryBaseIsInDeviceMap() const
{
    // Asks whether the device map metadata has a loaded factory preset; it does not compare that
    // preset with the edited sound.
    return parts_.metadata.deviceMap().loadedFactoryPreset().has_value();
}

bool EditorSessionReadingHost::deviceMapKnowsAlgorithm(uint8_t algorithmID) const
{
    // Kept in a local so that the null test and the lookup use the same map.
    const auto map = session_.deviceMap();
    return map && map->algorithm(algorithmID);
}

void EditorSessionReadingHost::loadSoftRowsFromDeviceMap()
{
    parts_.metadata.deviceMap().showSoftRows();
}

std::function<void()> EditorSessionReadingHost::takeLoadHistory(uint64_t generation)
{
    // Taking by generation keeps a late reply from recording another load's state: if the record
    // was made for generation 8, asking for 7 has to come back empty.
    auto load = parts_.history.editHistory().takeLoad(generation);
    if (!load)
        return {};
    // The history is looked up through the session only when the function runs, while the state
    // and label were fixed above. The caller can thus finish its own steps before the undo entry
    // is made, but must run the function while the session exists.
    return [&s = session_, load = std::move(*load)] {
        s.parts().history.historyRestore().recordLoad(load.state, load.label);
    };
}

void EditorSessionReadingHost::dropQueuedHistorySteps()
{
    parts_.history.editHistory().dropQueuedSteps();
}

void EditorSessionReadingHost::clearUndoUnavailableReason()
{
    // An empty optional clears the reason; an empty string would instead set a reason without
    // text.
    parts_.history.undoRedoAvailability().setUnavailableReason(std::nullopt);
}

void EditorSessionReadingHost::writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    parts_.live.edits().writeParameter(type, offset, value);
}

void EditorSessionReadingHost::setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.identity.soundIdentity().setConfirmedRegisterSnapshotPreset(preset);
}

bool EditorSessionReadingHost::hasCreativeRestorePreset() const
{
    return parts_.identity.soundIdentity().creativeRestorePreset().has_value();
}

void EditorSessionReadingHost::setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.identity.soundIdentity().setCreativeRestorePreset(preset);
}

void EditorSessionReadingHost::setExactUnlocatedRestoreAvailable(bool available)
{
    parts_.identity.soundIdentity().setExactUnlocatedRestoreAvailable(available);
}

void EditorSessionReadingHost::setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.identity.soundIdentity().setNameInferredSnapshotPreset(preset);
}

void EditorSessionReadingHost::setSnapshotRecallProvenanceInvalidated(bool invalidated)
{
    parts_.identity.soundIdentity().setSnapshotRecallProvenanceInvalidated(invalidated);
}

void EditorSessionReadingHost::updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.identity.soundIdentity().updateActiveFactoryBase(preset);
}

void EditorSessionReadingHost::adoptSourceProduct(PCMProductID product)
{
    // Goes through the session and not through a part, so whatever the session does on a change of
    // product is not bypassed.
    session_.adoptSourceProduct(product);
}

std::optional<PCMLibraryPreset> EditorSessionReadingHost::snapshotBaseLocation(const PCMEffect& sound) const
{
    return parts_.snapshots.comparisonSnapshots().uniqueBaseLocation(sound);
}

std::optional<LiveParameterMetadataContext> EditorSessionReadingHost::liveMetadataContext() const
{
    return parts_.metadata.context().live();
}

std::optional<LiveParameterMetadataContext> EditorSessionReadingHost::metadataContextForReply(uint8_t deviceID) const
{
    // The product comes from the link's product proof and the device ID from the reply, so a reply
    // is matched by the ID it carries and not by the one in the settings.
    return parts_.metadata.context().forReply(parts_.link.productProof().wireProduct(), deviceID);
}

void EditorSessionReadingHost::setLiveMetadataContext(const std::optional<LiveParameterMetadataContext>& context)
{
    parts_.metadata.context().setLive(context);
}

void EditorSessionReadingHost::forgetPresetMetadata()
{
    // Soft rows and displays are reset by separate calls. Leaving one out would keep that half of
    // the previous preset's metadata in place.
    parts_.metadata.resets().forgetPresetSoftRows();
    parts_.metadata.resets().resetDisplays();
}

void EditorSessionReadingHost::setValuesAreTheDevicesOwn(bool own)
{
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(own);
}

void EditorSessionReadingHost::rebuildMetadata()
{
    parts_.metadata.catalog().rebuild();
}

bool EditorSessionReadingHost::hasDeviceSpecifications() const
{
    // Judged by the catalog's contents: an empty list of specifications means no, whether or not a
    // discovery is running.
    return !parts_.metadata.catalog().specifications().empty();
}

void EditorSessionReadingHost::showMetadataStatus(const std::string& status)
{
    session_.publishMetadataDiscoveryStatus(status);
    // Clears the progress together with the text, so a bar left at, say, 0.6 by an earlier
    // discovery does not stand beside the new status.
    session_.setMetadataProgress(0);
}

bool EditorSessionReadingHost::metadataDiscoveryRuns() const
{
    // The discovery's token doubles as its running mark, so no separate flag has to be kept in
    // step with it.
    return parts_.metadata.discovery().token().has_value();
}

bool EditorSessionReadingHost::deviceIsBeingRead() const
{
    // Each token counts by being present, whatever its value. One activity is enough: with no scan
    // and no read, a Library preset load on its own still gives true.
    return parts_.library.scans().isReading() || parts_.reading.reads().token() || parts_.library.presetLoads().token();
}

void EditorSessionReadingHost::refreshMetadata(std::function<void(bool liveMetadata)> completion)
{
    // An empty completion is passed on empty instead of being wrapped, so the discovery can still
    // see that nobody waits for the result. A real one is guarded first, because the answer can
    // come after the session has ended.
    if (completion)
        completion = whileAlive(session_, std::move(completion));
    parts_.metadata.discovery().refresh(std::move(completion));
}

void EditorSessionReadingHost::forgetPutOffMetadataRefresh()
{
    // Called for its effect: taking the put-off refresh out is what forgets it, and the returned
    // value is dropped on purpose. Running it here would start the refresh that is to be
    // forgotten.
    parts_.library.writes().takeMetadataResume();
}

void EditorSessionReadingHost::stopMetadataDiscovery()
{
    parts_.metadata.discovery().stop();
}

void EditorSessionReadingHost::recordFoundFactoryOrigin(const PCMEffect& received, bool searching)
{
    parts_.identity.factoryOrigin().recordReceived(received, searching);
}

void EditorSessionReadingHost::forgetFoundFactoryOrigin()
{
    parts_.identity.factoryOrigin().forget();
}

void EditorSessionReadingHost::refreshActiveFactoryBaseFromFoundOrigin(bool enabled)
{
    // The flag is handed to the factory origin part, which decides what to do with the active
    // base; nothing is skipped here when it is false.
    parts_.identity.factoryOrigin().refreshActiveFactoryBase(enabled);
}

void EditorSessionReadingHost::offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept,
                                             const std::string& differences)
{
    // Unpacks the kept edit into the three values the recovery part takes. Keep their order:
    // sound, baseline, base.
    parts_.history.editedSoundRecovery().offer(reason, kept.effect, kept.baseline, kept.base, differences);
}

} // namespace ostrel
