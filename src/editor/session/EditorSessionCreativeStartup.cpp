#include "editor/session/EditorSession.h"

// The root's commands for the Creative starts that wait for the start-up question or a loading
// Library preset; the waits themselves are `CreativeStartup`'s.

namespace ostrel {

void EditorSession::resolveStartupCreativeRandomDecision(StartupCreativeRandomChoice choice)
{
    creativeStartup_.answer(choice);
}

void EditorSession::resumeCreativeStartAfterLibraryLoad(std::optional<uint64_t> generation,
                                                        const std::optional<PCMLibraryPreset>& preset)
{
    creativeStartup_.libraryLoadFinished(generation, preset);
}

void EditorSession::cancelDeferredCreativeActions(const std::string& reason, bool showsError)
{
    creativeStartup_.cancelQuestion(reason, showsError);
}

void EditorSession::cancelDeferredCreativeStart(const std::string& reason)
{
    creativeStartup_.cancelParkedStart(reason);
}

} // namespace ostrel
