#include "editor/session/files/SavedSessionRecord.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/files/DeviceSettings.h"
#include "editor/session/files/FilesHost.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/RestoredRecord.h"

namespace ostrel {

namespace {

std::vector<PCM91ComparisonSnapshot> captured(const std::vector<std::optional<PCM91ComparisonSnapshot>>& slots)
{
    std::vector<PCM91ComparisonSnapshot> snapshots;
    for (const auto& slot : slots)
        if (slot)
            snapshots.push_back(*slot);
    return snapshots;
}

} // namespace

PersistedEditorSession SavedSessionRecord::build(TimePoint savedAt) const
{
    PersistedEditorSession record;
    record.schemaVersion = PersistedEditorSession::currentSchemaVersion;
    record.savedAt = savedAt;

    // While a Creative action is pending, the sound worth keeping is the one from before it.
    const auto before = host_.stateBeforeCreativeAction();
    const bool fromCapturedState = before.has_value();
    const EditorHistoryState state = fromCapturedState ? *before : context_.currentState();
    record.effect = state.effect;
    record.effectBaseline = state.loadedEffectBaseline;
    if (state.loadedLibraryPreset)
        record.loadedPreset = PersistedLibraryPreset::from(*state.loadedLibraryPreset);
    record.activeFactoryBaseBank = state.activeFactoryBaseBank;
    record.activeFactoryBaseProgram = state.activeFactoryBaseProgram;
    record.sourceProduct = state.sourceProduct;
    if (!fromCapturedState)
        record.isDirty = host_.isDirty();
    else
        record.isDirty = !matchesLoadedBaseline(state.effect, state.loadedEffectBaseline, context_.deviceMap());

    record.deviceID = settings_.deviceID();
    record.midiChannel = settings_.midiChannel();
    record.adjustFeedbackCC = settings_.adjustFeedbackCC();
    record.onlineEditing = settings_.onlineEditing();
    record.followHardwareChanges = settings_.followHardwareChanges();
    record.controlsMixRandomizationLocked = host_.controlsMixLocked();
    record.comparisonSnapshotSetName = host_.comparisonSnapshotSetName();
    record.comparisonSnapshots = captured(host_.comparisonSnapshots());
    record.savedModifiedEffect = context_.savedModifiedEffect();

    if (const auto returnLocation = creativeReturnBase(state)) {
        record.creativeReturnBase = PersistedCreativeReturnBase{
            isRegisterBank(returnLocation->bank) ? PersistedCreativeReturnBase::Kind::register_
                                                 : PersistedCreativeReturnBase::Kind::factoryOrNative,
            PersistedLibraryPreset::from(*returnLocation)};
    }
    if (!fromCapturedState) {
        if (const auto origin = host_.foundFactoryOrigin()) {
            record.foundFactoryOriginBank = origin->bank;
            record.foundFactoryOriginProgram = origin->program;
        }
        if (offline_.soundAwaitsSend())
            record.offlineSound = true;
    }
    if (offline_.isOn())
        record.offlineMode = true;
    record.offlineRegisterBanks = host_.orderedOfflineRegisterBanks();
    return record;
}

std::optional<PCMLibraryPreset> SavedSessionRecord::creativeReturnBase(const EditorHistoryState& state) const
{
    if (const auto& preset = state.addressableCreativeRestorePreset; preset && preset->program < 50) {
        if (isRegisterBank(preset->bank))
            return preset;
        if (preset->bank < 9)
            if (auto factory = PCMLibraryPreset::builtInFactoryPreset(preset->bank, preset->program))
                return factory;
    }
    if (const auto restorable = context_.soundRecord().restorablePresetLocation(state))
        if (auto valid = validatedPresetLocation(*restorable, isRegisterBank(restorable->bank)))
            return valid;
    return host_.uniqueSnapshotBase(state.effect, captured(host_.comparisonSnapshots()));
}

std::optional<PCMLibraryPreset>
SavedSessionRecord::restoredCreativeReturnLocation(const PersistedEditorSession& record) const
{
    if (const auto& base = record.creativeReturnBase) {
        const bool registers = base->kind == PersistedCreativeReturnBase::Kind::register_;
        if (auto valid = validatedPresetLocation(base->preset.libraryPreset(), registers))
            return valid;
    }
    // An earlier record's base that is no valid location still leaves its loaded preset and
    // factory base to decide.
    if (record.schemaVersion == 1) {
        if (const auto& loaded = record.loadedPreset)
            if (auto valid = validatedPresetLocation(loaded->libraryPreset(), isRegisterBank(loaded->bank)))
                return valid;
        const auto bank = record.activeFactoryBaseBank;
        const auto program = record.activeFactoryBaseProgram;
        if (bank && program && *bank < 9 && *program < 50)
            if (auto factory = PCMLibraryPreset::builtInFactoryPreset(*bank, *program))
                return factory;
    }
    return host_.uniqueSnapshotBase(record.effect, record.comparisonSnapshots);
}

void SavedSessionRecord::apply(const PersistedEditorSession& record)
{
    const auto baseline = record.effectBaseline ? record.effectBaseline : record.effect;
    host_.restoreSound(record.effect, baseline, record.savedModifiedEffect);
    if (record.foundFactoryOriginBank && record.foundFactoryOriginProgram && baseline)
        if (const auto preset = PCMLibraryPreset::builtInFactoryPreset(*record.foundFactoryOriginBank,
                                                                       *record.foundFactoryOriginProgram))
            host_.restoreFoundFactoryOrigin(*baseline, *preset);
    host_.restoreSourceProduct(record.sourceProduct);
    settings_.restore(record.deviceID, record.midiChannel, record.adjustFeedbackCC, record.onlineEditing,
                      record.followHardwareChanges);
    host_.setControlsMixLocked(record.controlsMixRandomizationLocked.value_or(false));
    host_.restoreProvenance(restoredCreativeReturnLocation(record));

    offline_.restore(record.offlineMode.value_or(false));
    host_.setOfflineRegisterBanks(
        restoredOfflineRegisterBanks(record.offlineRegisterBanks.value_or(std::vector<PCM91SnapshotBank>{})));
    // As many slots as the editor has; a snapshot saved for another slot is left out.
    const size_t slotCount = host_.comparisonSnapshots().size();
    host_.restoreComparisonSnapshots(record.comparisonSnapshotSetName,
                                     restoredComparisonSnapshots(record.comparisonSnapshots, slotCount));
    context_.setModified(record.isDirty);
    host_.resetHistory();

    if (!context_.effect())
        return;
    host_.forgetDeviceMetadata("Restored last edit · using offline parameter catalog");
    const bool offlineRestore = record.offlineSound.value_or(false) || record.offlineMode.value_or(false);
    offline_.setSoundIsEditorOnly(offlineRestore);
    host_.rebuildMetadata(offlineRestore);
    context_.refreshSnapshotStatus();
    context_.showStatus(offlineRestore ? restoredOfflineStatus : restoredStatus);
    restored_ = true;
    if (!offlineRestore)
        host_.keepEditForStartupRead();
    offline_.setChangesAwaitCompare(offlineRestore);
}

} // namespace ostrel
