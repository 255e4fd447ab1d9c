#include "editor/session/wiring/EditorSessionOfflineEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"

#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/reading/StartupRead.h"
#include <utility>

namespace ostrel {

void EditorSessionOfflineEditor::stopDeviceWork()
{
    auto& s = session_;
    // The retirement cancels a read that is only scheduled, and knows it never went out.
    parts_.reading.startupRead().retire("Offline mode was switched on", true, false);
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    parts_.registerBankReads.end();
    parts_.registerBankReads.abandonChain();
    s.pauseCompetingRequestsForRead();
    if (s.parts().libraryScans.isScanning())
        s.parts().libraryScans.cancel();
}

void EditorSessionOfflineEditor::prepareOfflineRegisterBanks()
{
    auto& offline = parts_.offlineRegisters;
    if (offline.banks().get().empty())
        offline.setBanks(makeOfflineRegisterBanks(parts_.registerBankCache.receivedBanks()));
}

void EditorSessionOfflineEditor::takeSoundMetadataFromMap()
{
    auto& s = session_;
    s.parts().metadataCatalog.rebuild();
    if (!s.parts().deviceMapMetadata.loadedFactoryPreset())
        parts_.deviceMapMetadata.showSoftRows();
}

void EditorSessionOfflineEditor::keepSoundForRecovery()
{
    auto& s = session_;
    if (auto kept = s.editToKeep())
        s.parts().reading.startupRead().keepEdit(std::move(*kept), PCMStateRecovery::Reason::reconnected);
}

void EditorSessionOfflineEditor::rearmReadsForRoute()
{
    parts_.reading.startupRead().rearm();
}

} // namespace ostrel
