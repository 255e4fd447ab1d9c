#include "editor/session/EditorSessionOfflineEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"

#include <utility>

namespace ostrel {

void EditorSessionOfflineEditor::stopDeviceWork()
{
    auto& s = session_;
    // The retirement cancels a read that is only scheduled, and knows it never went out.
    s.retireStartupRead("Offline mode was switched on", true, false);
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    s.registerBankReads().end();
    s.registerBankReads().abandonChain();
    s.pauseCompetingRequestsForRead();
    if (s.libraryScans().isScanning())
        s.libraryScans().cancel();
}

void EditorSessionOfflineEditor::prepareOfflineRegisterBanks()
{
    auto& offline = session_.offlineRegisters_;
    if (offline.banks().get().empty())
        offline.setBanks(makeOfflineRegisterBanks(session_.registerBankCache_.receivedBanks()));
}

bool EditorSessionOfflineEditor::onlineEditing() const
{
    return session_.onlineEditing();
}

void EditorSessionOfflineEditor::takeSoundMetadataFromMap()
{
    auto& s = session_;
    s.metadataCatalog().rebuild();
    if (!s.loadedFactoryPresetForCurrentAlgorithm())
        s.deviceMapMetadata().showSoftRows();
}

void EditorSessionOfflineEditor::keepSoundForRecovery()
{
    auto& s = session_;
    if (auto kept = s.editToKeep())
        s.startupRead().keepEdit(std::move(*kept), PCMStateRecovery::Reason::reconnected);
}

void EditorSessionOfflineEditor::rearmReadsForRoute()
{
    session_.startupRead().rearm();
}

} // namespace ostrel
