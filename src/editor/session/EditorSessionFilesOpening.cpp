#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"

#include <random>

namespace ostrel {

void EditorSession::openOfflineBankPreset(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    const bool isRegister = preset.bank == 9 || preset.bank == 10;
    const std::string label = PCMLibraryPreset::locationLabel(preset.bank, preset.program);
    std::optional<PCMEffect> opened;
    if (isRegister) {
        opened = offlineRegisterEffect(preset.bank, preset.program);
    } else if (const auto map = deviceMap()) {
        opened = map->factoryEffect(preset.bank, preset.program);
    }
    if (!opened) {
        setReadStatus("Offline · " + label +
                      (isRegister ? " is empty in the offline bank." : " is not in the device map."));
        return;
    }
    applyOpenedPreset(*opened, isRegister ? std::nullopt : std::optional(preset), *opened, preset,
                      "Load " + label + " " + preset.name);
    setReadStatus("Offline · opened " + label + " " + preset.name + ".");
    log("Offline: opened " + label + " from the " + (isRegister ? "offline bank" : "device map"));
    if (completion)
        completion();
}

void EditorSession::applyOpenedPreset(const PCMEffect& opened, const std::optional<PCMLibraryPreset>& base,
                                      const PCMEffect& baseline, const std::optional<PCMLibraryPreset>& loaded,
                                      const std::optional<std::string>& historyLabel)
{
    cancelDeferredCreativeActions("the user opened another preset", true);
    cancelStartupRandomParameters("the user opened another preset", true);
    updateUndoRedoState();
    std::optional<EditorHistoryState> before;
    if (historyLabel && effect()) {
        before = currentHistoryState();
        supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
        history_.forgetLoad();
        history_.dropQueuedSteps();
    } else {
        resetEditHistory(true);
    }
    metadata.parameterDisplayValueCorrelationIsSafe = false;
    identity.snapshotRecallProvenanceInvalidated = false;
    setEffect(applyingControlsMixLock(opened, lockedControlsMixValue()));
    if (edit.sourceProduct.setIfChanged(PCMProductID::pcm91))
        sourceProductDidChange();
    setActiveComparisonSnapshotSlot(std::nullopt);
    setLoadedLibraryPreset(loaded);
    identity.addressableCreativeRestorePreset = base;
    updateActiveFactoryBase(base);
    identity.currentDevicePreset.reset();
    reading.pendingDeviceOnlyProgramSelection.reset();
    setConfirmedRegisterSnapshotPreset(std::nullopt);
    library.pendingLibraryPreset.reset();
    reading.externalProgramSelectionAwaitingReadback = false;
    // Without the lock, so a locked Controls Mix that differs from the preset's shows as an edit.
    identity.loadedEffectBaseline = baseline;
    commands.offlineSoundUsesMap = true;
    commands.offlineSoundAwaitsSend = true;
    publishMetadataDiscoveryStatus("Offline");
    if (loadedFactoryPresetForCurrentAlgorithm())
        refreshParameterMetadata();
    else
        loadSoftRowPresentationFromDeviceMap();
    refreshDirtyState();
    refreshSnapshotStatus();
    if (before)
        pushHistoryEntry(*before, currentHistoryState(), HistoryScope::fullContext, *historyLabel,
                         "preset-load:" + makeToken().uuidString());
}

void EditorSession::openPCMBackup(const PCM91Snapshot& backup)
{
    const std::string reason = "the user opened a PCM backup";
    if (!canStartOperation("opening a PCM backup"))
        return;
    cancelDeferredCreativeActions(reason, true);
    cancelStartupRandomParameters(reason, true);
    updateUndoRedoState();
    retireStartupRead(reason, true, true);
    resetEditHistory(true);
    metadata.parameterDisplayValueCorrelationIsSafe = false;
    if (edit.sourceProduct.setIfChanged(backup.sourceProduct))
        sourceProductDidChange();
    if (backup.deviceID >= 0 && backup.deviceID <= 127)
        setDeviceID(int(backup.deviceID));
    else
        log("PCM Backup carries Device ID " + std::to_string(backup.deviceID) + "; kept Device ID " +
            std::to_string(deviceID()));
    // A damaged backup must not leave the session with a channel no MIDI message can carry.
    if (backup.midiChannel >= 1 && backup.midiChannel <= 16)
        setMidiChannel(int(backup.midiChannel));
    identity.snapshotRecallProvenanceInvalidated = false;
    setEffect(backup.currentEffect);
    publishMetadataDiscoveryStatus("Using offline parameter catalog");
    setActiveComparisonSnapshotSlot(std::nullopt);
    updateActiveFactoryBase(std::nullopt);
    identity.addressableCreativeRestorePreset.reset();
    setLoadedLibraryPreset(std::nullopt);
    identity.currentDevicePreset.reset();
    reading.pendingDeviceOnlyProgramSelection.reset();
    setConfirmedRegisterSnapshotPreset(std::nullopt);
    library.pendingLibraryPreset.reset();
    reading.externalProgramSelectionAwaitingReadback = false;
    identity.loadedEffectBaseline = backup.currentEffect;
    setIsDirty(false);

    library.libraryBanks.setIfChanged(PCMLibraryBank::all());
    auto presets = factoryLibraryPresets();
    const auto& registers = PCMLibraryPreset::registerPlaceholders();
    presets.insert(presets.end(), registers.begin(), registers.end());
    library.libraryPresets.setIfChanged(std::move(presets));
    library.bankDumpEffects.clear();
    library.registerBankDumpDates.setIfChanged({});

    // A bank number that occurs twice counts once: the first, as a project does. Only R0 and R1
    // are registers; any other number would write over the factory banks' names.
    std::vector<const PCM91SnapshotBank*> kept;
    library.receivedRegisterBanks.clear();
    for (const auto& bank : backup.registerBanks) {
        if (bank.logicalBank != 9 && bank.logicalBank != 10) {
            log("PCM Backup: skipped a register bank numbered " + std::to_string(bank.logicalBank));
            continue;
        }
        if (library.receivedRegisterBanks.emplace(bank.logicalBank, bank).second)
            kept.push_back(&bank);
    }
    refreshOfflineSlotsAwaitingSend();
    for (const auto* bank : kept)
        installRegisterBankInLibrary(bank->logicalBank, bank->effects);
    refreshSnapshotStatus();
    const std::string count = std::to_string(kept.size());
    library.libraryStatus = "Opened PCM Backup · " + count + " register bank(s)";
    log("Opened PCM Backup with " + count + " register bank(s)");
}

std::optional<PCMLibraryPreset> EditorSession::randomFactoryPresetExcludingLoaded()
{
    const auto& loaded = loadedLibraryPreset();
    const auto candidates = factoryPresetCandidates(true, loaded ? std::optional(loaded->id()) : std::nullopt);
    if (candidates.empty())
        return std::nullopt;
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    return candidates[pick(*random_)];
}

} // namespace ostrel
