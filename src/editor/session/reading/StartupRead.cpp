/*
 * Schedules and runs the automatic read of the device's state for a connection, and holds the
 * edits its reply is compared with. A ready route leads from readinessChanged through a delay to
 * runScheduled and begin, which arms the read or queues it behind the quiet wait. operation_ names
 * the attempt from scheduling to its end, and the deferred steps give up when it no longer
 * matches; token_ is set once a read is armed. readForConnection_ keeps further transport changes
 * from scheduling a second read, and retire undoes whichever stage was reached.
 */
#include "editor/session/reading/StartupRead.h"

#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingHost.h"

#include <utility>

namespace ostrel {

StartupRead::StartupRead(SessionContext& context, DeviceLink& link, ReadingHost& host, CurrentEditBufferReads& reads,
                         ReadQuiescence& quiescence, SysExIngress& ingress)
    : context_(context), link_(link), host_(host), reads_(reads), quiescence_(quiescence), ingress_(ingress)
{
}

void StartupRead::observeRoute()
{
    // Noted before the first change is seen, so that change is compared with the destination
    // selected at the start.
    destination_ = link_.selectedDestination();
    // The transport announces before it changes: the route is looked at one turn later.
    routeObservation_ = host_.observeTransport([this] { routeChanged(); });
}

void StartupRead::observeReadiness()
{
    readinessObservation_ = host_.observeTransport([this] { readinessChanged(); });
}

void StartupRead::routeChanged()
{
    host_.routeChanged();
    // Restores owed to a destination go out when it is selected again. Only a change of the
    // destination counts: every send announces a transport change, and a failing output would
    // otherwise have its deferred restores resent without pause.
    const auto destination = link_.selectedDestination();
    if (destination == destination_)
        return;
    destination_ = destination;
    host_.flushVerboseRestores();
}

void StartupRead::readinessChanged()
{
    if (link_.isOffline())
        return;
    // Transport changes on a route that stays down come through here again. By then the flag is
    // false and retire finds no operation, so no edit is kept twice, but the start-up actions are
    // cancelled again and a bound route is asked to verify again.
    if (!host_.routeIsBound() || !host_.routeIsReady()) {
        const bool bound = host_.routeIsBound();
        // Must run before the flag is cleared below: a route that had no read scheduled was not a
        // connection to lose.
        if (readForConnection_)
            connectionLost();
        retire(bound ? "the MIDI route is not verified" : "the MIDI route is no longer bound", false, false);
        const std::string reason = bound ? "the MIDI route is not yet verified"
                                         : "the MIDI route became unavailable while the current state was being read";
        host_.cancelStartupActions(reason);
        readForConnection_ = false;
        if (bound)
            host_.verifyRoute();
        return;
    }
    host_.handOffProductProof();
    if (readForConnection_)
        return;
    // Set when the read is scheduled, not when it is answered, so the transport changes announced
    // by the read's own sends do not schedule another.
    readForConnection_ = true;
    const UUID operation = context_.makeToken();
    operation_ = operation;
    // A previous item is replaced, not cancelled: its identity check makes it harmless.
    scheduled_ =
        context_.afterCancellable(context_.timings().automaticReadDelay, [this, operation] { runScheduled(operation); });
}

void StartupRead::rearm()
{
    // On a route that is not ready the flag stays, because readinessChanged needs it to decide
    // whether the edited sound is kept, and clears it afterwards.
    if (host_.routeIsReady())
        readForConnection_ = false;
    readinessChanged();
}

void StartupRead::runScheduled(const UUID& operation)
{
    if (operation_ != operation)
        return;
    // From here retire no longer sees a read that is merely scheduled.
    scheduled_.reset();
    host_.refreshEndpoints();
    // The refresh can find the route gone. Clearing the flag lets the next ready route schedule
    // its read.
    if (!host_.routeIsReady()) {
        operation_.reset();
        readForConnection_ = false;
        return;
    }
    // Adopting the device's buffer would replace an offline sound, so the read goes on only when
    // its changes could be set aside for comparison. When it is skipped the flag stays set, and
    // this connection is not read again until rearm or a lost route clears it.
    if (link_.offlineSoundAwaitsSend()) {
        if (auto kept = host_.takeOfflineChangesToCompare()) {
            lostEdit_ = std::move(kept);
            lossReason_ = PCMStateRecovery::Reason::offlineSound;
            context_.log("The editor holds offline changes the PCM has not received: reading the PCM to compare");
        } else {
            operation_.reset();
            host_.cancelStartupActions("the editor holds an offline sound");
            context_.log("Skipped the automatic Read PCM: the editor holds an offline sound the PCM has not received");
            return;
        }
    }
    if (host_.isReading()) {
        // The read already under way stands in for this one, so an action waiting for the start-up
        // state is offered its token.
        if (reads_.token())
            host_.offerReadToRandomParameters(reads_.token());
        operation_.reset();
        token_.reset();
        context_.log("Retired the scheduled startup Read PCM because another read already owns the route");
        return;
    }
    begin(operation);
}

void StartupRead::begin(const UUID& operation)
{
    if (operation_ != operation)
        return;
    const bool waitsForQuiet = !quiescence_.mayReadWithoutWaiting(true);
    host_.supersedeForStartupRead();
    // Superseding the other operations can retire this one too; going on would arm a read that no
    // operation owns.
    if (operation_ != operation)
        return;
    host_.dropPendingLibraryLoad();
    context_.showStatus("Reading the VOR 91 state at startup…");
    // token_ stays empty during the wait. The quiet wait starts the read later and reports its
    // token through readArmed.
    if (waitsForQuiet) {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::startupRead;
        request.ownerID = operation;
        quiescence_.begin(std::move(request));
        return;
    }
    token_ = reads_.arm(std::nullopt, std::nullopt, false);
    host_.offerReadToRandomParameters(token_);
}

bool StartupRead::retire(const std::string& reason, bool keepsReadForConnection, bool showsStatus)
{
    if (!operation_)
        return false;
    const auto& waiting = quiescence_.pending();
    const bool waitIsOurs = waiting && waiting->owner == PresetReadQuiescenceOwner::startupRead;
    // Worked out before cancelScheduled empties scheduled_. A read that never left the delay has
    // no replies to come, so it needs no quiet lane afterwards.
    const bool onlyScheduled = scheduled_ && !token_ && !waitIsOurs;
    cancelScheduled();
    // Another read may have taken the lane since; its token and reading state are then left alone.
    const bool ownsLane = token_ && token_ == reads_.token();
    if (waitIsOurs)
        quiescence_.drop();
    if (ownsLane) {
        reads_.setToken(std::nullopt);
        host_.setReading(false);
    }
    // Replies of a read that went out may still come: the next read waits for a quiet lane.
    if (!onlyScheduled) {
        quiescence_.setRetiredReadMayAnswer(true);
        ingress_.ignoreUnsolicitedEffectsFor(reads_.drainInterval());
    }
    end();
    // Sets the flag but never clears it; a caller that wants the connection read again clears it
    // itself, as readinessChanged does.
    if (keepsReadForConnection)
        readForConnection_ = true;
    if (showsStatus)
        context_.showStatus("Startup Read PCM was stopped because " + reason + ".");
    context_.log("Retired startup Current Edit Buffer read: " + reason);
    return true;
}

bool StartupRead::cancelScheduled()
{
    if (!scheduled_)
        return false;
    scheduled_->cancel();
    scheduled_.reset();
    return true;
}

void StartupRead::end()
{
    token_.reset();
    operation_.reset();
}

void StartupRead::connectionLost()
{
    // The first edit kept stands, so a second loss before the next reply does not replace it.
    if (lostEdit_)
        return;
    auto kept = host_.editToKeep();
    if (!kept)
        return;
    lostEdit_ = std::move(kept);
    context_.showStatus("VOR 91 disconnected · the editor keeps the edited sound.");
    context_.log("VOR 91 connection lost; the editor keeps the edited state");
}

void StartupRead::keepEdit(KeptEdit edit, PCMStateRecovery::Reason reason)
{
    if (lostEdit_)
        return;
    lostEdit_ = std::move(edit);
    lossReason_ = reason;
}

void StartupRead::forgetKeptEdits()
{
    restoredEdit_.reset();
    lostEdit_.reset();
    // connectionLost stores its edit without a reason and relies on this value. It holds whenever
    // lostEdit_ is empty, since the other places that fill lostEdit_ set the reason along with it.
    lossReason_ = PCMStateRecovery::Reason::reconnected;
}

} // namespace ostrel
