/*
 * Turns the live editing session into a PersistedEditorSession record and puts such a record back.
 * Saving takes the sound either from the live session or from the state captured before a pending
 * Creative action, and adds settings, snapshots and offline banks. Restoring sets sound and
 * settings first, then clears what was known about the device, then rebuilds metadata if there is
 * a sound. Both directions also work out a location that a Creative action can return to, trying
 * several sources in turn.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/files/RestoredRecord.h"

#include <algorithm>

namespace ostrel {

namespace {

// Trims white space and control characters at both ends, as a custom control name is shown.
std::string trimmedName(const std::string& name)
{
    // Works on unsigned char so that bytes from 0x80 up, as in UTF-8 text, are kept; as negative
    // chars they would compare below 0x20.
    auto isBlank = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && isBlank(static_cast<unsigned char>(name[begin])))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(name[end - 1])))
        --end;
    // For a space, a tab, "AB" and a space, begin stops at 2 and end at 4, giving "AB". An
    // all-blank name leaves begin equal to end and gives an empty string.
    return name.substr(begin, end - begin);
}

} // namespace

PersistedEditorSession EditorSession::persistedSession(TimePoint savedAt) const
{
    PersistedEditorSession record;
    record.schemaVersion = PersistedEditorSession::currentSchemaVersion;
    record.savedAt = savedAt;

    // While a Creative action is pending, the sound worth keeping is the one from before it.
    const auto& transaction = creative_.transaction();
    // Both the transaction and its captured state are needed; a transaction without one falls back
    // to the live session.
    const bool fromCapturedState = transaction && transaction->before;
    std::optional<PCMLibraryPreset> loaded;
    std::optional<PCMLibraryPreset> returnLocation;
    if (fromCapturedState) {
        const EditorHistoryState& before = *transaction->before;
        record.effect = before.effect;
        record.effectBaseline = before.loadedEffectBaseline;
        loaded = before.loadedLibraryPreset;
        record.activeFactoryBaseBank = before.activeFactoryBaseBank;
        record.activeFactoryBaseProgram = before.activeFactoryBaseProgram;
        record.sourceProduct = before.sourceProduct;
        // The dirty flag is worked out here from the captured effect and baseline. With both
        // present the sounds are compared; otherwise the record is dirty when exactly one of them
        // exists, and unmodified when neither does.
        if (before.effect && before.loadedEffectBaseline)
            record.isDirty = !isSameSound(*before.effect, *before.loadedEffectBaseline);
        else
            record.isDirty = before.effect.has_value() != before.loadedEffectBaseline.has_value();
        returnLocation = persistedCreativeReturnBase(before);
    } else {
        record.effect = effect();
        record.effectBaseline = identity.loadedEffectBaseline;
        loaded = loadedLibraryPreset();
        record.sourceProduct = sourceProduct();
        record.activeFactoryBaseBank = activeFactoryBaseBank();
        record.activeFactoryBaseProgram = activeFactoryBaseProgram();
        record.isDirty = isDirty();
        returnLocation = currentCreativeReturnLocation();
    }
    if (loaded)
        record.loadedPreset = PersistedLibraryPreset::from(*loaded);

    record.deviceID = deviceID();
    record.midiChannel = midiChannel();
    record.adjustFeedbackCC = adjustFeedbackCC();
    record.onlineEditing = onlineEditing();
    record.followHardwareChanges = followHardwareChanges();
    record.controlsMixRandomizationLocked = creative_.isControlsMixLocked();
    record.comparisonSnapshotSetName = comparisonSnapshots_.currentSetName();
    // Empty slots are left out, so the saved list can be shorter than the slot array and its index
    // is not a slot number.
    for (const auto& slot : comparisonSnapshots_.snapshots())
        if (slot)
            record.comparisonSnapshots.push_back(*slot);
    record.savedModifiedEffect = savedModifiedEffect();

    if (returnLocation) {
        record.creativeReturnBase = PersistedCreativeReturnBase{
            isRegisterBank(returnLocation->bank) ? PersistedCreativeReturnBase::Kind::register_
                                                 : PersistedCreativeReturnBase::Kind::factoryOrNative,
            PersistedLibraryPreset::from(*returnLocation)};
    }
    // The found factory origin and the offline-sound flag describe the live sound, so they are
    // left out when the record holds the sound from before a pending action.
    if (!fromCapturedState) {
        if (auto origin = currentFoundFactoryOrigin()) {
            record.foundFactoryOriginBank = origin->preset.bank;
            record.foundFactoryOriginProgram = origin->preset.program;
        }
        if (commands.offlineSoundAwaitsSend)
            record.offlineSound = true;
    }
    // Stored only when true; restoring reads a missing value as false.
    if (commands.offlineMode)
        record.offlineMode = true;
    if (!library.offlineRegisterBanks.get().empty())
        record.offlineRegisterBanks = orderedOfflineRegisterBanks({9, 10});
    return record;
}

// Tries three sources in falling order of directness: the preset already noted for restoring, the
// location derived from the state, and last a location found through the occupied comparison
// snapshots. The result can still be empty.
std::optional<PCMLibraryPreset> EditorSession::persistedCreativeReturnBase(const EditorHistoryState& state) const
{
    if (const auto& preset = state.addressableCreativeRestorePreset; preset && preset->program < 50) {
        if (isRegisterBank(preset->bank))
            return preset;
        // Banks below 9 are looked up in the built-in table, so the record gets the table's entry
        // rather than the noted copy. Bank 3 program 49 is looked up; program 50 fails the range
        // test above and moves on to the next source.
        if (preset->bank < 9)
            if (auto factory = PCMLibraryPreset::builtInFactoryPreset(preset->bank, preset->program))
                return factory;
    }
    if (auto restorable = restorablePresetLocation(state))
        if (auto valid = validatedPresetLocation(*restorable, isRegisterBank(restorable->bank)))
            return valid;
    std::vector<PCM91ComparisonSnapshot> occupied;
    for (const auto& slot : comparisonSnapshots_.snapshots())
        if (slot)
            occupied.push_back(*slot);
    return uniqueSnapshotBaseLocation(state.effect, occupied);
}

std::optional<PCMLibraryPreset> EditorSession::currentCreativeReturnLocation() const
{
    return persistedCreativeReturnBase(currentHistoryState());
}

void EditorSession::startPersistenceObservation()
{
    lastSession_.startObserving();
    // The subscription holds a weak pointer so that it does not keep the session alive.
    // weak_from_this is empty unless a shared_ptr already owns the session, and then notifications
    // would be ignored. The check is handed to asyncOnMain rather than made inside the
    // notification.
    persistence.persistenceObservation = objectWillChange().connect([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->asyncOnMain([](EditorSession& session) { session.lastSession_.editorMayHaveChanged(); });
    });
}

std::optional<PCMLibraryPreset>
EditorSession::restoredCreativeReturnLocation(const PersistedEditorSession& record) const
{
    // A stored base that fails validation goes straight to the snapshot search below. The schema 1
    // branch is for records that have no base at all, where the loaded preset and then the active
    // factory base stand in for it.
    if (const auto& base = record.creativeReturnBase) {
        const bool registers = base->kind == PersistedCreativeReturnBase::Kind::register_;
        if (auto valid = validatedPresetLocation(base->preset.libraryPreset(), registers))
            return valid;
    } else if (record.schemaVersion == 1) {
        if (const auto& loaded = record.loadedPreset)
            if (auto valid = validatedPresetLocation(loaded->libraryPreset(), isRegisterBank(loaded->bank)))
                return valid;
        const auto bank = record.activeFactoryBaseBank;
        const auto program = record.activeFactoryBaseProgram;
        // Both numbers must be present and in range before the table lookup: bank 8 program 49
        // passes, bank 9 or program 50 does not.
        if (bank && program && *bank < 9 && *program < 50)
            if (auto factory = PCMLibraryPreset::builtInFactoryPreset(*bank, *program))
                return factory;
    }
    return uniqueSnapshotBaseLocation(record.effect, record.comparisonSnapshots);
}

// Applies the record in a fixed order: sound and baseline, settings, device identity, offline
// state, snapshots, then dirty flag and history. Later steps read what earlier ones set, so keep
// the order when adding a field.
void EditorSession::applyRestoredRecord(const PersistedEditorSession& record)
{
    setEffect(record.effect);
    // A record without a baseline uses its own effect as one, so later comparisons have something
    // to compare with.
    identity.loadedEffectBaseline = record.effectBaseline ? record.effectBaseline : record.effect;
    setSavedModifiedEffect(record.savedModifiedEffect);
    // The origin is tied to the baseline set just above, so it needs that baseline as well as the
    // bank and program. It is dropped when the built-in table or the device map has no matching
    // entry.
    if (record.foundFactoryOriginBank && record.foundFactoryOriginProgram && identity.loadedEffectBaseline) {
        const auto preset =
            PCMLibraryPreset::builtInFactoryPreset(*record.foundFactoryOriginBank, *record.foundFactoryOriginProgram);
        const auto map = deviceMap();
        const auto factory = map && preset ? map->factoryEffect(preset->bank, preset->program) : std::nullopt;
        if (preset && factory)
            edit.foundFactoryOriginStorage = FoundFactoryOrigin{*identity.loadedEffectBaseline, *preset, *factory};
    }
    edit.sourceProduct = record.sourceProduct;
    sourceProductDidChange();
    // Clamping is done in 64 bits before narrowing to int, so a huge stored value cannot wrap into
    // range: 300 becomes 127 and -1 becomes 0.
    setDeviceID(int(std::clamp<int64_t>(record.deviceID, 0, 127)));
    edit.midiChannel = int(std::clamp<int64_t>(record.midiChannel, 1, 16));
    // The upper limit is 119 because MIDI reserves controllers 120 to 127 for channel mode
    // messages.
    edit.adjustFeedbackCC = int(std::clamp<int64_t>(record.adjustFeedbackCC, 1, 119));
    edit.onlineEditing = record.onlineEditing;
    edit.followHardwareChanges = record.followHardwareChanges;
    handleFollowPCMTurnedOff();
    creative_.setControlsMixLocked(record.controlsMixRandomizationLocked.value_or(false));

    const auto returnLocation = restoredCreativeReturnLocation(record);
    // The return location is kept as a place to go back to, not as proof of what the device holds.
    // The loaded preset, device preset, confirmed register and route proofs are therefore cleared
    // below.
    identity.addressableCreativeRestorePreset = returnLocation;
    setLoadedLibraryPreset(std::nullopt);
    identity.currentDevicePreset.reset();
    reading.pendingDeviceOnlyProgramSelection.reset();
    identity.confirmedRegisterSnapshotPreset.reset();
    reading.externalProgramSelectionAwaitingReadback = false;
    routeProof.confirmedLiveProductForCreativeRandom.reset();
    routeProof.creativeRandomProductProofRouteKey.reset();
    routeProof.creativeRandomProductProofRouteClass.reset();
    routeProof.creativeRandomProductProofSourceID.reset();
    routeProof.creativeRandomProductProofDestinationID.reset();
    // A register location gives no factory base, so the base is cleared in that case.
    updateActiveFactoryBase(returnLocation && !isRegisterBank(returnLocation->bank) ? returnLocation : std::nullopt);

    offline_.restore(record.offlineMode.value_or(false));
    library.offlineRegisterBanks =
        restoredOfflineRegisterBanks(record.offlineRegisterBanks.value_or(std::vector<PCM91SnapshotBank>{}));
    refreshOfflineSlotsAwaitingSend();

    comparisonSnapshots_.restore(record.comparisonSnapshotSetName,
                                 restoredComparisonSnapshots(record.comparisonSnapshots, ComparisonSnapshots::slotCount));
    // Set after the steps above so that the recorded flag has the last word, and before the
    // history is reset.
    setIsDirty(record.isDirty);
    resetEditHistory(true);

    // Without an effect the settings, offline banks and snapshots stay restored, but there is no
    // sound to build metadata for.
    if (!effect())
        return;
    metadata.parameterSpecifications.clear();
    metadata.parameterDisplays.clear();
    publishSoftRowDescriptors({});
    publishMetadataDiscoveryStatus("Restored last edit · using offline parameter catalog");
    setMetadataProgress(0);
    // Either flag makes this an offline restore, which takes the soft row presentation from the
    // device map and marks the sound as editor-only.
    const bool offlineRestore = record.offlineSound.value_or(false) || record.offlineMode.value_or(false);
    offline_.setSoundIsEditorOnly(offlineRestore);
    rebuildEditorMetadata();
    if (offlineRestore)
        loadSoftRowPresentationFromDeviceMap();
    refreshSnapshotStatus();
    setReadStatus(offlineRestore ? "Restored the offline sound. Edits stay in the editor until Send to PCM; Read PCM "
                                   "replaces it with the PCM's sound."
                                 : "Restored the last editing session. Use Read PCM to replace it with the hardware "
                                   "Current Edit Buffer.");
    edit.restoredLastSession = true;
    // An online restore keeps the edit, its baseline and its location for the startup read. An
    // offline one does not, nor does one without a baseline.
    if (!offlineRestore && identity.loadedEffectBaseline)
        reading.restoredEditAwaitingStartupRead =
            KeptEdit{*effect(), *identity.loadedEffectBaseline, currentSoundPresetLocation()};
    offline_.setChangesAwaitCompare(offlineRestore);
}

// Fills the soft row catalog, assignments and control names from the device map instead of from
// device replies. If there is no effect, map or matching algorithm, it returns before publishing
// anything.
void EditorSession::loadSoftRowPresentationFromDeviceMap()
{
    const auto& current = effect();
    const auto map = deviceMap();
    const auto algorithm = current && map ? map->algorithm(current->algorithmID) : std::nullopt;
    if (!algorithm)
        return;
    std::map<uint8_t, std::string> descriptors;
    std::vector<PCMSoftRowDescriptor> catalog;
    for (const auto& entry : algorithm->softRowDictionary.entries) {
        // Row and column are packed into one byte: row 2, column 3 gives 35. Columns must stay
        // below 16 or they run into the next row. A repeated position overwrites the name here but
        // adds another entry to the catalog.
        descriptors[uint8_t(entry.row * 16 + entry.column)] = entry.name;
        catalog.push_back({entry.row, entry.column, entry.name});
    }
    publishSoftRowDescriptors(descriptors);
    softRowPresentation.catalog.setIfChanged(std::move(catalog));
    setSoftRowCatalogState(SoftRowCatalogState::available());

    std::vector<std::optional<uint8_t>> assignments;
    for (size_t i = 0; i < current->softRowAssignments.size() && i < size_t(PCMEffect::softRowSlotCount); ++i) {
        const uint8_t code = current->softRowAssignments[i];
        // Code 127 in the effect is published as 255; other codes pass unchanged, so 35 stays 35.
        assignments.emplace_back(code == 127 ? uint8_t(255) : code);
    }
    softRowPresentation.presetAssignments.setIfChanged(std::move(assignments));

    std::map<uint8_t, std::string> names;
    // Names are keyed by control index. A control whose name is blank after trimming gets no
    // entry, so the map can have gaps.
    for (size_t i = 0; i < current->customControls.size() && i < size_t(PCMEffect::customControlCount); ++i)
        if (auto name = trimmedName(current->customControls[i].name); !name.empty())
            names[uint8_t(i)] = std::move(name);
    softRowPresentation.customControlNames.setIfChanged(std::move(names));
}

} // namespace ostrel
