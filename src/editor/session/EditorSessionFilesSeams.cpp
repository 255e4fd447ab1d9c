#include "editor/session/EditorSession.h"

// What the file commands need of the Library, snapshot and Creative lanes, in the least form
// they rely on. The Native Preset recall engine replaces this member.

namespace ostrel {

void EditorSession::nativePresetBaseDidSelect(const NativePresetRecallRequest& request, const MIDISendResult& result)
{
    auto& recall = snapshots.pendingNativePresetRecallID;
    if (recall != request.recallID)
        return;
    recall.reset();
    if (result.failed()) {
        setErrorText(result.errorDescription());
        log("Native Preset " + request.preset.name + " base selection failed: " + result.errorDescription());
        return;
    }
    log("Selected " + PCMLibraryPreset::locationLabel(request.base.bank, request.base.program) +
        " for Native Preset " + request.preset.name);
}

} // namespace ostrel
