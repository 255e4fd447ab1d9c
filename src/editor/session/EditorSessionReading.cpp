#include "editor/session/EditorSession.h"

#include "editor/session/SessionSendErrors.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

double EditorSession::readDrainInterval() const
{
    return std::max(timings.readTimeoutDelay, 0.05);
}

void EditorSession::extendUnsolicitedSingleEffectWindow()
{
    auto& until = reading.ignoreUnsolicitedSingleEffectUntil;
    until = std::max(until, mainQueue().now() + readDrainInterval());
}

void EditorSession::dropPendingLibraryLoad()
{
    library.isLoadingLibraryPreset = false;
    library.pendingLibraryLoadCompletion = nullptr; // dropped, never called
    library.pendingLibraryPreset.reset();
}

void EditorSession::closeLibraryPresetLoadLane()
{
    exchangeOperationToken(std::nullopt, library.libraryLoadToken,
                           [this](const std::optional<UUID>& old) { endLibraryPresetLoad(old); });
    dropPendingLibraryLoad();
}

void EditorSession::setActiveReadToken(std::optional<UUID> token)
{
    const std::optional<UUID> previous = reading.activeReadToken;
    reading.activeReadToken = std::move(token);
    resetActiveRead(previous);
}

void EditorSession::resetActiveRead(const std::optional<UUID>& previousToken)
{
    auto& r = reading;
    releaseVerboseSuppression(previousToken, r.activeReadToken);
    if (previousToken == r.activeReadToken)
        return;
    currentEditBufferReadLane.close();
    r.activeReadRequestSentToken.reset();
    r.activeReadRequestRoutes.clear();
    r.activeReadRequestEnqueuedCount = 0;
    r.activeReadRequestConfirmedCount = 0;
    r.activeReadRequestFailedCount = 0;
    r.activeReadRetriesQualifiedFollowOnce = false;
    r.readIngressBaselineWasCaptured = false;
    r.activeReadRouteVerificationGeneration.reset();
}

std::vector<CurrentBufferReadAttempt> EditorSession::currentBufferReadAttempts(std::optional<PCMProductID> product,
                                                                               std::optional<uint8_t> deviceIDOverride,
                                                                               bool retriesQualifiedFollowOnce) const
{
    const auto configured = uint8_t(std::clamp(deviceID(), 0, 255));
    if (product) {
        const uint8_t id = deviceIDOverride.value_or(configured);
        std::vector<CurrentBufferReadAttempt> attempts{{*product, id, "quiesced target, configured ID"}};
        if (retriesQualifiedFollowOnce)
            attempts.push_back({*product, id, "settled external Follow retry"});
        return attempts;
    }
    // A route proven to be a PCM 90 is asked in its own format first.
    const bool provenPCM90 = routeProof.creativeRandomProductProofRouteKey == selectedRouteKey() &&
                             routeProof.confirmedLiveProductForCreativeRandom == PCMProductID::pcm90;
    const PCMProductID probe = provenPCM90 ? PCMProductID::pcm90 : PCMProductID::pcm91;
    const PCMProductID alternate = provenPCM90 ? PCMProductID::pcm91 : PCMProductID::pcm90;
    return {{probe, configured, "route-probe format, configured ID"},
            {alternate, configured, "alternate format, configured ID"},
            {probe, 127, "route-probe format, All Devices"},
            {alternate, 127, "alternate format, All Devices"}};
}

UUID EditorSession::armCurrentEditBufferRead(std::optional<PCMProductID> product,
                                             std::optional<uint8_t> deviceIDOverride, bool retriesQualifiedFollowOnce)
{
    auto& r = reading;
    if (r.quarantinesExpiredPresetReadIngress && !inboundLaneIsBusy()) {
        r.quarantinesExpiredPresetReadIngress = false;
        log("Cleared expired ingress quarantine at a confirmed decoder-idle boundary");
    }
    if (r.pendingFollowPresetRead) {
        r.pendingFollowPresetRead->cancel();
        r.pendingFollowPresetRead.reset();
    }
    supersedeLibraryPresetRequest();
    registerBanks_.end();
    pauseCompetingRequestsForRead();

    const UUID token = makeToken();
    setActiveReadToken(token);
    r.activeReadRetriesQualifiedFollowOnce = retriesQualifiedFollowOnce && product.has_value();
    setIsReadingCurrentBuffer(true);
    setReadStatus(fmt::format("Waiting for VOR 91 response on Device ID {}…", deviceID()));
    log("Current Edit Buffer read armed; ingress counting will start when the first Data Request is actually "
        "enqueued · " +
        transport->inputFramingDiagnostics());
    sendReadAttempt(token, currentBufferReadAttempts(product, deviceIDOverride, retriesQualifiedFollowOnce), 0);
    return token;
}

