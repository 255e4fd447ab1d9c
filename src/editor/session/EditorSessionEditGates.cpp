#include "editor/session/EditorSession.h"

namespace ostrel {

bool EditorSession::presetSelectionIsUnsettled() const
{
    if (const auto& quiescence = quiescence_.pending()) {
        switch (quiescence->owner) {
        case PresetReadQuiescenceOwner::generatedLoad:
        case PresetReadQuiescenceOwner::followSelection:
        case PresetReadQuiescenceOwner::selectedProgramRead: return true;
        default: break;
        }
    }
    return programSelection_.isUnsettled() || presetLoads_.awaitsBuffer() || generations_.isLoading();
}

bool EditorSession::hasPendingHardwareSynchronization() const
{
    return randomFade_.isRunning() || knownScalar_.isRunning() || nativeRecall_.isRunning() ||
           restore_.ownsDevice() || programSelection_.holdsDeviceSynchronization();
}

bool EditorSession::canEditParameters()
{
    const char* refusal = nullptr;
    if (snapshotRecall_.isRunning())
        refusal = "Finish recalling the comparison Snapshot before editing parameters.";
    else if (randomFade_.isRunning())
        refusal = "Finish the Random Parameters Fade before editing another value.";
    else if (knownScalar_.isRunning())
        refusal = "Finish the saved-effect Fade before editing another value.";
    else if (nativeRecall_.isRunning())
        refusal = "Finish loading the Native Preset before editing another value.";
    else if (creative_.startupAction())
        refusal = "Choose how the pending Creative action should handle startup Read PCM before editing parameters.";
    else if (creative_.startupRandomParameters())
        refusal = "Wait for Random Parameters to receive the current PCM state before editing parameters.";
    else if (creative_.deferredStart())
        refusal = "Wait for the selected Library preset before editing parameters for the pending Creative action.";
    else if (creative_.probe() || creative_.transaction() || hasPendingHardwareSynchronization())
        refusal = "Finish loading Creative Random before editing parameters.";
    if (!refusal)
        return true;
    setReadStatus(std::string(refusal));
    return false;
}

bool EditorSession::canStartOperation(const std::string& operation)
{
    const char* cause = nullptr;
    if (snapshotRecall_.isRunning())
        cause = "Snapshot recall is in progress · wait before ";
    else if (randomFade_.isRunning())
        cause = "Random Parameters Fade is in progress · wait before ";
    else if (knownScalar_.isRunning())
        cause = "A saved-effect Fade is in progress · wait before ";
    else if (nativeRecall_.isRunning())
        cause = "Native Preset synchronization is in progress · wait before ";
    else if (hasPendingHardwareSynchronization())
        cause = "Undo/Redo hardware synchronization is in progress · wait before ";
    if (!cause)
        return true;
    setReadStatus(cause + operation + ".");
    if (snapshotRecall_.isRunning())
        log("Blocked " + operation + " during serialized Snapshot recall");
    return false;
}

} // namespace ostrel
