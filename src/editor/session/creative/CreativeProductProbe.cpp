/*
 * Holds a Creative start back while the device is asked once for its product, then runs the start
 * again or ends it with a status and an error. The waiting start is parked in CreativeActions, and
 * taking it out with takeProbe is what ends a wait, so a second ending finds nothing to end. The
 * reply is not parsed here: proofArrived looks at whether DeviceLink now counts the route as
 * proven, and finish checks on a later turn that nothing else has moved. An MD-BT01 handoff parks
 * the same start again under a new id and the old deadline.
 */
#include "editor/session/creative/CreativeProductProbe.h"

#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeHost.h"
#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <utility>

namespace ostrel {

CreativeProductProbe::CreativeProductProbe(SessionContext& context, DeviceLink& link, CreativeHost& host,
                                           CreativeActions& actions, MainQueue& queue, DeviceRequestLane::Send send)
    : context_(context), link_(link), host_(host), actions_(actions), lane_(queue, std::move(send))
{
}

bool CreativeProductProbe::identifyBeforeStart(const EditorHistoryState& before, const std::string& action,
                                               std::function<void()> resume)
{
    if (link_.isVOR91Proven() || context_.soundRecord().restorablePresetLocation(before))
        return false;
    // False does not promise that the action runs: CreativeActions::start goes on to
    // canRestoreExactly and may still refuse there.
    if (!host_.holdsProtectedBank() || !host_.selectedProofRoute())
        return false;
    // One probe waits at a time. The later start gets true, so its caller stops, and its `resume`
    // is dropped. Random FX pressed again while it waits shows the status; Wild FX pressed then
    // shows the error as well.
    if (const auto& pending = actions_.probe()) {
        context_.showStatus(pending->action + " is already waiting for VOR 91 identification; " + action +
                            " was not started.");
        if (pending->action != action)
            context_.showError("Wait for " + pending->action +
                               " to finish identifying the connected PCM before starting " + action + ".");
        return true;
    }
    start(action, before, std::move(resume), "Identifying VOR 91 before starting " + action + "…", std::nullopt);
    // True even when the probe ended at once: start has then told the user why, and the caller
    // must not go on.
    return true;
}

void CreativeProductProbe::start(const std::string& action, const EditorHistoryState& before,
                                 std::function<void()> resume, const std::string& status,
                                 std::optional<Seconds> expiresAt)
{
    const auto route = host_.selectedProofRoute();
    if (!route) {
        context_.showStatus(action + " was not started because the MIDI route is incomplete.");
        context_.showError(action + " was not started because " + link_.routeUnavailableReason(true, true) + ".");
        return;
    }
    const Seconds now = context_.now();
    // After a handoff the old deadline comes in, so a probe with a 2 s limit that moves after 1.5
    // s has 0.5 s left, not 2 s.
    const Seconds deadline = expiresAt.value_or(now + context_.timings().creativeProductProofProbeTimeout);
    // A handoff has already taken the old probe out, so cancel would find nothing; the messages
    // and the busy update are made here.
    if (deadline <= now) {
        context_.showStatus(action +
                            " was not started because VOR 91 identification timed out during the MIDI handoff.");
        context_.showError(action +
                           " timed out while identifying VOR 91. Wait for the MIDI route to settle, then try again.");
        context_.deviceBusyChanged();
        return;
    }
    PendingCreativeProductProbe probe;
    probe.id = context_.makeToken();
    probe.route = route->key;
    probe.routeClass = route->kind;
    probe.sourceID = route->sourceID;
    probe.destinationID = route->destinationID;
    probe.deviceID = context_.deviceID();
    probe.action = action;
    probe.before = before;
    probe.expiresAt = deadline;
    probe.resume = std::move(resume);
    // Parked before the request is built and sent, because the failure paths below go through
    // cancel, which acts on a parked probe.
    actions_.startProbe(std::move(probe));
    context_.clearError();
    context_.showStatus(status);
    context_.deviceBusyChanged();

    PCM91SysEx::Message request;
    try {
        request = PCM91SysEx::requestEffectInformation(std::clamp(context_.deviceID(), 0, 255), PCMProductID::pcm91,
                                                       0, 0);
    } catch (const std::exception& error) {
        // Cancel shows its general error first, so the more exact one has to follow it.
        cancel("its identification request could not be constructed");
        context_.showError(action + " could not construct the VOR 91 identification request: " + error.what());
        return;
    }
    context_.log(action + " PCM91 product probe: one Effect Information request");
    // The deadline counts from the first send and holds across an MD-BT01 handoff.
    DeviceRequestLane::Handlers on;
    on.failed = [this, action](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        // A failed send gets its own message with the detail; other failures of the lane count as
        // a missing answer.
        if (failure == DeviceRequestLane::Failure::sendFailed) {
            cancel("its identification request could not be sent");
            context_.showError(action + " could not send the VOR 91 identification request: " + detail);
            return;
        }
        timedOut(action);
    };
    on.unconfirmed = [this, action](int) { timedOut(action); };
    // One attempt, with the answer timed from the send. With 2 s left and a command timeout of 0.5
    // s both waits are 2 s; with 0.3 s left the confirmation may take 0.5 s, but the answer still
    // has 0.3 s.
    lane_.start(std::move(request),
                {.sendConfirmationTimeout = std::max(context_.timings().verboseModeCommandTimeout, deadline - now),
                 .responseTimeout = deadline - now,
                 .attempts = 1,
                 .retriesFailedSends = false,
                 .answerWait = DeviceRequestLane::AnswerWait::fromSend},
                std::move(on));
}

void CreativeProductProbe::timedOut(const std::string& action)
{
    cancel("no matching product 0x11 response arrived before the timeout");
    context_.showError(action + " timed out while identifying VOR 91. Factory banks P5–P8 remain protected; try again "
                                "after the MIDI route settles.");
}

void CreativeProductProbe::proofArrived()
{
    // Does nothing when no start waits, or when the reply left the route unproven.
    const auto& probe = actions_.probe();
    if (!probe || !link_.isVOR91Proven())
        return;
    lane_.answered();
    // Finished on a later turn, so the reply intake is done with the reply before the action starts.
    context_.after(0, [this, id = probe->id] { finish(id); });
}

void CreativeProductProbe::finish(const UUID& probeID)
{
    // The probe may have been cancelled, or parked again under a new id by a handoff, since this
    // turn was queued.
    if (!actions_.probe() || actions_.probe()->id != probeID)
        return;
    const auto& probe = *actions_.probe();
    const auto route = host_.selectedProofRoute();
    if (!route || route->key != probe.route)
        return cancel("the MIDI route changed during identification");
    if (context_.deviceID() != probe.deviceID)
        return cancel("the Device ID changed during identification");
    // The proof was asked for a start from this exact editor state. If the state has changed
    // meanwhile, the action would begin from another sound.
    if (context_.currentState() != probe.before)
        return cancel("Read PCM was still establishing the current preset while identification was pending");
    if (!link_.isVOR91Proven())
        return cancel("the reply did not prove VOR 91 on the current route");
    // Taken out before `resume` runs, since that enters CreativeActions::start again and must not
    // meet its own parked probe.
    const auto resume = actions_.takeProbe()->resume;
    lane_.close();
    context_.clearError();
    context_.deviceBusyChanged();
    if (resume)
        resume();
}

bool CreativeProductProbe::continueAcrossHandoff()
{
    const auto& pending = actions_.probe();
    const auto route = host_.selectedProofRoute();
    // False leaves the probe parked as it is; ending it is then up to the caller.
    if (!pending || context_.deviceID() != pending->deviceID || !route ||
        !host_.isHandoffFrom(pending->routeClass, route->sourceID != pending->sourceID,
                             route->destinationID != pending->destinationID))
        return false;
    // The same adapter on its other endpoints: the same action keeps waiting, within the same time.
    const PendingCreativeProductProbe old = *pending;
    // Taken without cancel, so no stop message appears. This empties what `pending` refers to,
    // hence the copy in `old`.
    actions_.takeProbe();
    start(old.action, old.before, old.resume,
          old.action + " is waiting for VOR 91 identification after the MD-BT01 MIDI handoff…", old.expiresAt);
    context_.log("Continued " + old.action + " PCM91 product probe across the MD-BT01 direct/ALSA handoff");
    return true;
}

void CreativeProductProbe::cancel(const std::string& reason)
{
    // With nothing parked this is a silent no-op, so it can be called whether or not a start
    // waits. Otherwise the parked `resume` is dropped unrun.
    const auto probe = actions_.takeProbe();
    if (!probe)
        return;
    const std::string action = probe->action;
    lane_.close();
    context_.showStatus(action + " was not started because " + reason + ".");
    context_.showError(action + " stopped while identifying VOR 91 because " + reason +
                       ". Wait for the MIDI route and current preset to settle, then try again.");
    context_.log("Cancelled Creative PCM91 product probe: " + reason);
    context_.deviceBusyChanged();
}

} // namespace ostrel
