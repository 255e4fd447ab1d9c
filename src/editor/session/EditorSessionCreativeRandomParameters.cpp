#include "editor/session/EditorSession.h"

// The root's side of Random Parameters: the reading it asks about and Wild FX without the device;
// Random Parameters itself is `RandomParameters`'s.

namespace ostrel {

bool EditorSession::inputLaneAllowsImmediateRead() const
{
    const auto& r = reading;
    return !r.retiredStartupReadRequiresQuiescence && !inboundLaneIsBusy() && !r.quarantinesExpiredPresetReadIngress &&
           mainQueue().now() >= r.ignoreUnsolicitedSingleEffectUntil;
}

void EditorSession::cancelStartupRandomParameters(const std::string& reason, bool setsStatus)
{
    randomParameters_.cancel(reason, setsStatus);
}

void EditorSession::resumeRandomParametersAfterStateRead(const PendingStartupRandomParametersAction& action)
{
    randomParameters_.stateArrived(action);
}

std::optional<PCMLibraryPreset> EditorSession::wildFXCommand(double fadeDuration, std::function<void()> completion)
{
    if (!commands.offlineMode)
        return startWildFX(fadeDuration, std::move(completion), true, true);
    // Without the device: a factory preset from the device map, varied in the editor only.
    const auto preset = randomFactoryPresetExcludingLoaded();
    if (!preset)
        return std::nullopt;
    bool opened = false;
    openOfflineBankPreset(*preset, [&] {
        opened = true;
        randomizeParameters(ParameterRandomizationIntensity::wild, 0, false, true);
        setReadStatus("Offline · Wild FX from " + PCMLibraryPreset::locationLabel(preset->bank, preset->program) + " " +
                      preset->name + ".");
        if (completion)
            completion();
    });
    // A preset the device map lacks is not opened; its own status says so, and nothing is varied.
    return opened ? preset : std::nullopt;
}

} // namespace ostrel
