#include "editor/session/history/LoadedPresetRevert.h"

#include "editor/session/EffectComparisons.h"

#include <string>

namespace ostrel {

LoadedPresetRevert::LoadedPresetRevert(SessionContext& context, Editor& editor, HistoryRestore& restore)
    : context_(context), editor_(editor), restore_(restore)
{
}

bool LoadedPresetRevert::canRevert() const
{
    const auto& current = context_.effect();
    const auto& baseline = editor_.loadedBaseline();
    return current && baseline && !isSameSound(*current, *baseline, context_.deviceMap());
}

void LoadedPresetRevert::revert()
{
    if (!context_.canStartOperation("Revert") || !editor_.canEditParameters())
        return;
    if (editor_.creativeActionRuns() || restore_.programRecall()) {
        context_.showStatus("Wait for the pending PCM state read or Creative action to finish before using Revert.");
        return;
    }
    if (!editor_.loadedBaseline() || !canRevert())
        return;
    const std::string label = "Revert to Loaded Preset";
    const EditorHistoryState before = restore_.currentState();
    restore_.recordAndApply(before, restore_.currentStateWith(editor_.loadedBaseline()), HistoryScope::effectOnly,
                            label, "revert:");
}

} // namespace ostrel
