/*
 * Puts an opened sound into the editor and passes the other requests of the opening code on to the
 * session's parts. Adopting a sound has a fixed order: competing work is ended, the state for undo
 * is taken, the effect and its identity are replaced, and only then are the dirty state, snapshot
 * status and history brought up to date.
 */
#include "editor/session/EditorSessionOpeningsEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionParts.h"

namespace ostrel {

// Replaces the editor's sound together with what is known about its origin. It sends no values
// itself; it ends or supersedes work that belonged to the previous sound.
void EditorSessionOpeningsEditor::adoptOpenedSound(const OpenedSound& sound)
{
    auto& s = session_;
    parts_.creativeStartup.cancelQuestion(sound.cancelReason, true);
    s.randomParameters().cancel(sound.cancelReason, true);
    s.undoRedoAvailability().refresh();
    parts_.startupRead.retire(sound.retireReason, true, true);
    // The discovery asks about the preset the device holds. An offline sound is not that preset,
    // even of the same algorithm: the device's answers would replace its Soft Row and names.
    if (sound.offlineSound)
        parts_.metadataResets.endRunningDiscovery(
            "Ended the metadata discovery of the device's preset: an offline sound was opened");
    // Must be taken before setEffect, or undo would lead back to the new sound. It is filled only
    // when the opening has an undo label and there is an effect to return to; otherwise the
    // history is reset.
    std::optional<EditorHistoryState> before;
    if (sound.undoLabel && s.effect()) {
        before = s.historyRestore().currentState();
        s.supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
        s.editHistory().forgetLoad();
        s.editHistory().dropQueuedSteps();
    } else {
        s.resetEditHistory(true);
    }
    if (sound.nativeRecallID)
        s.nativePresetRecall().own(*sound.nativeRecallID);
    // The values come from the opened sound, not from a device answer, so their display texts must
    // not count as the device's own.
    parts_.parameterDisplayTexts.setValuesAreTheDevicesOwn(false);
    parts_.soundIdentity.setSnapshotRecallProvenanceInvalidated(false);
    s.setEffect(sound.effect);
    s.adoptSourceProduct(sound.product);
    s.setActiveComparisonSnapshotSlot(std::nullopt);
    s.setLoadedLibraryPreset(sound.loaded);
    parts_.soundIdentity.setCreativeRestorePreset(sound.base);
    parts_.soundIdentity.updateActiveFactoryBase(sound.base);
    // The device is not known to hold this sound, so its preset, the readback, the confirmed
    // register preset and the awaited load are all forgotten.
    parts_.soundIdentity.setDevicePreset(std::nullopt);
    parts_.programSelection.forgetReadback();
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
    s.libraryPresetLoads().forgetAwaitedPreset();
    parts_.soundIdentity.setLoadedEffectBaseline(sound.baseline);
    // The flag is only ever set here; a sound that is not offline leaves it as it was.
    if (sound.offlineSound) {
        s.offline().setSoundIsEditorOnly(true);
    }
    s.applyParameterCatalogStatus(sound.catalogStatus, false);
    // An offline sound gets its metadata one way or the other: by a refresh if its factory preset
    // is loaded for this algorithm, by the map's Soft Rows if not.
    if (sound.offlineSound) {
        if (s.loadedFactoryPresetForCurrentAlgorithm())
            s.refreshParameterMetadata();
        else
            parts_.deviceMapMetadata.showSoftRows();
    }
    // Comes after the effect and the baseline have both been set, so it does not see one new and
    // one old.
    s.refreshDirtyState();
    parts_.comparisonSnapshots.refreshStatus();
    // A saved state exists only if the undo label does, so the label can be dereferenced here.
    if (before)
        s.historyRestore().recordLoad(*before, *sound.undoLabel);
}

PCMEffect EditorSessionOpeningsEditor::withControlsMixLock(const PCMEffect& effect) const
{
    return CreativeActions::withControlsMix(effect, session_.creativeActions().lockedControlsMix());
}

// Without a device map the result is empty, just as it is for a place the map has no effect for.
std::optional<PCMEffect> EditorSessionOpeningsEditor::factoryEffect(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

std::optional<PCMEffect> EditorSessionOpeningsEditor::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    return session_.offlineRegisters().effect(bank, program);
}

bool EditorSessionOpeningsEditor::offlineMode() const
{
    return session_.offlineMode();
}

void EditorSessionOpeningsEditor::setOfflineMode(bool on)
{
    session_.setOfflineMode(on);
}

void EditorSessionOpeningsEditor::setOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks)
{
    session_.offlineRegisters().setBanks(std::move(banks));
}

void EditorSessionOpeningsEditor::setDeviceID(int deviceID)
{
    session_.setDeviceID(deviceID);
}

void EditorSessionOpeningsEditor::setMidiChannel(int channel)
{
    session_.setMidiChannel(channel);
}

// Lists the factory presets first and the register placeholders after them, then replaces the
// received register banks with those of the backup.
void EditorSessionOpeningsEditor::showBackupInLibrary(const std::vector<PCM91SnapshotBank>& registerBanks)
{
    session_.libraryScans().banks().setIfChanged(PCMLibraryBank::all());
    auto presets = parts_.deviceMapMetadata.factoryLibraryPresets();
    const auto& registers = PCMLibraryPreset::registerPlaceholders();
    presets.insert(presets.end(), registers.begin(), registers.end());
    session_.libraryScans().presets().setIfChanged(std::move(presets));
    session_.registerBankCache().replaceReceivedBanks(registerBanks);
}

void EditorSessionOpeningsEditor::setLibraryStatus(const std::string& text)
{
    session_.libraryScans().status() = text;
}

void EditorSessionOpeningsEditor::acceptEffectBankDump(const PCMEffectBankDump& dump)
{
    parts_.registerBankCache.acceptEffectBankDump(dump, false, std::nullopt);
}

// A running transition keeps its recall, because its handlers still have to finish it; a recall
// with no transition running is forgotten.
void EditorSessionOpeningsEditor::dropStaleNativePresetRecall()
{
    if (!parts_.knownScalarTransitions.isRunning())
        session_.nativePresetRecall().forget();
}

// The duration is turned into a point on the main queue's clock: called at 100 s with 2 s,
// feedback is ignored until 102 s.
void EditorSessionOpeningsEditor::ignoreDeviceFeedbackFor(Seconds duration)
{
    session_.sysExIngress().ignoreHardwareFeedbackUntil(session_.mainQueue().now() + duration);
}

void EditorSessionOpeningsEditor::recallNativePreset(NativePresetRecallRequest request)
{
    parts_.nativePresetRecall.recall(std::move(request));
}

} // namespace ostrel
