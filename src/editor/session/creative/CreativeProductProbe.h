#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/presentation/EditorHistoryState.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class CreativeActions;
class CreativeHost;

// Asks the device to prove it is a VOR 91 before a Creative action leaves a sound that only a
// VOR 91 can reselect (P5-P8): one Effect Information request in the VOR 91 format on the request
// lane, answered within a short wait or not at all. The answer becomes a route proof through the
// session's ordinary reply intake, which then tells the probe.
//
// Phases: idle -> waiting for the proof (bounded; an MD-BT01 moving between its links keeps
//   waiting within the same deadline) -> the start goes again on a later turn | cancelled.
// The waiting start is parked with the Creative actions (it makes the row busy). Called by the
// Creative actions' start, by the reply intake, by route and Device ID changes and supersession;
// main thread only.
class CreativeProductProbe {
public:
    // The selected MIDI route as the probe remembers it.
    using Route = SelectedProductRoute;

    // All three outlive the probe (the session owns them); `send` puts a request on the wire.
    CreativeProductProbe(SessionContext& context, DeviceLink& link, CreativeHost& host, CreativeActions& actions,
                         MainQueue& queue, DeviceRequestLane::Send send);
    CreativeProductProbe(const CreativeProductProbe&) = delete;
    CreativeProductProbe& operator=(const CreativeProductProbe&) = delete;

    // Starts the probe when `action`, starting from `before`, needs the proof; true when the start
    // now waits for it (`resume` starts it again).
    bool identifyBeforeStart(const EditorHistoryState& before, const std::string& action,
                             std::function<void()> resume);
    // A reply proved the route: the waiting start goes again on a later turn.
    void proofArrived();
    // The route or the Device ID changed: true when the probe goes on across an MD-BT01 handoff.
    bool continueAcrossHandoff();
    void cancel(const std::string& reason);

private:
    void start(const std::string& action, const EditorHistoryState& before, std::function<void()> resume,
               const std::string& status, std::optional<Seconds> expiresAt);
    void timedOut(const std::string& action);
    void finish(const UUID& probeID);

    SessionContext& context_;
    DeviceLink& link_;
    CreativeHost& host_;
    CreativeActions& actions_;
    DeviceRequestLane lane_;
};

} // namespace ostrel
