#include "editor/session/EditorSession.h"

// The root's hooks into the VOR 91 identification probe; the probe itself is `CreativeProductProbe`'s.

namespace ostrel {

void EditorSession::resumeProductProbeAfterProof()
{
    creativeProbe_.proofArrived();
}

bool EditorSession::continueProductProbeAcrossHandoff()
{
    return creativeProbe_.continueAcrossHandoff();
}

void EditorSession::cancelCreativeProductProbe(const std::string& reason)
{
    creativeProbe_.cancel(reason);
}

} // namespace ostrel
