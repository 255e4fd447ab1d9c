#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

// A Library slot from a received bank dump opens without MIDI: the device does not play it until
// it is sent. The load itself runs in library/LibraryPresetLoads.

namespace ostrel {

void EditorSession::openDumpedLibraryPreset(const PCMLibraryPreset& preset, const PCMEffect& dumped)
{
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    resetEditHistory(false);
    displayTexts_.setValuesAreTheDevicesOwn(false);
    identity_.setSnapshotRecallProvenanceInvalidated(false);
    setEffect(dumped);
    setActiveComparisonSnapshotSlot(std::nullopt);
    setLoadedLibraryPreset(preset);
    identity_.setCreativeRestorePreset(preset);
    updateActiveFactoryBase(preset);
    identity_.setDevicePreset(std::nullopt);
    reading.externalProgramSelectionAwaitingReadback = false;
    reading.pendingDeviceOnlyProgramSelection.reset();
    setConfirmedRegisterSnapshotPreset(std::nullopt);
    library.pendingLibraryPreset.reset();
    identity_.setLoadedEffectBaseline(dumped);
    // The device does not play this sound until it is sent.
    offline_.setSoundIsEditorOnly(true);
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
    setIsDirty(false);
    setReadStatus("Loaded " + label + " " + preset.name +
                  " from the received bank dump · edits stay in the editor until Send to PCM.");
    log("Opened " + label + " from cached bank dump");
    const auto map = deviceMap();
    if (!loadedFactoryPresetForCurrentAlgorithm() && map && map->algorithm(dumped.algorithmID)) {
        loadSoftRowPresentationFromDeviceMap();
    } else {
        mainQueue().asyncAfter(0.35, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->refreshParameterMetadata();
        });
    }
}

} // namespace ostrel
