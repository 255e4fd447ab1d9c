/*
 * Does the session's share of a switch to or from offline mode: it ends work aimed at the device,
 * fills the register banks, shows metadata from the device map, keeps an edit for recovery and
 * rearms the startup read. Each step is a separate call, and the order between them is left to the
 * caller.
 */
#include "editor/session/wiring/EditorSessionOfflineEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"

#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include <utility>

namespace ostrel {

void EditorSessionOfflineEditor::stopDeviceWork()
{
    auto& s = session_;
    // The retirement cancels a read that is only scheduled, and knows it never went out.
    parts_.startupRead.retire("Offline mode was switched on", true, false);
    s.supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    // Ending the reads and abandoning their chain are separate calls, and both are made here.
    parts_.library.bankReads().end();
    parts_.library.bankReads().abandonChain();
    s.pauseCompetingRequestsForRead();
    if (s.parts().library.scans().isScanning())
        s.parts().library.scans().cancel();
}

void EditorSessionOfflineEditor::prepareOfflineRegisterBanks()
{
    auto& offline = parts_.library.offlineRegisters();
    // Banks are built from the received ones only when none are held, so calling this again does
    // not overwrite banks already in place.
    if (offline.banks().get().empty())
        offline.setBanks(makeOfflineRegisterBanks(parts_.library.bankCache().receivedBanks()));
}

void EditorSessionOfflineEditor::takeSoundMetadataFromMap()
{
    auto& s = session_;
    s.parts().metadata.catalog().rebuild();
    if (!s.parts().metadata.deviceMap().loadedFactoryPreset())
        parts_.metadata.deviceMap().showSoftRows();
}

void EditorSessionOfflineEditor::keepSoundForRecovery()
{
    auto& s = session_;
    // When the session has no edit to keep, the startup read is left untouched.
    if (auto kept = s.editToKeep())
        s.parts().startupRead.keepEdit(std::move(*kept), PCMStateRecovery::Reason::reconnected);
}

void EditorSessionOfflineEditor::rearmReadsForRoute()
{
    parts_.startupRead.rearm();
}

} // namespace ostrel
