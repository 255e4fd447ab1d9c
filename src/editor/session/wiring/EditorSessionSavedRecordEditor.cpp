#include "editor/session/wiring/EditorSessionSavedRecordEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"

namespace ostrel {

EditorHistoryState EditorSessionSavedRecordEditor::currentState() const
{
    return parts_.history.historyRestore().currentState();
}

std::optional<EditorHistoryState> EditorSessionSavedRecordEditor::stateBeforeCreativeAction() const
{
    const auto& transaction = parts_.creative.actions().transaction();
    return transaction ? transaction->before : std::nullopt;
}

bool EditorSessionSavedRecordEditor::isDirty() const
{
    return session_.isDirty();
}

const std::optional<PCMEffect>& EditorSessionSavedRecordEditor::savedModifiedEffect() const
{
    return session_.savedModifiedEffect();
}

std::optional<PCMLibraryPreset> EditorSessionSavedRecordEditor::foundFactoryOrigin() const
{
    const auto origin = parts_.factoryOrigin.current();
    return origin ? std::optional(origin->preset) : std::nullopt;
}

std::optional<PCMLibraryPreset>
EditorSessionSavedRecordEditor::restorablePresetLocation(const EditorHistoryState& state) const
{
    return parts_.soundIdentity.restorablePresetLocation(state);
}

std::optional<PCMLibraryPreset>
EditorSessionSavedRecordEditor::uniqueSnapshotBase(const std::optional<PCMEffect>& sound,
                                                   const std::vector<PCM91ComparisonSnapshot>& snapshots) const
{
    return ComparisonSnapshots::uniqueBaseLocation(sound, snapshots, session_.deviceMap());
}

bool EditorSessionSavedRecordEditor::controlsMixLocked() const
{
    return parts_.creative.actions().isControlsMixLocked();
}

const std::string& EditorSessionSavedRecordEditor::comparisonSnapshotSetName() const
{
    return parts_.snapshots.comparisonSnapshots().currentSetName();
}

const std::vector<std::optional<PCM91ComparisonSnapshot>>& EditorSessionSavedRecordEditor::comparisonSnapshots() const
{
    return parts_.snapshots.comparisonSnapshots().snapshots();
}

std::optional<std::vector<PCM91SnapshotBank>> EditorSessionSavedRecordEditor::offlineRegisterBanks() const
{
    if (parts_.library.offlineRegisters().banks().get().empty())
        return std::nullopt;
    return parts_.library.offlineRegisters().ordered({9, 10});
}

void EditorSessionSavedRecordEditor::restoreSound(const std::optional<PCMEffect>& sound,
                                                  const std::optional<PCMEffect>& baseline,
                                                  const std::optional<PCMEffect>& savedModified)
{
    session_.setEffect(sound);
    parts_.soundIdentity.setLoadedEffectBaseline(baseline);
    session_.setSavedModifiedEffect(savedModified);
}

void EditorSessionSavedRecordEditor::restoreFoundFactoryOrigin(const PCMEffect& baseline,
                                                               const PCMLibraryPreset& preset)
{
    const auto map = session_.deviceMap();
    if (const auto factory = map ? map->factoryEffect(preset.bank, preset.program) : std::nullopt)
        parts_.factoryOrigin.set(FoundFactoryOrigin{baseline, preset, *factory});
}

void EditorSessionSavedRecordEditor::restoreSourceProduct(PCMProductID product)
{
    session_.setSourceProduct(product);
    parts_.metadata.resets().sourceProductChanged();
}

void EditorSessionSavedRecordEditor::setControlsMixLocked(bool locked)
{
    parts_.creative.actions().setControlsMixLocked(locked);
}

void EditorSessionSavedRecordEditor::restoreProvenance(const std::optional<PCMLibraryPreset>& returnLocation)
{
    auto& s = session_;
    parts_.soundIdentity.setCreativeRestorePreset(returnLocation);
    s.parts().soundIdentity.setLoadedLibraryPreset(std::nullopt);
    parts_.soundIdentity.setDevicePreset(std::nullopt);
    parts_.programSelection.forgetReadback();
    parts_.soundIdentity.setConfirmedRegisterSnapshotPreset(std::nullopt);
    parts_.productProof.forget();
    parts_.soundIdentity.updateActiveFactoryBase(
        returnLocation && !isRegisterBank(returnLocation->bank) ? returnLocation : std::nullopt);
}

void EditorSessionSavedRecordEditor::restoreOfflineRegisterBanks(std::map<uint8_t, PCM91SnapshotBank> banks)
{
    parts_.library.offlineRegisters().setBanks(std::move(banks));
}

void EditorSessionSavedRecordEditor::restoreComparisonSnapshots(
    const std::string& setName, std::vector<std::optional<PCM91ComparisonSnapshot>> slots)
{
    parts_.snapshots.comparisonSnapshots().restore(setName, std::move(slots));
}

void EditorSessionSavedRecordEditor::setIsDirty(bool dirty)
{
    session_.setIsDirty(dirty);
}

void EditorSessionSavedRecordEditor::resetHistory()
{
    session_.resetEditHistory(true);
}

void EditorSessionSavedRecordEditor::forgetDeviceMetadata(const std::string& status)
{
    auto& s = session_;
    s.parts().metadata.catalog().forgetSpecifications();
    parts_.metadata.displayTexts().forgetShown();
    s.publishSoftRowDescriptors({});
    s.publishMetadataDiscoveryStatus(status);
    s.setMetadataProgress(0);
}

void EditorSessionSavedRecordEditor::rebuildMetadata(bool fromMap)
{
    parts_.metadata.catalog().rebuild();
    if (fromMap)
        parts_.metadata.deviceMap().showSoftRows();
}

void EditorSessionSavedRecordEditor::refreshSnapshotStatus()
{
    parts_.snapshots.comparisonSnapshots().refreshStatus();
}

void EditorSessionSavedRecordEditor::keepEditForStartupRead()
{
    if (auto kept = session_.editToKeep())
        parts_.startupRead.keepRestoredEdit(std::move(*kept));
}

} // namespace ostrel
