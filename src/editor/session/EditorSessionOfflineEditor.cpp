/*
 * Turns the requests of OfflineMode into calls on the session and the parts that own reads,
 * register banks, metadata and recovery.
 */
#include "editor/session/EditorSessionOfflineEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"

#include "editor/session/EditorSessionParts.h"
#include <utility>

namespace ostrel {

// Reads and recalls are retired before the library scan is cancelled; the scan is touched only if
// one is running.
void EditorSessionOfflineEditor::stopDeviceWork()
{
    auto& s = session_;
    // The retirement cancels a read that is only scheduled, and knows it never went out.
    parts_.startupRead.retire("Offline mode was switched on", true, false);
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    parts_.registerBankReads.end();
    parts_.registerBankReads.abandonChain();
    s.pauseCompetingRequestsForRead();
    if (s.libraryScans().isScanning())
        s.libraryScans().cancel();
}

void EditorSessionOfflineEditor::prepareOfflineRegisterBanks()
{
    // Banks that are already there are kept. Only an empty set is built, from the register banks
    // received so far.
    auto& offline = parts_.offlineRegisters;
    if (offline.banks().get().empty())
        offline.setBanks(makeOfflineRegisterBanks(parts_.registerBankCache.receivedBanks()));
}

bool EditorSessionOfflineEditor::onlineEditing() const
{
    return session_.onlineEditing();
}

// Soft Rows are taken from the device map only when no loaded factory preset matches the current
// algorithm.
void EditorSessionOfflineEditor::takeSoundMetadataFromMap()
{
    auto& s = session_;
    s.metadataCatalog().rebuild();
    if (!s.loadedFactoryPresetForCurrentAlgorithm())
        parts_.deviceMapMetadata.showSoftRows();
}

void EditorSessionOfflineEditor::keepSoundForRecovery()
{
    auto& s = session_;
    // With no edit to keep, recovery is left as it is.
    if (auto kept = s.editToKeep())
        s.startupRead().keepEdit(std::move(*kept), PCMStateRecovery::Reason::reconnected);
}

void EditorSessionOfflineEditor::rearmReadsForRoute()
{
    session_.startupRead().rearm();
}

} // namespace ostrel
