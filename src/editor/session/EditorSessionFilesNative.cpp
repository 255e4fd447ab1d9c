#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include "editor/documents/PresetLibraryFolders.h"

namespace ostrel {

void EditorSession::scanNativePresetFolder()
{
    std::vector<NativePresetLibraryItem> files;
    try {
        files = NativePresetLibraryItem::scan(folders_->nativePresets());
    } catch (const std::exception& error) {
        library.nativePresetFiles.setIfChanged({});
        if (library.nativePresetsDownloading != 0) {
            log("Native Presets: every file from iCloud has arrived");
            library.nativePresetsDownloading = 0;
        }
        log(std::string("Could not scan Native Presets folder: ") + error.what());
        return;
    }
    library.nativePresetFiles.setIfChanged(std::move(files));
    // Files live on the local disk here: none is ever waiting for a download.
    library.nativePresetsDownloading.setIfChanged(0);
}

void EditorSession::openNativePreset(const PCM91NativePreset& preset, std::function<void()> opened)
{
    auto& s = snapshots;
    if (!s.pendingKnownScalarTransition)
        s.pendingNativePresetRecallID.reset();
    if (!canStartOperation("opening a Native Preset"))
        return;
    cancelDeferredCreativeActions("the user opened another preset", true);
    cancelStartupRandomParameters("the user opened another preset", true);
    updateUndoRedoState();
    retireStartupRead("the user opened a Native Preset", true, true);
    const std::optional<PCMEffect> previous = effect();
    resetEditHistory(true);
    const UUID recallID = makeToken();
    s.pendingNativePresetRecallID = recallID;
    metadata.parameterDisplayValueCorrelationIsSafe = false;

    const PCMEffect opening = applyingControlsMixLock(preset.effect, lockedControlsMixValue());
    const PCMLibraryPreset base = nativePresetBase(preset);
    setEffect(opening);
    identity.snapshotRecallProvenanceInvalidated = false;
    setActiveComparisonSnapshotSlot(std::nullopt);
    updateActiveFactoryBase(base);
    identity.addressableCreativeRestorePreset = base;
    if (edit.sourceProduct.setIfChanged(preset.sourceProduct))
        sourceProductDidChange();
    setLoadedLibraryPreset(base);
    identity.currentDevicePreset.reset();
    reading.externalProgramSelectionAwaitingReadback = false;
    reading.pendingDeviceOnlyProgramSelection.reset();
    setConfirmedRegisterSnapshotPreset(std::nullopt);
    library.pendingLibraryPreset.reset();
    identity.loadedEffectBaseline = opening;
    reading.ignoreHardwareFeedbackUntil = mainQueue().now() + 3.0;
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
    setIsDirty(false);
    refreshSnapshotStatus();
    log("Opened Native Preset " + preset.name + " in the editor");
    if (opened)
        opened();

    const std::string& name = preset.name;
    if (commands.offlineMode) {
        s.pendingNativePresetRecallID.reset();
        takeOfflineSoundMetadataFromMap();
        setReadStatus("Offline · opened Native Preset " + name + " in the editor.");
        return;
    }
    if (!transport->selectedDestinationID()) {
        s.pendingNativePresetRecallID.reset();
        setReadStatus("Opened Native Preset " + name + " offline because " + routeUnavailableReason(false, true) + ".");
        return;
    }
    const auto wireBank = wireBankForProgramChange(base.bank, base.program, "Native Preset " + name + " synchronization");
    if (!wireBank) {
        s.pendingNativePresetRecallID.reset();
        setReadStatus("Opened Native Preset " + name + " locally, but did not send its " +
                      PCMLibraryPreset::locationLabel(base.bank, base.program) +
                      " base until Read PCM proves this route is a VOR 91.");
        return;
    }
    auto products = refuseAlgorithmOnPCM90Route(opening, "Native Preset " + name);
    if (products.empty()) {
        s.pendingNativePresetRecallID.reset();
        setReadStatus("Opened Native Preset " + name +
                      " locally, but its VOR 91-only scalar state is incompatible with this MIDI route.");
        return;
    }
    setReadStatus("Recalling " + PCMLibraryPreset::locationLabel(base.bank, base.program) + " " +
                  preset.baseFactoryName + " for Native Preset " + name + " without Read PCM…");
    NativePresetRecallRequest request{recallID, preset, base, opening, previous, std::move(products)};
    sendProgramSelection(*wireBank, base.program, midiChannel(),
                         [weak = weak_from_this(), request = std::move(request)](const MIDISendResult& result) {
                             if (auto self = weak.lock())
                                 self->nativePresetBaseDidSelect(request, result);
                         });
}

void EditorSession::takeOfflineSoundMetadataFromMap()
{
    if (!effect())
        return;
    commands.offlineSoundUsesMap = true;
    commands.offlineSoundAwaitsSend = true;
    rebuildEditorMetadata();
    if (!loadedFactoryPresetForCurrentAlgorithm())
        loadSoftRowPresentationFromDeviceMap();
}

} // namespace ostrel
