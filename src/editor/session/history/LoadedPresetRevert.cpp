/*
 * Compares the edited sound with the loaded baseline to decide whether there is anything to go
 * back to, then hands the baseline to HistoryRestore, which records the step and brings the device
 * along.
 */
#include "editor/session/history/LoadedPresetRevert.h"

#include "editor/session/core/EffectComparisons.h"
#include "editor/session/history/HistoryHost.h"
#include "editor/session/history/HistoryRestore.h"

namespace ostrel {

LoadedPresetRevert::LoadedPresetRevert(SessionContext& context, HistoryHost& host, HistoryRestore& restore)
    : context_(context), host_(host), restore_(restore)
{
}

// Without an edited sound or a baseline there is nothing to compare, so the answer is no.
bool LoadedPresetRevert::canRevert() const
{
    const auto& current = context_.effect();
    const auto& baseline = context_.soundRecord().loadedEffectBaseline();
    return current && baseline && !isSameSound(*current, *baseline, context_.deviceMap());
}

void LoadedPresetRevert::revert()
{
    if (!context_.canStartOperation("Revert") || !context_.canEditParameters())
        return;
    // The loaded sound's values would land in the program the device is being moved to.
    if (host_.creativeActionRuns() || restore_.programRecall() || host_.presetLoadRuns()) {
        context_.showStatus("Wait for the pending PCM state read or Creative action to finish before using Revert.");
        return;
    }
    // A sound equal to its baseline stops here, so the history gains no step that changes nothing.
    if (!context_.soundRecord().loadedEffectBaseline() || !canRevert())
        return;
    restore_.recordAndApplySound(context_.soundRecord().loadedEffectBaseline(), "Revert to Loaded Preset", "revert:");
}

} // namespace ostrel
