#include "editor/session/EditorSession.h"

#include <algorithm>

namespace ostrel {

void EditorSession::startRouteReadinessObservation()
{
    reading.routingObservation = transport->objectWillChange().connect([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->asyncOnMain([](EditorSession& session) { session.handleRouteReadinessChange(); });
    });
}

void EditorSession::handleRouteReadinessChange()
{
    auto& r = reading;
    if (offlineMode())
        return;
    if (!transport->isRouteBound() || !transport->isRoutingReady()) {
        const bool bound = transport->isRouteBound();
        if (r.automaticReadStartedForConnection)
            handleConnectionLost();
        retireStartupRead(bound ? "the MIDI route is not verified" : "the MIDI route is no longer bound", false, false);
        const std::string reason = bound ? "the MIDI route is not yet verified"
                                         : "the MIDI route became unavailable while the current state was being read";
        creativeStartup_.cancelQuestion(reason, true);
        randomParameters_.cancel(reason, true);
        undoRedo_.refresh();
        r.automaticReadStartedForConnection = false;
        if (bound)
            transport->beginRouteRoundTripVerification(uint8_t(std::clamp(deviceID(), 0, 255)));
        return;
    }
    if (proof_.routeKey() != selectedRouteKey())
        handOffProductProofToSelectedRoute();
    if (r.automaticReadStartedForConnection)
        return;
    r.automaticReadStartedForConnection = true;
    const UUID operation = makeToken();
    r.startupReadOperationID = operation;
    // A previous item is replaced, not cancelled: its identity check makes it harmless.
    r.pendingAutomaticRead = mainQueue().asyncAfter(timings.automaticReadDelay, [weak = weak_from_this(), operation] {
        if (auto self = weak.lock())
            self->runAutomaticRead(operation);
    });
}

void EditorSession::handOffProductProofToSelectedRoute()
{
    proof_.handOffToSelectedRoute();
}

void EditorSession::handleRouteChange()
{
    if (const auto& probe = creative_.probe()) {
        const auto route = selectedRouteKey();
        const bool stays = route && *route == probe->route && probe->deviceID == deviceID();
        if (!stays && !creativeProbe_.continueAcrossHandoff())
            creativeProbe_.cancel("the MIDI route changed");
    }
    if (creative_.deferredStart() && !selectedRouteKey())
        creativeStartup_.cancelParkedStart("the MIDI route disconnected");
    if (const auto& context = metadataContext_.live()) {
        if (context->sourceID != transport->selectedSourceID() ||
            context->destinationID != transport->selectedDestinationID()) {
            stopMetadataDiscovery();
            softRows_.reset(true);
            metadataResets_.forgetLive();
            publishSoftRowDescriptors({});
            displayTexts_.setValuesAreTheDevicesOwn(false);
            rebuildEditorMetadata();
            publishMetadataDiscoveryStatus("Connect and read PCM metadata for this MIDI route");
            setMetadataProgress(0);
        }
    }
    // Restores owed to a destination go out when it is selected again. Only a change of the
    // destination counts: every send announces a transport change, and a failing output would
    // otherwise have its deferred restores resent without pause.
    const auto destination = transport->selectedDestinationID();
    if (destination == reading.lastVerboseObservedDestinationID)
        return;
    reading.lastVerboseObservedDestinationID = destination;
    verbose_.flushDeferredRestores();
}

void EditorSession::handleConnectionLost()
{
    auto& r = reading;
    if (r.stateBeforeConnectionLoss || !effect() || !identity_.loadedEffectBaseline())
        return;
    r.stateBeforeConnectionLoss = KeptEdit{*effect(), *identity_.loadedEffectBaseline(), currentSoundPresetLocation()};
    setReadStatus("VOR 91 disconnected · the editor keeps the edited sound.");
    log("VOR 91 connection lost; the editor keeps the edited state");
}

bool EditorSession::retireStartupRead(const std::string& reason, bool keepsAutomaticReadStarted, bool showsStatus)
{
    auto& r = reading;
    if (!r.startupReadOperationID)
        return false;
    const auto& quiescence = r.pendingPresetReadQuiescence;
    const bool quiescenceOwned = quiescence && quiescence->owner == PresetReadQuiescenceOwner::startupRead;
    const bool onlyScheduled = r.pendingAutomaticRead && !r.startupReadActiveToken && !quiescenceOwned;
    if (r.pendingAutomaticRead) {
        r.pendingAutomaticRead->cancel();
        r.pendingAutomaticRead.reset();
    }
    const bool ownsLane = r.startupReadActiveToken && r.startupReadActiveToken == r.activeReadToken;
    if (quiescenceOwned)
        quiescence_.drop();
    if (ownsLane) {
        reads_.setToken(std::nullopt);
        setIsReadingCurrentBuffer(false);
    }
    // Replies of a read that went out may still come: the next read waits for a quiet lane.
    if (!onlyScheduled) {
        quiescence_.setRetiredReadMayAnswer(true);
        extendUnsolicitedSingleEffectWindow();
    }
    r.startupReadActiveToken.reset();
    r.startupReadOperationID.reset();
    if (keepsAutomaticReadStarted)
        r.automaticReadStartedForConnection = true;
    if (showsStatus)
        setReadStatus("Startup Read PCM was stopped because " + reason + ".");
    log("Retired startup Current Edit Buffer read: " + reason);
    return true;
}

void EditorSession::runAutomaticRead(const UUID& operationID)
{
    auto& r = reading;
    if (r.startupReadOperationID != operationID)
        return;
    r.pendingAutomaticRead.reset();
    transport->refreshEndpoints();
    if (!transport->isRoutingReady()) {
        r.startupReadOperationID.reset();
        r.automaticReadStartedForConnection = false;
        return;
    }
    if (offline_.soundAwaitsSend()) {
        if (offline_.changesAwaitCompare() && effect() && identity_.loadedEffectBaseline()) {
            offline_.setChangesAwaitCompare(false);
            r.stateBeforeConnectionLoss =
                KeptEdit{*effect(), *identity_.loadedEffectBaseline(), currentSoundPresetLocation()};
            r.connectionLossRecoveryReason = PCMStateRecovery::Reason::offlineSound;
            log("The editor holds offline changes the PCM has not received: reading the PCM to compare");
        } else {
            r.startupReadOperationID.reset();
            creativeStartup_.cancelQuestion("the editor holds an offline sound", true);
            randomParameters_.cancel("the editor holds an offline sound", true);
            undoRedo_.refresh();
            log("Skipped the automatic Read PCM: the editor holds an offline sound the PCM has not received");
            return;
        }
    }
    if (isReadingCurrentBuffer()) {
        if (const auto& waiting = creative_.startupRandomParameters();
            waiting && !waiting->expectedReadToken && r.activeReadToken)
            creative_.expectRandomParametersRead(r.activeReadToken);
        r.startupReadOperationID.reset();
        r.startupReadActiveToken.reset();
        log("Retired the scheduled startup Read PCM because another read already owns the route");
        return;
    }
    beginStartupRead(operationID);
}

void EditorSession::beginStartupRead(const UUID& operationID)
{
    auto& r = reading;
    if (r.startupReadOperationID != operationID)
        return;
    const bool laneQuiet = !r.activeReadToken && !r.activePresetReadGeneration && !r.pendingPresetReadQuiescence &&
                           !inboundLaneIsBusy() && !ingress_.quarantinesExpiredRead();
    const bool needsQuiescence = !laneQuiet || mainQueue().now() < ingress_.unsolicitedEffectsIgnoredUntil() ||
                                 r.retiredStartupReadRequiresQuiescence;
    supersedePresetOperations(
        {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = true});
    if (r.startupReadOperationID != operationID)
        return;
    dropPendingLibraryLoad();
    setReadStatus("Reading the VOR 91 state at startup…");
    if (needsQuiescence) {
        PendingPresetReadQuiescence request;
        request.owner = PresetReadQuiescenceOwner::startupRead;
        request.ownerID = operationID;
        beginPresetReadQuiescence(std::move(request));
        return;
    }
    const UUID token = reads_.arm(std::nullopt, std::nullopt, false);
    r.startupReadActiveToken = token;
    if (const auto& waiting = creative_.startupRandomParameters(); waiting && !waiting->expectedReadToken)
        creative_.expectRandomParametersRead(token);
}

} // namespace ostrel
