/*
 * Forwards the test's calls to the session's own Library preset loads, so a test can start or drop
 * a wait for the edit buffer without sending a request.
 */
#include "PresetLoadsOf.h"

#include "editor/session/EditorSession.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"

namespace ostrel::sessiontest {

void PresetLoadsOf::awaitBuffer(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    partsOf(session_).library.presetLoads().awaitBuffer(preset, std::move(completion));
}

void PresetLoadsOf::dropAwaitedBuffer()
{
    partsOf(session_).library.presetLoads().dropAwaitedBuffer();
}

} // namespace ostrel::sessiontest
