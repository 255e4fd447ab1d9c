#include "editor/session/EditorSession.h"

namespace ostrel {

void EditorSession::handleSysExArrival(const std::vector<uint8_t>&)
{
    // Incoming SysEx is decoded and dispatched by the reading lanes; until a lane owns replies,
    // nothing that arrives is for the session.
}

void EditorSession::handleChannelMessage(const std::vector<uint8_t>&)
{
    // Bank Select, Program Change and ADJUST feedback are taken by Follow PCM and the controls.
}

void EditorSession::handleRouteChange()
{
    const auto destination = transport->selectedDestinationID();
    if (destination != reading.lastVerboseObservedDestinationID)
        reading.lastVerboseObservedDestinationID = destination;
}

void EditorSession::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    // A new generation: whatever a load or read still in flight delivers is late from now on.
    ++reading.presetLoadGeneration;
    reading.inFlightPresetLoadGeneration.reset();
    reading.activePresetReadGeneration.reset();
    if (options.cancelsDeferredCreativeAction) {
        creative.pendingStartupCreativeRandomAction.reset();
        creative.pendingStartupCreativeRandomDecision = std::nullopt;
    }
    if (options.cancelsStartupRandomParameters)
        creative.pendingStartupRandomParametersAction.reset();
    if (options.cancelsCreativeProductProbe)
        creative.pendingCreativeProductProbe.reset();
    if (options.cancelsDeferredCreativeStart)
        creative.pendingCreativeRandomStart.reset();
}

} // namespace ostrel
