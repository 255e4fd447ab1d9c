/*
 * Passes the revert query and command straight on to revert_.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {

bool EditorSession::canRevertToLoadedPreset() const
{
    return revert_.canRevert();
}

void EditorSession::revertToLoadedPreset()
{
    revert_.revert();
}

} // namespace ostrel
