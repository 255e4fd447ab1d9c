#include "editor/session/files/SavedSessionRecord.h"

#include "editor/session/core/EffectComparisons.h"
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
    const auto before = editor_.stateBeforeCreativeAction();
    const bool fromCapturedState = before.has_value();
    const EditorHistoryState state = fromCapturedState ? *before : editor_.currentState();
    record.effect = state.effect;
    record.effectBaseline = state.loadedEffectBaseline;
    if (state.loadedLibraryPreset)
        record.loadedPreset = PersistedLibraryPreset::from(*state.loadedLibraryPreset);
    record.activeFactoryBaseBank = state.activeFactoryBaseBank;
    record.activeFactoryBaseProgram = state.activeFactoryBaseProgram;
    record.sourceProduct = state.sourceProduct;
    if (!fromCapturedState)
        record.isDirty = editor_.isDirty();
    else
        record.isDirty = !matchesLoadedBaseline(state.effect, state.loadedEffectBaseline, context_.deviceMap());

    record.deviceID = settings_.deviceID();
    record.midiChannel = settings_.midiChannel();
    record.adjustFeedbackCC = settings_.adjustFeedbackCC();
    record.onlineEditing = settings_.onlineEditing();
    record.followHardwareChanges = settings_.followHardwareChanges();
    record.controlsMixRandomizationLocked = editor_.controlsMixLocked();
    record.comparisonSnapshotSetName = editor_.comparisonSnapshotSetName();
    record.comparisonSnapshots = captured(editor_.comparisonSnapshots());
    record.savedModifiedEffect = editor_.savedModifiedEffect();

    if (const auto returnLocation = creativeReturnBase(state)) {
        record.creativeReturnBase = PersistedCreativeReturnBase{
            isRegisterBank(returnLocation->bank) ? PersistedCreativeReturnBase::Kind::register_
                                                 : PersistedCreativeReturnBase::Kind::factoryOrNative,
            PersistedLibraryPreset::from(*returnLocation)};
    }
    if (!fromCapturedState) {
        if (const auto origin = editor_.foundFactoryOrigin()) {
            record.foundFactoryOriginBank = origin->bank;
            record.foundFactoryOriginProgram = origin->program;
        }
        if (offline_.soundAwaitsSend())
            record.offlineSound = true;
    }
    if (offline_.isOn())
        record.offlineMode = true;
    record.offlineRegisterBanks = editor_.offlineRegisterBanks();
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
    if (const auto restorable = editor_.restorablePresetLocation(state))
        if (auto valid = validatedPresetLocation(*restorable, isRegisterBank(restorable->bank)))
            return valid;
    return editor_.uniqueSnapshotBase(state.effect, captured(editor_.comparisonSnapshots()));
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
    return editor_.uniqueSnapshotBase(record.effect, record.comparisonSnapshots);
}

void SavedSessionRecord::apply(const PersistedEditorSession& record)
{
    const auto baseline = record.effectBaseline ? record.effectBaseline : record.effect;
    editor_.restoreSound(record.effect, baseline, record.savedModifiedEffect);
    if (record.foundFactoryOriginBank && record.foundFactoryOriginProgram && baseline)
        if (const auto preset =
                PCMLibraryPreset::builtInFactoryPreset(*record.foundFactoryOriginBank, *record.foundFactoryOriginProgram))
            editor_.restoreFoundFactoryOrigin(*baseline, *preset);
    editor_.restoreSourceProduct(record.sourceProduct);
    settings_.restore(record.deviceID, record.midiChannel, record.adjustFeedbackCC, record.onlineEditing,
                      record.followHardwareChanges);
    editor_.setControlsMixLocked(record.controlsMixRandomizationLocked.value_or(false));
    editor_.restoreProvenance(restoredCreativeReturnLocation(record));

    offline_.restore(record.offlineMode.value_or(false));
    editor_.restoreOfflineRegisterBanks(
        restoredOfflineRegisterBanks(record.offlineRegisterBanks.value_or(std::vector<PCM91SnapshotBank>{})));
    // As many slots as the editor has; a snapshot saved for another slot is left out.
    const size_t slotCount = editor_.comparisonSnapshots().size();
    editor_.restoreComparisonSnapshots(record.comparisonSnapshotSetName,
                                       restoredComparisonSnapshots(record.comparisonSnapshots, slotCount));
    editor_.setIsDirty(record.isDirty);
    editor_.resetHistory();

    if (!context_.effect())
        return;
    editor_.forgetDeviceMetadata("Restored last edit · using offline parameter catalog");
    const bool offlineRestore = record.offlineSound.value_or(false) || record.offlineMode.value_or(false);
    offline_.setSoundIsEditorOnly(offlineRestore);
    editor_.rebuildMetadata(offlineRestore);
    editor_.refreshSnapshotStatus();
    context_.showStatus(offlineRestore ? restoredOfflineStatus : restoredStatus);
    restored_ = true;
    if (!offlineRestore)
        editor_.keepEditForStartupRead();
    offline_.setChangesAwaitCompare(offlineRestore);
}

} // namespace ostrel
