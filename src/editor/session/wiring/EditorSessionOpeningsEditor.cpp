/*
 * Puts an opened sound into the editor and answers the questions the openings ask about factory
 * sounds, registers and the mix lock. The main path is adoptOpenedSound: it stops competing work,
 * deals with the undo history, replaces the effect together with its identity, then refreshes
 * metadata and comparison status. Its order matters, because the state for undo has to be read
 * before the effect changes and recorded after everything has settled. The remaining methods pass
 * single requests to the library, offline, snapshot and transition parts.
 */
#include "editor/session/wiring/EditorSessionOpeningsEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/transitions/KnownScalarTransitions.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"

namespace ostrel {

void EditorSessionOpeningsEditor::adoptOpenedSound(const OpenedSound& sound)
{
    auto& s = session_;
    parts_.creative.startup().cancelQuestion(sound.cancelReason, true);
    s.parts().creative.randomParameters().cancel(sound.cancelReason, true);
    s.parts().history.undoRedoAvailability().refresh();
    parts_.startupRead.retire(sound.retireReason, true, true);
    // The discovery asks about the preset the device holds. An offline sound is not that preset,
    // even of the same algorithm: the device's answers would replace its Soft Row and names.
    if (sound.offlineSound)
        parts_.metadata.resets().endRunningDiscovery(
            "Ended the metadata discovery of the device's preset: an offline sound was opened");
    // Stays empty unless the opening can be undone, and its being filled is what triggers
    // recordLoad at the end. It is filled only when undoLabel holds a value, so the label can be
    // dereferenced there.
    std::optional<EditorHistoryState> before;
    if (sound.undoLabel && s.effect()) {
        // Read while the old effect is still in place; after setEffect it would describe the
        // opened sound, and undo would have nothing to go back to.
        before = s.parts().history.historyRestore().currentState();
        s.supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
        s.parts().history.editHistory().forgetLoad();
        s.parts().history.editHistory().dropQueuedSteps();
    } else {
        // Reached without an undo label, and also with a label when no effect was open, since
        // there is then no earlier state to return to.
        s.resetEditHistory(true);
    }
    if (sound.nativeRecallID)
        s.parts().snapshots.nativePresetRecall().own(*sound.nativeRecallID);
    // Cleared before setEffect, so anything that call sets off already finds the new values marked
    // as not the device's own.
    parts_.metadata.displayTexts().setValuesAreTheDevicesOwn(false);
    parts_.soundIdentity.setSnapshotRecallProvenanceInvalidated(false);
    s.setEffect(sound.effect);
    s.adoptSourceProduct(sound.product);
    s.parts().snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
    s.parts().soundIdentity.setLoadedLibraryPreset(sound.loaded);
    parts_.soundIdentity.setCreativeRestorePreset(sound.base);
    parts_.soundIdentity.updateActiveFactoryBase(sound.base);
    // The opened sound is tied to neither a device preset nor a confirmed register. These
    // identities, the program readback and the awaited preset are dropped together so that none
    // still describes the previous sound.
    parts_.soundIdentity.setDevicePreset(std::nullopt);
    parts_.programSelection.forgetReadback();
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
    s.parts().library.presetLoads().forgetAwaitedPreset();
    parts_.soundIdentity.setLoadedEffectBaseline(sound.baseline);
    if (sound.offlineSound) {
        s.parts().offline.setSoundIsEditorOnly(true);
    }
    s.applyParameterCatalogStatus(sound.catalogStatus, false);
    // Runs after the effect and its identity are set, so the metadata is chosen for the opened
    // sound. With a loaded factory preset the discovery is refreshed; for other offline sounds the
    // device map supplies the Soft Rows directly.
    if (sound.offlineSound) {
        if (s.parts().metadata.deviceMap().loadedFactoryPreset())
            s.parts().metadata.discovery().refresh({});
        else
            parts_.metadata.deviceMap().showSoftRows();
    }
    s.parts().context.editedSoundChanged();
    parts_.snapshots.comparisonSnapshots().refreshStatus();
    // Recorded last, once the opened sound is fully in place. For example, opening B over A with a
    // label stores A's state under that label.
    if (before)
        s.parts().history.historyRestore().recordLoad(*before, *sound.undoLabel);
}

PCMEffect EditorSessionOpeningsEditor::withControlsMixLock(const PCMEffect& effect) const
{
    return CreativeActions::withControlsMix(effect, parts_.creative.actions().lockedControlsMix());
}

std::optional<PCMEffect> EditorSessionOpeningsEditor::factoryEffect(uint8_t bank, uint8_t program) const
{
    // Without a device map the answer is empty, the same as for a sound the map does not know.
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

std::optional<PCMEffect> EditorSessionOpeningsEditor::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    return parts_.library.offlineRegisters().effect(bank, program);
}

void EditorSessionOpeningsEditor::setOfflineMode(bool on)
{
    parts_.offline.switchTo(on);
}

void EditorSessionOpeningsEditor::setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks)
{
    parts_.library.offlineRegisters().setBanks(std::move(banks));
}

void EditorSessionOpeningsEditor::showBackupInLibrary(const std::vector<PCM91SnapshotBank>& registerBanks)
{
    parts_.library.scans().banks().setIfChanged(PCMLibraryBank::all());
    // This is a local copy, so appending the placeholders leaves the device map's list alone.
    // Factory presets come first: 3 of them and 2 placeholders give 5 entries, with the
    // placeholders at positions 3 and 4. The registers' contents go separately to the bank cache.
    auto presets = parts_.metadata.deviceMap().factoryLibraryPresets();
    const auto& registers = PCMLibraryPreset::registerPlaceholders();
    presets.insert(presets.end(), registers.begin(), registers.end());
    parts_.library.scans().presets().setIfChanged(std::move(presets));
    parts_.library.bankCache().replaceReceivedBanks(registerBanks);
}

void EditorSessionOpeningsEditor::setLibraryStatus(const std::string& text)
{
    parts_.library.scans().status() = text;
}

void EditorSessionOpeningsEditor::acceptEffectBankDump(const PCMEffectBankDump& dump)
{
    parts_.library.bankCache().acceptEffectBankDump(dump, false, std::nullopt);
}

void EditorSessionOpeningsEditor::dropStaleNativePresetRecall()
{
    // While a known scalar transition runs, the recall is kept.
    if (!parts_.transitions.knownScalarTransitions().isRunning())
        parts_.snapshots.nativePresetRecall().forget();
}

void EditorSessionOpeningsEditor::recallNativePreset(NativePresetRecallRequest request)
{
    parts_.snapshots.nativePresetRecall().recall(std::move(request));
}

} // namespace ostrel