void EditorSession::sendReadAttempt(const UUID& token, const std::vector<CurrentBufferReadAttempt>& attempts,
                                    size_t index)
{
    if (reading.activeReadToken != token || index >= attempts.size())
        return;
    const CurrentBufferReadAttempt& attempt = attempts[index];
    setReadStatus(fmt::format("Read attempt {}/{}: product {:02X}, ID {}…", index + 1, attempts.size(),
                              rawValue(attempt.product), attempt.deviceID));
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::requestCurrentEditBuffer(attempt.deviceID, attempt.product);
    } catch (const std::exception& error) {
        readStartFailed(token, "the Current Edit Buffer request was not sent because it could not be built",
                        "Read PCM request was not sent because it could not be built.", error.what());
        return;
    }
    const VerboseSuppressionRoute route{attempt.product, attempt.deviceID, transport->selectedSourceID(),
                                        transport->selectedDestinationID()};
    beginVerboseSuppression(
        token, route,
        [weak = weak_from_this(), token, route, message, index, attempts](const VerboseSuppressionOutcome& outcome) {
            if (auto self = weak.lock())
                self->startCurrentEditBufferRequest(outcome, token, route, message, index, attempts);
        });
}

void EditorSession::endPresetLoadsAndReads()
{
    // A new generation: whatever a load or read still in flight delivers is late from now on.
    auto& r = reading;
    ++r.presetLoadGeneration; // wraps at the top of the range
    r.inFlightPresetLoadGeneration.reset();
    r.presetLoadGenerationRequiringReadQuiescence.reset();
    r.committedProgramRecallGeneration.reset();
    r.activePresetReadGeneration.reset();
    setActiveReadToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    closeLibraryPresetLoadLane();
}

void EditorSession::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    auto& r = reading;
    if (!options.preservesStartupActions) {
        cancelDeferredCreativeActions("another preset or read operation superseded it", true);
        cancelStartupRandomParameters("another preset or read operation superseded it", true);
        updateUndoRedoState();
    }
    if (options.cancelsCreativeWork) {
        cancelCreativeProductProbe("another preset/read operation superseded it");
        cancelDeferredCreativeStart("another preset or read operation superseded it");
    }
    if (r.activeReadToken || r.activePresetReadGeneration || isReadingCurrentBuffer() ||
        r.pendingPresetReadQuiescence) {
        extendUnsolicitedSingleEffectWindow();
        log("Cancelled a Current Edit Buffer reply lane and quarantined its late tail");
    }
    restore_.abandon();
    nativeRecall_.forget();

    const bool recallWasCommitted = r.committedProgramRecallGeneration.has_value();
    endPresetLoadsAndReads();
    r.pendingPresetReadQuiescence.reset();
    r.pendingAmbiguousProgramSelection.reset();
    if (options.cancelsCreativeWork)
        retireCreativeTransactionForRead(std::nullopt);
    if (recallWasCommitted && options.disarmsCommittedRecall)
        disarmPresetIdentityAfterFailedRead();
    updateUndoRedoState();
}

