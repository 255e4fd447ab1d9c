/*
 * Shows the session to the code that saves and opens documents. Getters read the sound's identity,
 * the register banks and the comparison snapshots for saving, while the last three methods bring
 * an opened document's effects back in. Larger values are returned as references to the owners'
 * data, so copy what must survive a later change.
 */
#include "editor/session/wiring/EditorSessionDocumentsEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"

namespace ostrel {

std::optional<std::pair<uint8_t, uint8_t>> EditorSessionDocumentsEditor::activeFactoryBase() const
{
    const auto& bank = parts_.soundIdentity.activeFactoryBaseBank();
    const auto& program = parts_.soundIdentity.activeFactoryBaseProgram();
    // A bank without a program, or the reverse, names no place. Presence is tested, not the
    // number, so bank 0 with program 0 is a valid pair.
    if (!bank || !program)
        return std::nullopt;
    return std::pair(*bank, *program);
}

std::optional<PCMLibraryPreset> EditorSessionDocumentsEditor::currentSoundPresetLocation() const
{
    return parts_.soundIdentity.currentSoundPresetLocation();
}

const std::optional<PCMLibraryPreset>& EditorSessionDocumentsEditor::loadedLibraryPreset() const
{
    return parts_.soundIdentity.loadedLibraryPreset();
}

// Banks that arrived from the device; those used in Offline mode are kept apart in
// offlineRegisterBanks.
const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionDocumentsEditor::receivedRegisterBanks() const
{
    return parts_.library.bankCache().receivedBanks();
}

const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionDocumentsEditor::offlineRegisterBanks() const
{
    return parts_.library.offlineRegisters().banks().get();
}

const std::vector<std::optional<PCM91ComparisonSnapshot>>& EditorSessionDocumentsEditor::comparisonSnapshots() const
{
    return parts_.snapshots.comparisonSnapshots().snapshots();
}

const std::string& EditorSessionDocumentsEditor::comparisonSnapshotSetName() const
{
    return parts_.snapshots.comparisonSnapshots().setName().get();
}

void EditorSessionDocumentsEditor::clearError()
{
    // An empty optional means no error, whereas an empty string would still be a value.
    session_.setErrorText(std::nullopt);
}

void EditorSessionDocumentsEditor::openPCMBackup(const PCM91Snapshot& backup)
{
    parts_.openings.openPCMBackup(backup);
}

void EditorSessionDocumentsEditor::loadComparisonSnapshotSet(const PCM91SnapshotSet& set)
{
    parts_.snapshots.comparisonSnapshots().loadSet(set);
}

} // namespace ostrel
