// Stand-in for what the plug-in's reconciliation needs of the snapshots and undo concern: the
// session's own restore of the edited sound to the device. Its owner's real member replaces it.
#include "plugin/shared/Ostrel91PluginInstance.h"

#include "editor/session/EditorSession.h"

namespace ostrel {

// Takes the offered edit back as the edited sound, sends it to the device and takes the offer as
// answered.
void ostrel91RestoreEditedSoundToPCMSeam(EditorSession& session, const UUID& recoveryID)
{
    const auto pending = session.snapshots.pendingPCMStateRecovery.get();
    if (!pending || pending->id != recoveryID)
        return;
    session.snapshots.pendingPCMStateRecovery = std::nullopt;
    session.setEffect(pending->effect);
    session.sendToPCM();
}

} // namespace ostrel
