#include "editor/session/EditorSession.h"

#include "editor/session/EffectComparisons.h"

namespace ostrel {

bool EditorSession::canRevertToLoadedPreset() const
{
    const auto& current = effect();
    const auto& baseline = identity_.loadedEffectBaseline();
    return current && baseline && !isSameSound(*current, *baseline, deviceMap());
}

void EditorSession::revertToLoadedPreset()
{
    if (!canStartOperation("Revert") || !canEditParameters())
        return;
    if (creative_.transaction() || creative_.deferredStart() || restore_.programRecall()) {
        setReadStatus("Wait for the pending PCM state read or Creative action to finish before using Revert.");
        return;
    }
    if (!identity_.loadedEffectBaseline() || !canRevertToLoadedPreset())
        return;
    const std::string label = "Revert to Loaded Preset";
    const EditorHistoryState before = restore_.currentState();
    EditorHistoryState after = before;
    after.effect = identity_.loadedEffectBaseline();
    after.activeComparisonSnapshotSlot.reset();
    restore_.recordAndApply(before, after, HistoryScope::effectOnly, label, "revert:");
}

} // namespace ostrel
