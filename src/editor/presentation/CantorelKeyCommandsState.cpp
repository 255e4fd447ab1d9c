/*
 * Gathers the stored preference, the presentation model's view and zoom, and the session's flags
 * into one plain value, from which the menus derive what they show.
 */
#include "editor/presentation/CantorelKeyCommands.h"

#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/CreativeRandomAvailability.h"
#include "editor/session/EditorSessionView.h"
#include "platform/UserDefaults.h"

namespace ostrel {

CantorelMenuState CantorelKeyCommands::state() const
{
    CantorelMenuState state;
    state.preferredEditModeRaw = defaults_.stringValue(cantorelDetailModeKey, "simple");
    state.effectiveViewMode = presentation_.effectiveViewMode.get();
    state.zoomTier = presentation_.zoomTier.get();
    // Without a session the edit mode, view mode and zoom tier are still real; the remaining
    // fields keep their defaults, so no effect counts as loaded.
    auto session = session_.lock();
    if (!session)
        return state;
    state.effectLoaded = session->effect().has_value();
    state.capturedComparisonSnapshotCount = session->capturedComparisonSnapshotCount();
    state.offlineMode = session->offlineMode();
    state.canRevertToLoadedPreset = session->canRevertToLoadedPreset();
    state.isReadingCurrentBuffer = session->isReadingCurrentBuffer();
    state.hasReceivedRegisterBanks = session->hasReceivedRegisterBanks();
    state.isCreativeRandomBusy = session->isCreativeRandomBusy();
    // Both reasons read offlineMode from the field filled above, and the second also reads
    // effectLoaded, so these two steps must stay after those assignments.
    state.creativeRandomUnavailable = creativeRandomUnavailableReason(
        state.offlineMode, session->hasMIDIDestination(), session->opensFactoryPresetsOffline());
    state.randomParametersUnavailable = randomParametersUnavailableReason(
        state.offlineMode, state.effectLoaded, session->hasRandomizableParameterRanges());
    return state;
}

} // namespace ostrel
