/*
 * Decides whether edits may go out live, and forwards parameter writes to live_ without checking
 * that itself.
 */
#include "editor/session/EditorSession.h"

namespace ostrel {

bool EditorSession::isLiveEditingEnabled() const
{
    return onlineEditing() && !commands.offlineSoundAwaitsSend && !commands.offlineMode;
}

void EditorSession::writeLiveParameter(PCMParameterType type, int offset, const PCMParameterValue& value)
{
    live_.writeParameter(type, offset, value);
}

} // namespace ostrel
