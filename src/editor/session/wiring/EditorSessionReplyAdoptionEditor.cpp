#include "editor/session/wiring/EditorSessionReplyAdoptionEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/core/FactoryPresetMatches.h"

#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/live/LiveEdits.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include <utility>
#include <vector>
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"

namespace ostrel {

std::optional<CreativeActionInFlight> EditorSessionReplyAdoptionEditor::creativeAction() const
{
    const auto& transaction = parts_.creative.actions().transaction();
    if (!transaction)
        return std::nullopt;
    return CreativeActionInFlight{transaction->id, transaction->phase == CreativeRandomPhase::loadingPreset,
                                  transaction->kind == CreativeRandomKind::wildFX};
}

void EditorSessionReplyAdoptionEditor::creativeLoadArrived(const PCMEffect& sound)
{
    parts_.creative.actions().takeLoadedSound(sound);
}

std::optional<PCMParameterValue> EditorSessionReplyAdoptionEditor::lockedControlsMix() const
{
    return parts_.creative.actions().lockedControlsMix();
}

PCMEffect EditorSessionReplyAdoptionEditor::withControlsMix(const PCMEffect& sound,
                                                            const std::optional<PCMParameterValue>& value) const
{
    return CreativeActions::withControlsMix(sound, value);
}

std::optional<std::string>
EditorSessionReplyAdoptionEditor::startupCreativeActionAwaiting(const std::optional<UUID>& readToken) const
{
    return parts_.creative.startup().actionAwaitingRead(readToken);
}

void EditorSessionReplyAdoptionEditor::startStartupCreativeAction(const std::optional<UUID>& readToken)
{
    parts_.creative.startup().stateRead(readToken);
}

std::optional<RandomParametersAwaitingState> EditorSessionReplyAdoptionEditor::randomParametersAwaitingState() const
{
    const auto& waiting = parts_.creative.actions().startupRandomParameters();
    if (!waiting)
        return std::nullopt;
    return RandomParametersAwaitingState{waiting->id, waiting->expectedReadToken};
}

void EditorSessionReplyAdoptionEditor::randomParametersStateArrived(const UUID& id)
{
    parts_.creative.randomParameters().stateArrived(id);
}

void EditorSessionReplyAdoptionEditor::recoverCreativeAfterMetadataFailure(const UUID& id, const std::string& reason)
{
    parts_.creative.actions().recoverAfterMetadataFailure(id, reason);
}

void EditorSessionReplyAdoptionEditor::libraryLoadRead(std::optional<uint64_t> generation,
                                                       const std::optional<PCMLibraryPreset>& preset)
{
    parts_.creative.startup().libraryLoadFinished(generation, preset);
}

void EditorSessionReplyAdoptionEditor::setSoundIsEditorOnly(bool editorOnly)
{
    parts_.offline.setSoundIsEditorOnly(editorOnly);
}

std::optional<PCMLibraryPreset> EditorSessionReplyAdoptionEditor::libraryPreset(uint8_t bank, uint8_t program) const
{
    const auto& presets = parts_.library.scans().presets().get();
    if (const auto index = presetNameInList(presets, bank, program))
        return presets[*index];
    return std::nullopt;
}

std::function<void()> EditorSessionReplyAdoptionEditor::awaitedLoadCompletion() const
{
    return parts_.library.presetLoads().awaitedCompletion();
}

void EditorSessionReplyAdoptionEditor::closeLibraryLoad()
{
    session_.closeLibraryPresetLoadLane();
}

std::function<void(const PCMEffect&)> EditorSessionReplyAdoptionEditor::takeRegisterCopy()
{
    auto copy = parts_.library.store().takeCopy();
    if (!copy)
        return {};
    return [&copies = parts_.library.copies(), copy = std::move(*copy)](const PCMEffect& effect) {
        copies.writePendingRegisterCopy(effect, copy);
    };
}

std::optional<PCMLibraryPreset> EditorSessionReplyAdoptionEditor::exactFactoryPreset(const PCMEffect& sound) const
{
    return ostrel::exactFactoryPreset(sound, session_.deviceMap());
}

bool EditorSessionReplyAdoptionEditor::factoryBaseIsInDeviceMap() const
{
    return parts_.metadata.deviceMap().loadedFactoryPreset().has_value();
}

bool EditorSessionReplyAdoptionEditor::deviceMapKnowsAlgorithm(uint8_t algorithmID) const
{
    const auto map = session_.deviceMap();
    return map && map->algorithm(algorithmID);
}

void EditorSessionReplyAdoptionEditor::loadSoftRowsFromDeviceMap()
{
    parts_.metadata.deviceMap().showSoftRows();
}

std::function<void()> EditorSessionReplyAdoptionEditor::takeLoadHistory(uint64_t generation)
{
    auto load = parts_.history.editHistory().takeLoad(generation);
    if (!load)
        return {};
    return [&s = session_, load = std::move(*load)] { s.parts().history.historyRestore().recordLoad(load.state, load.label); };
}

void EditorSessionReplyAdoptionEditor::resetHistory()
{
    session_.resetEditHistory(false);
}

void EditorSessionReplyAdoptionEditor::dropQueuedHistorySteps()
{
    parts_.history.editHistory().dropQueuedSteps();
}

void EditorSessionReplyAdoptionEditor::clearUndoUnavailableReason()
{
    parts_.history.undoRedoAvailability().setUnavailableReason(std::nullopt);
}

void EditorSessionReplyAdoptionEditor::setEffect(const PCMEffect& sound)
{
    session_.setEffect(sound);
}

void EditorSessionReplyAdoptionEditor::setReading(bool reading)
{
    session_.setIsReadingCurrentBuffer(reading);
}

void EditorSessionReplyAdoptionEditor::setIsDirty(bool dirty)
{
    session_.setIsDirty(dirty);
}

void EditorSessionReplyAdoptionEditor::writeLiveParameter(PCMParameterType type, int offset,
                                                          const PCMParameterValue& value)
{
    parts_.live.edits().writeParameter(type, offset, value);
}

void EditorSessionReplyAdoptionEditor::setLoadedLibraryPreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.soundIdentity.setLoadedLibraryPreset(preset);
}

