#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionPhases.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "editor/session/creative/CreativeActions.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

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

    // What the probe asks of the route identity and the editor around it; the root implements it.
    class Editor {
    public:
        virtual ~Editor() = default;

        virtual void publishUndoRedoState() = 0;
        virtual EditorHistoryState currentState() const = 0;
        virtual std::optional<PCMLibraryPreset> restorablePresetLocation(const EditorHistoryState& state) const = 0;
        // The device proved it is a VOR 91 on the selected route and Device ID.
        // The editor's sound is, or is based on, a preset in P5-P8.
        virtual bool holdsProtectedBank() const = 0;
        // None while one of the route's ends is not chosen.
        virtual std::optional<Route> selectedProofRoute() const = 0;
        // The MD-BT01 moving from the route kind `from` to the selected route, which keeps a proof.
        virtual bool isHandoffFrom(CreativeProductProofRouteClass from, bool sourceChanged,
                                   bool destinationChanged) const = 0;
    };

    // All three outlive the probe (the session owns them); `send` puts a request on the wire.
    CreativeProductProbe(SessionContext& context, DeviceLink& link, Editor& editor, CreativeActions& actions,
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
    Editor& editor_;
    CreativeActions& actions_;
    DeviceRequestLane lane_;
};

} // namespace ostrel