void EditorSession::startCurrentEditBufferRequest(const VerboseSuppressionOutcome& outcome, const UUID& token,
                                                  const VerboseSuppressionRoute& requested,
                                                  const std::vector<uint8_t>& message, size_t index,
                                                  const std::vector<CurrentBufferReadAttempt>& attempts,
                                                  bool waitsForQuietMetadata)
{
    auto& r = reading;
    if (r.activeReadToken != token)
        return;
    if (waitsForQuietMetadata &&
        holdForQuietMetadataReplies(
            "Current Edit Buffer request", token,
            [token](const EditorSession& session) { return session.reading.activeReadToken == token; },
            [=](EditorSession& session) {
                session.startCurrentEditBufferRequest(outcome, token, requested, message, index, attempts, false);
            }))
        return;
    const VerboseSuppressionError routeChanged(VerboseSuppressionError::Kind::destinationChanged);
    VerboseSuppressionRoute route = requested;
    if (outcome.route) {
        route = *outcome.route;
    } else if (!routeIsStillSelected(requested)) {
        readStartFailed(token,
                        "the Current Edit Buffer request was not sent because the MIDI route changed while "
                        "verbose-mode preparation was pending",
                        "Read PCM request was not sent because the MIDI route changed.", routeChanged.what());
        return;
    } else {
        setReadStatus("Verbose display traffic could not be suspended; sending the Read PCM request anyway…");
        log("Verbose mode 0 was not confirmed (" + outcome.error.errorDescription() +
            "); continuing with the Current Edit Buffer request on the unchanged MIDI route");
    }
    if (!routeIsStillSelected(route)) {
        readStartFailed(token, "the Current Edit Buffer request was not sent because the MIDI destination changed",
                        "Read PCM request was not sent because the MIDI destination changed.", routeChanged.what());
        return;
    }
    if (!r.readIngressBaselineWasCaptured) {
        r.readStartRawByteCount = transport->exactTotalRawBytesReceived();
        r.readStartPacketCount = transport->exactTotalPacketsReceived();
        r.readStartMessageCount = transport->exactTotalSysExMessagesReceived();
        r.activeReadRouteVerificationGeneration = transport->routeVerificationGeneration();
        r.readIngressBaselineWasCaptured = true;
        log("Current Edit Buffer ingress baseline captured immediately before Data Request enqueue");
    }
    if (std::find(r.activeReadRequestRoutes.begin(), r.activeReadRequestRoutes.end(), route) ==
        r.activeReadRequestRoutes.end())
        r.activeReadRequestRoutes.push_back(route);
    r.activeReadRequestSentToken = token;
    ++r.activeReadRequestEnqueuedCount;

    // Each attempt is given 1.75 s from its send, answered or not; a confirmation only counts
    // towards the diagnosis of a silent device.
    const CurrentBufferReadAttempt attempt = attempts[index];
    const auto next = [this, token, attempts, index] { continueReadAttempts(token, attempts, index + 1, 0); };
    DeviceRequestLane::Handlers on;
    on.sent = [this, index, attempt](int) {
        ++reading.activeReadRequestConfirmedCount;
        log(fmt::format("Sent read attempt {}: {}, product {:02X}, ID {}", index + 1, attempt.label,
                        rawValue(attempt.product), attempt.deviceID));
    };
    on.failed = [this, index, next](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            next();
            return;
        }
        ++reading.activeReadRequestFailedCount;
        log(fmt::format("MIDI output did not confirm Current Edit Buffer request {}: {}", index + 1, detail));
        auto& lane = currentEditBufferReadLane;
        lane.afterQuiet(std::max(0.0, lane.attemptSentAt() + timings.readAttemptDelay - mainQueue().now()), next);
    };
    on.unconfirmed = [next](int) { next(); };
    currentEditBufferReadLane.start(message,
                                    {.sendConfirmationTimeout = timings.readAttemptDelay,
                                     .responseTimeout = timings.readAttemptDelay,
                                     .attempts = 1,
                                     .retriesFailedSends = false,
                                     .answerWait = DeviceRequestLane::AnswerWait::fromSend},
                                    std::move(on));
}

void EditorSession::continueReadAttempts(const UUID& token, const std::vector<CurrentBufferReadAttempt>& attempts,
                                         size_t next, int waitRounds)
{
    if (reading.activeReadToken != token)
        return;
    const bool dumpArriving = transport->isReceivingSysEx() || transport->bufferedSysExByteCount() >= 1;
    // A dump on its way is given up to 12 s before the next request could cross it.
    if (dumpArriving && waitRounds <= 23) {
        setReadStatus(fmt::format("Receiving PCM dump… {} bytes buffered", transport->bufferedSysExByteCount()));
        currentEditBufferReadLane.afterQuiet(0.5, [this, token, attempts, next, waitRounds] {
            continueReadAttempts(token, attempts, next, waitRounds + 1);
        });
        return;
    }
    if (next < attempts.size())
        sendReadAttempt(token, attempts, next);
    else
        currentEditBufferReadLane.afterQuiet(timings.readTimeoutDelay, [this, token] { readTimedOut(token); });
}

void EditorSession::endFailedRead(std::optional<uint64_t> generation, bool clearsTokenFirst)
{
    if (clearsTokenFirst)
        setActiveReadToken(std::nullopt);
    cancelPresetReadLane(generation, true);
    setActiveReadToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    registerStore_.forgetCopy();
    dropPendingLibraryLoad();
}

