#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <algorithm>

// Asking the device to prove it is a VOR 91 before a Creative action leaves a sound that only a
// VOR 91 can reselect: one Effect Information request in the VOR 91 format, answered within a short
// wait or not at all. The answer becomes a route proof through the ordinary reply intake.

namespace ostrel {

bool EditorSession::beginProductProbeIfNeeded(const EditorHistoryState& before, const std::string& action,
                                              std::function<void()> resume)
{
    if (isLivePCM91Proven() || restorablePresetLocation(before))
        return false;
    const auto protectedBank = [](const std::optional<PCMLibraryPreset>& preset) {
        return preset && preset->bank >= 5 && preset->bank <= 8;
    };
    const bool needsVOR91 = protectedBank(loadedLibraryPreset()) || protectedBank(identity.currentDevicePreset) ||
                            protectedBank(identity.addressableCreativeRestorePreset) ||
                            (activeFactoryBaseBank() && *activeFactoryBaseBank() >= 5 && *activeFactoryBaseBank() <= 8);
    if (!needsVOR91 || !selectedRouteKey())
        return false;
    if (const auto& pending = creative_.probe()) {
        setReadStatus(pending->action + " is already waiting for VOR 91 identification; " + action +
                      " was not started.");
        if (pending->action != action)
            setErrorText("Wait for " + pending->action + " to finish identifying the connected PCM before starting " +
                         action + ".");
        return true;
    }
    startCreativeProductProbe(action, before, std::move(resume), "Identifying VOR 91 before starting " + action + "…",
                              std::nullopt);
    return true;
}

void EditorSession::startCreativeProductProbe(const std::string& action, const EditorHistoryState& before,
                                              std::function<void()> resume, const std::string& status,
                                              std::optional<Seconds> expiresAt)
{
    const auto source = transport->selectedSourceID();
    const auto destination = transport->selectedDestinationID();
    if (!source || !destination) {
        setReadStatus(action + " was not started because the MIDI route is incomplete.");
        setErrorText(action + " was not started because " + routeUnavailableReason(true, true) + ".");
        return;
    }
    const Seconds now = mainQueue().now();
    const Seconds deadline = expiresAt.value_or(now + timings.creativeProductProofProbeTimeout);
    if (deadline <= now) {
        setReadStatus(action + " was not started because VOR 91 identification timed out during the MIDI handoff.");
        setErrorText(action +
                     " timed out while identifying VOR 91. Wait for the MIDI route to settle, then try again.");
        updateUndoRedoState();
        return;
    }
    PendingCreativeProductProbe probe;
    probe.id = makeToken();
    probe.route = *selectedRouteKey();
    probe.routeClass = currentProductProofRouteClass();
    probe.sourceID = *source;
    probe.destinationID = *destination;
    probe.deviceID = deviceID();
    probe.action = action;
    probe.before = before;
    probe.expiresAt = deadline;
    probe.resume = std::move(resume);
    creative_.startProbe(std::move(probe));
    setErrorText(std::nullopt);
    setReadStatus(status);
    updateUndoRedoState();

    PCM91SysEx::Message request;
    try {
        request = PCM91SysEx::requestEffectInformation(std::clamp(deviceID(), 0, 255), PCMProductID::pcm91, 0, 0);
    } catch (const std::exception& error) {
        cancelCreativeProductProbe("its identification request could not be constructed");
        setErrorText(action + " could not construct the VOR 91 identification request: " + error.what());
        return;
    }
    log(action + " PCM91 product probe: one Effect Information request");
    // The deadline counts from the first send and holds across an MD-BT01 handoff.
    DeviceRequestLane::Handlers on;
    on.failed = [this, action](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::sendFailed) {
            cancelCreativeProductProbe("its identification request could not be sent");
            setErrorText(action + " could not send the VOR 91 identification request: " + detail);
            return;
        }
        productProbeTimedOut(action);
    };
    on.unconfirmed = [this, action](int) { productProbeTimedOut(action); };
    productProbeLane.start(std::move(request),
                           {.sendConfirmationTimeout = std::max(timings.verboseModeCommandTimeout, deadline - now),
                            .responseTimeout = deadline - now,
                            .attempts = 1,
                            .retriesFailedSends = false,
                            .answerWait = DeviceRequestLane::AnswerWait::fromSend},
                           std::move(on));
}

void EditorSession::productProbeTimedOut(const std::string& action)
{
    cancelCreativeProductProbe("no matching product 0x11 response arrived before the timeout");
    setErrorText(action +
                 " timed out while identifying VOR 91. Factory banks P5–P8 remain protected; try again after the MIDI "
                 "route settles.");
}

void EditorSession::resumeProductProbeAfterProof()
{
    const auto& probe = creative_.probe();
    if (!probe || !isLivePCM91Proven())
        return;
    productProbeLane.answered();
    // Finished on a later turn, so the dispatcher is done with the reply before the action starts.
    asyncOnMain([id = probe->id](EditorSession& session) { session.finishProductProbe(id); });
}

void EditorSession::finishProductProbe(const UUID& probeID)
{
    if (!creative_.probe() || creative_.probe()->id != probeID)
        return;
    const auto& probe = *creative_.probe();
    const auto route = selectedRouteKey();
    if (!route || *route != probe.route)
        return cancelCreativeProductProbe("the MIDI route changed during identification");
    if (deviceID() != probe.deviceID)
        return cancelCreativeProductProbe("the Device ID changed during identification");
    if (currentHistoryState() != probe.before)
        return cancelCreativeProductProbe(
            "Read PCM was still establishing the current preset while identification was pending");
    if (!isLivePCM91Proven())
        return cancelCreativeProductProbe("the reply did not prove VOR 91 on the current route");
    const auto resume = creative_.takeProbe()->resume;
    productProbeLane.close();
    setErrorText(std::nullopt);
    updateUndoRedoState();
    if (resume)
        resume();
}

bool EditorSession::continueProductProbeAcrossHandoff(const PendingCreativeProductProbe& probe)
{
    const auto source = transport->selectedSourceID();
    const auto destination = transport->selectedDestinationID();
    if (deviceID() != probe.deviceID || !source || !destination ||
        !isMDBT01Handoff(probe.routeClass, currentProductProofRouteClass(), *source != probe.sourceID,
                         *destination != probe.destinationID))
        return false;
    // The same adapter on its other endpoints: the same action keeps waiting, within the same time.
    const PendingCreativeProductProbe old = probe;
    creative_.takeProbe();
    startCreativeProductProbe(old.action, old.before, old.resume,
                              old.action + " is waiting for VOR 91 identification after the MD-BT01 MIDI handoff…",
                              old.expiresAt);
    log("Continued " + old.action + " PCM91 product probe across the MD-BT01 direct/ALSA handoff");
    return true;
}

void EditorSession::cancelCreativeProductProbe(const std::string& reason)
{
    const auto probe = creative_.takeProbe();
    if (!probe)
        return;
    const std::string action = probe->action;
    productProbeLane.close();
    setReadStatus(action + " was not started because " + reason + ".");
    setErrorText(action + " stopped while identifying VOR 91 because " + reason +
                 ". Wait for the MIDI route and current preset to settle, then try again.");
    log("Cancelled Creative PCM91 product probe: " + reason);
    updateUndoRedoState();
}

} // namespace ostrel