void EditorSessionReplyAdoptionEditor::setConfirmedRegisterSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(preset);
}

bool EditorSessionReplyAdoptionEditor::hasCreativeRestorePreset() const
{
    return parts_.soundIdentity.creativeRestorePreset().has_value();
}

void EditorSessionReplyAdoptionEditor::setCreativeRestorePreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.soundIdentity.setCreativeRestorePreset(preset);
}

void EditorSessionReplyAdoptionEditor::setExactUnlocatedRestoreAvailable(bool available)
{
    parts_.soundIdentity.setExactUnlocatedRestoreAvailable(available);
}

void EditorSessionReplyAdoptionEditor::setNameInferredSnapshotPreset(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.soundIdentity.setNameInferredSnapshotPreset(preset);
}

void EditorSessionReplyAdoptionEditor::setSnapshotRecallProvenanceInvalidated(bool invalidated)
{
    parts_.soundIdentity.setSnapshotRecallProvenanceInvalidated(invalidated);
}

std::optional<PCMLibraryPreset> EditorSessionReplyAdoptionEditor::activeFactoryBase() const
{
    return parts_.soundIdentity.activeFactoryBasePreset();
}

void EditorSessionReplyAdoptionEditor::updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset)
{
    parts_.soundIdentity.updateActiveFactoryBase(preset);
}

void EditorSessionReplyAdoptionEditor::adoptSourceProduct(PCMProductID product)
{
    session_.adoptSourceProduct(product);
}

void EditorSessionReplyAdoptionEditor::leaveComparisonSnapshot()
{
    parts_.snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
}