void EditorSession::readTimedOut(const UUID& token)
{
    auto& r = reading;
    if (r.activeReadToken != token)
        return;
    const int enqueued = r.activeReadRequestEnqueuedCount;
    const int confirmed = r.activeReadRequestConfirmedCount;
    const int failed = r.activeReadRequestFailedCount;
    int64_t bytes = 0, packets = 0, messages = 0;
    if (r.readIngressBaselineWasCaptured) {
        bytes = transport->exactTotalRawBytesReceived() - r.readStartRawByteCount;
        packets = transport->exactTotalPacketsReceived() - r.readStartPacketCount;
        messages = transport->exactTotalSysExMessagesReceived() - r.readStartMessageCount;
    }
    const int64_t buffered = transport->bufferedSysExByteCount();
    log(fmt::format(
        "Current Edit Buffer ingress timeout · packets={}, MIDI-bytes={}, complete-SysEx={}, buffered={}; {}", packets,
        bytes, messages, buffered, transport->inputFramingDiagnostics()));
    std::string reason;
    if (enqueued == 0)
        reason = "the Current Edit Buffer request was not sent";
    else if (confirmed == 0)
        reason = "the MIDI transport did not confirm any enqueued Current Edit Buffer request";
    else
        reason = fmt::format(
            "PCM did not return the requested Current Edit Buffer; {} MIDI byte(s) arrived after the first request "
            "was enqueued",
            bytes);
    // The device got a confirmed request and sent nothing back: the route may be dead.
    if (confirmed > 0 && bytes == 0 && r.activeReadRouteVerificationGeneration)
        transport->reportConfirmedRouteRequestReturnedNoData(*r.activeReadRouteVerificationGeneration);

    const auto generation = r.activePresetReadGeneration;
    if (failStartupDeferredActions(token, reason)) {
        log("Startup-dependent read timed out: " + reason);
        return;
    }
    if (creative_.recoverAfterReadFailure(token, generation, reason))
        return;
    endFailedRead(generation, true);

    std::string status;
    std::string error;
    if (enqueued == 0) {
        status = "Read PCM ended before a Current Edit Buffer request was sent.";
        error = "The application did not send a Current Edit Buffer request, so no missing response is attributed to "
                "VOR 91. Check the diagnostic log for the output-side preparation failure.";
    } else if (confirmed == 0) {
        status = fmt::format("Timed out after {} unconfirmed Current Edit Buffer request attempt(s).", enqueued);
        error = "The application enqueued the Read PCM request, but could not confirm that it left the MIDI output." +
                (failed >= 1 ? fmt::format(" The MIDI transport reported {} failed send attempt(s).", failed)
                             : std::string(" The MIDI transport returned no send confirmation.")) +
                " VOR 91 is not being blamed for a response that may never have been requested on the wire.";
    } else if (bytes == 0) {
        status = fmt::format("Timed out: {} Current Edit Buffer request(s) were confirmed sent; exactly 0 MIDI bytes "
                             "arrived after the first request was enqueued.",
                             confirmed);
        error = "VOR 91 did not return MIDI data after a confirmed Current Edit Buffer request (0 bytes received after "
                "the first request was enqueued). Check Device → Input, both MD-BT01 plugs, and VOR 91 Control 3.7: "
                "SysEx Receive On.";
    } else if (messages == 0) {
        status = fmt::format("After the first Current Edit Buffer request was enqueued, {} raw bytes arrived but SysEx "
                             "is incomplete ({} buffered).",
                             bytes, buffered);
        error = fmt::format("MIDI data arrived ({} bytes after the first request was enqueued), but no complete F0…F7 "
                            "SysEx was assembled. At least one Current Edit Buffer request was later confirmed sent. "
                            "Keep MD-BT01 connected and try VOR 91 Dump Speed = Slow.",
                            bytes);
    } else {
        status = fmt::format("After the first Current Edit Buffer request was enqueued, {} raw bytes and {} complete "
                             "SysEx message(s) arrived, but no Single Effect Dump.",
                             bytes, messages);
        error = fmt::format("The MIDI input delivered {} bytes after the first Read PCM request was enqueued, and at "
                            "least one request was later confirmed sent, but VOR 91 did not return a compatible Single "
                            "Effect Dump. Check the diagnostic log for the received command or parser error.",
                            bytes);
    }
    setReadStatus(status);
    setErrorText(error);
    log(readStatus().value_or("Read timed out"));
}

void EditorSession::readStartFailed(const UUID& token, const std::string& logReason, const std::string& userMessage,
                                    const std::string& errorDescription)
{
    if (reading.activeReadToken != token)
        return;
    const std::string detail = logReason + ": " + errorDescription;
    const auto generation = reading.activePresetReadGeneration;
    if (failStartupDeferredActions(token, detail)) {
        log("Startup-dependent read failed: " + detail);
        return;
    }
    if (creative_.recoverAfterReadFailure(token, generation, detail))
        return;
    endFailedRead(generation, false);
    setReadStatus(userMessage);
    setErrorText(userMessage);
    log("Read start failed: " + detail);
}

} // namespace ostrel
