#include "editor/presentation/CantorelKeyCommands.h"

#include "devicemap/DeviceMap.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/CreativeRandomAvailability.h"
#include "midi/AnyPCM91Transport.h"
#include "editor/session/EditorSession.h"
#include "platform/UserDefaults.h"

namespace ostrel {

CantorelMenuState CantorelKeyCommands::state() const
{
    CantorelMenuState state;
    state.preferredEditModeRaw = defaults_.stringValue(cantorelDetailModeKey, "simple");
    state.effectiveViewMode = presentation_.effectiveViewMode.get();
    state.zoomTier = presentation_.zoomTier.get();
    auto session = session_.lock();
    if (!session)
        return state;
    state.effectLoaded = session->effect().has_value();
    state.capturedComparisonSnapshotCount = session->capturedComparisonSnapshotCount();
    state.offlineMode = session->offlineMode();
    state.canRevertToLoadedPreset = session->canRevertToLoadedPreset();
    state.isReadingCurrentBuffer = session->isReadingCurrentBuffer();
    state.hasReceivedRegisterBanks = !session->registerBankCache().receivedBanks().empty();
    state.isCreativeRandomBusy = session->isCreativeRandomBusy();
    const auto map = session->deviceMap();
    state.creativeRandomUnavailable =
        creativeRandomUnavailableReason(state.offlineMode, session->transport().selectedDestinationID().has_value(),
                                        map && map->factoryEffect(0, 0).has_value());
    return state;
}

} // namespace ostrel
