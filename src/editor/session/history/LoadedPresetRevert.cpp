#include "editor/session/history/LoadedPresetRevert.h"

#include "editor/session/core/EffectComparisons.h"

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
    restore_.recordAndApplySound(editor_.loadedBaseline(), "Revert to Loaded Preset", "revert:");
}

} // namespace ostrel
