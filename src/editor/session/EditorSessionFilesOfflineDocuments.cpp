/*
 * Opens a saved preset or project for editing away from the PCM. Opening a preset stops pending
 * Creative and startup work, replaces the sound, clears its ties to device, Library and register
 * presets, and makes the sound its own baseline. Opening a project turns offline mode on, rebuilds
 * the register banks and applies the project's current sound if it has one.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

namespace ostrel {

void EditorSession::openOfflinePreset(const PCM91PresetDocument& document)
{
    if (!canStartOperation("opening an offline preset"))
        return;
    // Work begun for the previous sound is cancelled before the new one is set, so that it does
    // not land on the opened preset.
    cancelDeferredCreativeActions("the user opened another preset", true);
    cancelStartupRandomParameters("the user opened another preset", true);
    updateUndoRedoState();
    retireStartupRead("the user opened an offline preset", true, true);
    // The old edit steps belong to the sound that is about to be replaced.
    resetEditHistory(true);
    metadata.parameterDisplayValueCorrelationIsSafe = false;
    identity.snapshotRecallProvenanceInvalidated = false;
    setEffect(document.effect);
    // setIfChanged reports whether the value differed, so the follow-up is skipped when the
    // product stays the same.
    if (edit.sourceProduct.setIfChanged(document.sourceProduct))
        sourceProductDidChange();
    setActiveComparisonSnapshotSlot(std::nullopt);
    updateActiveFactoryBase(std::nullopt);
    identity.addressableCreativeRestorePreset.reset();
    setLoadedLibraryPreset(std::nullopt);
    // Live edits must not reach a PCM that never received this sound.
    commands.offlineSoundUsesMap = true;
    commands.offlineSoundAwaitsSend = true;
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
    loadSoftRowPresentationFromDeviceMap();
    identity.currentDevicePreset.reset();
    reading.externalProgramSelectionAwaitingReadback = false;
    reading.pendingDeviceOnlyProgramSelection.reset();
    setConfirmedRegisterSnapshotPreset(std::nullopt);
    library.pendingLibraryPreset.reset();
    // With the opened sound as baseline, Revert to Loaded Preset leads back to it and is on offer
    // only once an edit has changed the sound.
    identity.loadedEffectBaseline = document.effect;
    // Cleared after the sound is set, so opening a preset does not leave it marked as edited.
    setIsDirty(false);
    log("Opened offline preset " + document.effect.name);
    setReadStatus("Opened offline preset " + document.effect.name + " · edits stay in the editor until Send to PCM.");
    refreshSnapshotStatus();
}

void EditorSession::openOfflineProject(const PCM91OfflineProject& project, const std::string& displayName)
{
    if (!canStartOperation("opening an Offline Project"))
        return;
    if (!commands.offlineMode)
        setOfflineMode(true);
    std::map<uint8_t, PCM91SnapshotBank> byNumber;
    for (const auto& bank : project.registerBanks)
        byNumber.emplace(bank.logicalBank, bank); // the first bank of a number counts
    library.offlineRegisterBanks = makeOfflineRegisterBanks(byNumber);
    refreshOfflineSlotsAwaitingSend();
    // A project without a current sound replaces the register banks and leaves the editor's sound
    // as it is.
    if (project.currentEffect) {
        std::optional<PCMLibraryPreset> base;
        std::optional<PCMEffect> factory;
        // Bank and program are both needed to name the factory base; with one missing, the sound
        // opens without a base.
        if (project.currentBaseFactoryBank && project.currentBaseFactoryProgram) {
            base = PCMLibraryPreset::builtInFactoryPreset(*project.currentBaseFactoryBank,
                                                          *project.currentBaseFactoryProgram);
            // Without a map, or without factory content in it, the saved sound is passed as its
            // own reference below.
            const auto map = deviceMap();
            if (base && map)
                factory = map->factoryEffect(base->bank, base->program);
        }
        // Against its factory content the saved sound shows as the modification it is.
        applyOpenedPreset(*project.currentEffect, base, factory.value_or(*project.currentEffect), base, std::nullopt);
    }
    setReadStatus("Offline · opened project " + displayName + ".");
    log("Offline: opened project " + displayName);
}

} // namespace ostrel