std::optional<PCMLibraryPreset> EditorSessionReplyAdoptionEditor::snapshotBaseLocation(const PCMEffect& sound) const
{
    return parts_.snapshots.comparisonSnapshots().uniqueBaseLocation(sound);
}

void EditorSessionReplyAdoptionEditor::refreshSnapshotStatus()
{
    parts_.snapshots.comparisonSnapshots().refreshStatus();
}

std::optional<LiveParameterMetadataContext> EditorSessionReplyAdoptionEditor::liveMetadataContext() const
{
    return parts_.metadata.context().live();
}

std::optional<LiveParameterMetadataContext>
EditorSessionReplyAdoptionEditor::metadataContextForReply(uint8_t deviceID) const
{
    return parts_.metadata.context().forReply(parts_.productProof.wireProduct(), deviceID);
}

void EditorSessionReplyAdoptionEditor::setLiveMetadataContext(
    const std::optional<LiveParameterMetadataContext>& context)
{
    parts_.metadata.context().setLive(context);
}

void EditorSessionReplyAdoptionEditor::forgetPresetMetadata()
{
    parts_.metadata.resets().forgetPresetSoftRows();
    parts_.metadata.resets().resetDisplays();
}

void EditorSessionReplyAdoptionEditor::forgetLiveMetadata()
{
    parts_.metadata.resets().forgetLive();
}

void EditorSessionReplyAdoptionEditor::clearSoftRowDescriptors()
{
    session_.publishSoftRowDescriptors({});
}

void EditorSessionReplyAdoptionEditor::setValuesAreTheDevicesOwn(bool own)
{
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(own);
}

void EditorSessionReplyAdoptionEditor::rebuildMetadata()
{
    parts_.metadata.catalog().rebuild();
}

bool EditorSessionReplyAdoptionEditor::hasDeviceSpecifications() const
{
    return !parts_.metadata.catalog().specifications().empty();
}

void EditorSessionReplyAdoptionEditor::showMetadataStatus(const std::string& status)
{
    session_.publishMetadataDiscoveryStatus(status);
    session_.setMetadataProgress(0);
}

bool EditorSessionReplyAdoptionEditor::metadataDiscoveryRuns() const
{
    return parts_.metadata.discovery().token().has_value();
}

bool EditorSessionReplyAdoptionEditor::deviceIsBeingRead() const
{
    return parts_.library.scans().isReading() || parts_.currentEditBufferReads.token() ||
           parts_.library.presetLoads().token();
}

void EditorSessionReplyAdoptionEditor::refreshMetadata(std::function<void(bool liveMetadata)> completion)
{
    if (completion)
        completion = whileAlive(session_, std::move(completion));
    parts_.metadata.discovery().refresh(std::move(completion));
}

void EditorSessionReplyAdoptionEditor::forgetPutOffMetadataRefresh()
{
    parts_.library.writes().takeMetadataResume();
}

void EditorSessionReplyAdoptionEditor::stopMetadataDiscovery()
{
    parts_.metadata.discovery().stop();
}

void EditorSessionReplyAdoptionEditor::setBaseline(const PCMEffect& baseline)
{
    parts_.soundIdentity.setLoadedEffectBaseline(baseline);
}

void EditorSessionReplyAdoptionEditor::recordFoundFactoryOrigin(const PCMEffect& received, bool searching)
{
    parts_.factoryOrigin.recordReceived(received, searching);
}

void EditorSessionReplyAdoptionEditor::forgetFoundFactoryOrigin()
{
    parts_.factoryOrigin.forget();
}

void EditorSessionReplyAdoptionEditor::refreshActiveFactoryBaseFromFoundOrigin(bool enabled)
{
    parts_.factoryOrigin.refreshActiveFactoryBase(enabled);
}

void EditorSessionReplyAdoptionEditor::offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept,
                                                     const std::string& differences)
{
    parts_.history.editedSoundRecovery().offer(reason, kept.effect, kept.baseline, kept.base, differences);
}

} // namespace ostrel
