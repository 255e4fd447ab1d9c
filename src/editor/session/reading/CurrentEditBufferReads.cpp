/*
 * Runs one Current Edit Buffer read at a time as a chain of asynchronous steps, each carrying the
 * token of the read it belongs to. arm sets the token and sends the first format. Each attempt
 * passes through verbose suppression and the metadata hold before its request goes on the lane,
 * and the lane's handlers lead to the next attempt or, after the last, to timedOut. A step that
 * wakes under another token returns without acting, so replacing the token is enough to stop an
 * old chain. The counts and the ingress baseline belong to the current token and feed the
 * timeout's diagnosis.
 */
#include "editor/session/reading/CurrentEditBufferReads.h"

#include "editor/session/core/SessionSendErrors.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingHost.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

CurrentEditBufferReads::CurrentEditBufferReads(SessionContext& context, DeviceLink& link, ReadingHost& host,
                                               MainQueue& queue, DeviceRequestLane::Send send,
                                               const ReadQuiescence& quiescence,
                                               const PresetLoadGenerations& generations)
    : context_(context), link_(link), host_(host), quiescence_(quiescence), generations_(generations),
      lane_(queue, std::move(send))
{
}

Seconds CurrentEditBufferReads::drainInterval() const
{
    // A configured delay shorter than the pacing floor is raised to the floor; a longer one is
    // used as it is.
    return std::max(context_.timings().readTimeoutDelay, EditorSessionPacing::readTimeoutFloor);
}

void CurrentEditBufferReads::setToken(std::optional<UUID> token)
{
    // Copied before the overwrite, because reset compares the old token with the new one to tell a
    // start, a replacement, an end and a repeat apart.
    const std::optional<UUID> previous = token_;
    token_ = std::move(token);
    reset(previous);
}

void CurrentEditBufferReads::reset(const std::optional<UUID>& previousToken)
{
    // Runs even when the token has not changed. The rest of the reset is skipped in that case, so
    // setting the same token again keeps the lane, the routes and the counts.
    link_.releaseVerboseMode(previousToken, token_);
    if (previousToken == token_)
        return;
    // Reported only when a read ends with no successor. When one token replaces another, this call
    // is not made.
    if (previousToken && !token_)
        link_.unkeyedRequestEnded();
    // The lane is closed along with the counts, so the new read starts from zero. ingressAtStart_
    // keeps its old totals; clearing baselineCaptured_ marks them as stale until the next first
    // request takes new ones.
    lane_.close();
    sentToken_.reset();
    routes_.clear();
    enqueued_ = 0;
    confirmed_ = 0;
    failed_ = 0;
    retriesQualifiedFollowOnce_ = false;
    baselineCaptured_ = false;
    routeVerificationGeneration_.reset();
}

std::optional<UUID> CurrentEditBufferReads::readForAction(PresetReadQuiescenceOwner owner, const UUID& actionID,
                                                          bool mayReadNow)
{
    // A read armed here names no product, so it goes through the full list of four formats. If any
    // of the conditions fails, the host is given the owner and action, and the empty result tells
    // the caller that there is no token yet.
    if (mayReadNow && !token_ && quiescence_.mayReadWithoutWaiting(true))
        return arm(std::nullopt, std::nullopt, false);
    host_.readOnceQuiet(owner, actionID);
    return std::nullopt;
}

std::vector<CurrentBufferReadAttempt> CurrentEditBufferReads::attempts(std::optional<PCMProductID> product,
                                                                       std::optional<uint8_t> deviceIDOverride,
                                                                       bool retriesQualifiedFollowOnce) const
{
    // The clamp comes before the narrowing cast, which would otherwise wrap: 300 becomes 255 here,
    // not 44, and -1 becomes 0.
    const auto configured = uint8_t(std::clamp(context_.deviceID(), 0, 255));
    if (product) {
        // The override counts only for a product-qualified read; the general list below uses the
        // configured ID and 127 and ignores it.
        const uint8_t id = deviceIDOverride.value_or(configured);
        std::vector<CurrentBufferReadAttempt> attempts{{*product, id, "quiesced target, configured ID"}};
        // The second entry repeats the first request exactly and differs only in the label written
        // to the log.
        if (retriesQualifiedFollowOnce)
            attempts.push_back({*product, id, "settled external Follow retry"});
        return attempts;
    }
    // A route proven to be a PCM 90 is asked in its own format first.
    const bool provenPCM90 = host_.routeIsProvenPCM90();
    const PCMProductID probe = provenPCM90 ? PCMProductID::pcm90 : PCMProductID::pcm91;
    const PCMProductID alternate = provenPCM90 ? PCMProductID::pcm91 : PCMProductID::pcm90;
    // On a route not proven to be a PCM 90, with configured ID 5, the order is pcm91/5, pcm90/5,
    // pcm91/127, pcm90/127. With 127 configured, the last two repeat the first two.
    return {{probe, configured, "route-probe format, configured ID"},
            {alternate, configured, "alternate format, configured ID"},
            {probe, 127, "route-probe format, All Devices"},
            {alternate, 127, "alternate format, All Devices"}};
}

UUID CurrentEditBufferReads::arm(std::optional<PCMProductID> product, std::optional<uint8_t> deviceIDOverride,
                                 bool retriesQualifiedFollowOnce)
{
    host_.prepareForRead();
    const UUID token = context_.makeToken();
    setToken(token);
    // Set after setToken, whose reset clears the flag. It stays false without a product, in line
    // with attempts(), which adds a retry only to a product-qualified read.
    retriesQualifiedFollowOnce_ = retriesQualifiedFollowOnce && product.has_value();
    host_.setReading(true);
    context_.showStatus(fmt::format("Waiting for VOR 91 response on Device ID {}…", context_.deviceID()));
    context_.log("Current Edit Buffer read armed; ingress counting will start when the first Data Request is "
                 "actually enqueued · " +
                 link_.inputFramingDiagnostics());
    // A request that cannot be built fails inside this call, so the token returned below can name
    // a read that is already over.
    sendAttempt(token, attempts(product, deviceIDOverride, retriesQualifiedFollowOnce), 0);
    return token;
}

void CurrentEditBufferReads::sendAttempt(const UUID& token, const std::vector<CurrentBufferReadAttempt>& attempts,
                                         size_t index)
{
    // An empty token_ also compares unequal to a token, so this one test covers both a read that
    // has ended and one that was replaced.
    if (token_ != token || index >= attempts.size())
        return;
    const CurrentBufferReadAttempt& attempt = attempts[index];
    context_.showStatus(fmt::format("Read attempt {}/{}: product {:02X}, ID {}…", index + 1, attempts.size(),
                                    rawValue(attempt.product), attempt.deviceID));
    std::vector<uint8_t> message;
    try {
        message = PCM91SysEx::requestCurrentEditBuffer(attempt.deviceID, attempt.product);
    } catch (const std::exception& error) {
        // A build failure ends the whole read; the remaining formats are not tried.
        startFailed(token, "the Current Edit Buffer request was not sent because it could not be built",
                    "Read PCM request was not sent because it could not be built.", error.what());
        return;
    }
    const VerboseSuppressionRoute route = link_.selectedRoute(attempt.product, attempt.deviceID);
    // The callback holds its own copies of the token, route, message and attempt list, since the
    // references passed to this method may be gone when it runs. It captures this as a plain
    // pointer, so the object has to outlive it.
    link_.suppressVerboseMode(token, route,
                              [this, token, route, message, index, attempts](const VerboseSuppressionOutcome& outcome) {
                                  startRequest(outcome, token, route, message, index, attempts, true);
                              });
}

void CurrentEditBufferReads::requestEnqueued(const UUID& token, const VerboseSuppressionRoute& route)
{
    // Routes are kept once each while requests are all counted: two requests on one route leave
    // one entry and add 2 to enqueued_.
    if (std::find(routes_.begin(), routes_.end(), route) == routes_.end())
        routes_.push_back(route);
    // Until this point a read can be armed with sentToken_ still empty, which is how the two
    // states are told apart.
    sentToken_ = token;
    ++enqueued_;
}

void CurrentEditBufferReads::startRequest(const VerboseSuppressionOutcome& outcome, const UUID& token,
                                          const VerboseSuppressionRoute& requested, const std::vector<uint8_t>& message,
                                          size_t index, const std::vector<CurrentBufferReadAttempt>& attempts,
                                          bool waitsForQuietMetadata)
{
    if (token_ != token)
        return;
    // When the hold takes the request, it comes back through this method with
    // waitsForQuietMetadata false. It is then not held a second time, but the token and route are
    // checked again, because both may have changed during the wait.
    if (waitsForQuietMetadata &&
        link_.holdForQuietMetadataReplies(
            "Current Edit Buffer request", token, [this, token] { return token_ == token; },
            [=, this] { startRequest(outcome, token, requested, message, index, attempts, false); }))
        return;
    const VerboseSuppressionError routeChanged(VerboseSuppressionError::Kind::destinationChanged);
    VerboseSuppressionRoute route = requested;
    // A route in the outcome replaces the requested one. Without it, verbose mode was not
    // confirmed off, and the request still goes out as long as the requested route is selected;
    // only a changed route ends the read.
    if (outcome.route) {
        route = *outcome.route;
    } else if (!link_.routeIsStillSelected(requested)) {
        startFailed(token,
                    "the Current Edit Buffer request was not sent because the MIDI route changed while "
                    "verbose-mode preparation was pending",
                    "Read PCM request was not sent because the MIDI route changed.", routeChanged.what());
        return;
    } else {
        context_.showStatus("Verbose display traffic could not be suspended; sending the Read PCM request anyway…");
        context_.log("Verbose mode 0 was not confirmed (" + outcome.error.errorDescription() +
                     "); continuing with the Current Edit Buffer request on the unchanged MIDI route");
    }
    // The route taken from the outcome has not been compared with the current selection before
    // this point, so the check is needed here for both branches.
    if (!link_.routeIsStillSelected(route)) {
        startFailed(token, "the Current Edit Buffer request was not sent because the MIDI destination changed",
                    "Read PCM request was not sent because the MIDI destination changed.", routeChanged.what());
        return;
    }
    // Taken once per read, before its first request, so that the timeout's difference spans all
    // attempts. Taking it again for a later attempt would hide bytes that arrived after the
    // earlier ones. The verification generation is kept from the same moment, so a later report
    // about the route refers to the state the read began under.
    if (!baselineCaptured_) {
        ingressAtStart_ = link_.ingressTotals();
        routeVerificationGeneration_ = host_.routeVerificationGeneration();
        baselineCaptured_ = true;
        context_.log("Current Edit Buffer ingress baseline captured immediately before Data Request enqueue");
    }
    // Counted before the lane starts, so its handlers find sentToken_ and enqueued_ already up to
    // date.
    requestEnqueued(token, route);

    // Each attempt is given its time from its send, answered or not; a confirmation only counts
    // towards the diagnosis of a silent device.
    const CurrentBufferReadAttempt attempt = attempts[index];
    const Seconds attemptTime = context_.timings().readAttemptDelay;
    // The wait rounds restart at 0 for each attempt, so each one has the full allowance for a dump
    // that is still arriving.
    const auto next = [this, token, attempts, index] { continueAttempts(token, attempts, index + 1, 0); };
    DeviceRequestLane::Handlers on;
    // A confirmation does not move the read on; that is left to the failed and unconfirmed
    // handlers.
    on.sent = [this, index, attempt](int) {
        ++confirmed_;
        context_.log(fmt::format("Sent read attempt {}: {}, product {:02X}, ID {}", index + 1, attempt.label,
                                 rawValue(attempt.product), attempt.deviceID));
    };
    on.failed = [this, index, next](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        // The response time was measured from the send and is used up by now, so the next attempt
        // follows without a further wait.
        if (failure == DeviceRequestLane::Failure::responseTimedOut) {
            next();
            return;
        }
        ++failed_;
        context_.log(fmt::format("MIDI output did not confirm Current Edit Buffer request {}: {}", index + 1, detail));
        // A failed send still uses up its attempt's time, which keeps the spacing between
        // requests. With a delay of 2 s and a failure 0.5 s after the send, the wait is 1.5 s;
        // after 3 s the remainder is negative and max makes it 0.
        lane_.afterQuiet(
            std::max(0.0, lane_.attemptSentAt() + context_.timings().readAttemptDelay - context_.now()), next);
    };
    // Raises neither confirmed_ nor failed_, so the timeout text can tell a missing confirmation
    // from a reported failure.
    on.unconfirmed = [next](int) { next(); };
    // The lane gets a single attempt and no resend of its own: repeats come from the attempt list,
    // and a resend by the lane would upset both the counts and the spacing.
    lane_.start(message,
                {.sendConfirmationTimeout = attemptTime,
                 .responseTimeout = attemptTime,
                 .attempts = 1,
                 .retriesFailedSends = false,
                 .answerWait = DeviceRequestLane::AnswerWait::fromSend},
                std::move(on));
}

void CurrentEditBufferReads::continueAttempts(const UUID& token, const std::vector<CurrentBufferReadAttempt>& attempts,
                                              size_t next, int waitRounds)
{
    if (token_ != token)
        return;
    // A dump on its way is given up to 12 s before the next request could cross it; one that has
    // stopped arriving is dropped and the next request goes.
    const bool arriving = host_.dumpIsArriving() && !host_.discardStalledInput(drainInterval());
    // Rounds 0 to 23 give 24 waits of 0.5 s, which is the 12 s. In round 24 the read moves on even
    // if bytes are still arriving.
    if (arriving && waitRounds <= 23) {
        context_.showStatus(fmt::format("Receiving PCM dump… {} bytes buffered", host_.bufferedSysExBytes()));
        lane_.afterQuiet(0.5, [this, token, attempts, next, waitRounds] {
            continueAttempts(token, attempts, next, waitRounds + 1);
        });
        return;
    }
    // After the last attempt one more readTimeoutDelay passes before the read is given up, which
    // leaves room for a late reply to any of the requests.
    if (next < attempts.size())
        sendAttempt(token, attempts, next);
    else
        lane_.afterQuiet(context_.timings().readTimeoutDelay, [this, token] { timedOut(token); });
}

void CurrentEditBufferReads::endFailed(std::optional<uint64_t> generation, bool clearsTokenFirst,
                                       const std::string& status, const std::string& error)
{
    context_.showStatus(status);
    context_.showError(error);
    // The flag decides whether endPresetRead runs with the token already cleared or still naming
    // the read. When it was cleared first, the second setToken finds no change and leaves the lane
    // and counts alone.
    if (clearsTokenFirst)
        setToken(std::nullopt);
    link_.endPresetRead(generation);
    setToken(std::nullopt);
    host_.setReading(false);
    host_.dropReadWaiters();
}

void CurrentEditBufferReads::timedOut(const UUID& token)
{
    if (token_ != token)
        return;
    // Copied first because any change of token zeroes the fields, and the host is called below
    // before the messages are built.
    const int enqueued = enqueued_;
    const int confirmed = confirmed_;
    const int failed = failed_;
    IngressCounts since;
    // With totals of 1000 bytes at the baseline and 1040 now, 40 bytes count as arrived. Without a
    // baseline there is nothing to subtract from, and the counts keep their defaults.
    if (baselineCaptured_) {
        const IngressCounts totals = link_.ingressTotals();
        since = {totals.bytes - ingressAtStart_.bytes, totals.packets - ingressAtStart_.packets,
                 totals.messages - ingressAtStart_.messages};
    }
    const int64_t bytes = since.bytes;
    const int64_t messages = since.messages;
    const int64_t buffered = host_.bufferedSysExBytes();
    context_.log(fmt::format(
        "Current Edit Buffer ingress timeout · packets={}, MIDI-bytes={}, complete-SysEx={}, buffered={}; {}",
        since.packets, bytes, messages, buffered, link_.inputFramingDiagnostics()));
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
    // The route is reported only when at least one request was confirmed sent and not a single
    // byte came in; one unrelated byte is enough to prevent it. This stands before the handover,
    // so the report is made even when an action takes the failure over.
    if (confirmed > 0 && bytes == 0 && routeVerificationGeneration_)
        host_.reportRouteReturnedNoData(*routeVerificationGeneration_);

    // After a handover this method shows no error and does not clear the token; what follows is up
    // to the host.
    if (handedOver(token, reason, "timed out"))
        return;

    // The order of the tests matters, since each message relies on the earlier cases being ruled
    // out. With 4 requests enqueued, 2 confirmed, 40 bytes and no complete message, the incomplete
    // SysEx text is chosen.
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
    // The generation is read as an argument, before endFailed clears the token.
    endFailed(generations_.read(), true, status, error);
    context_.log(status);
}

bool CurrentEditBufferReads::handedOver(const UUID& token, const std::string& reason, const std::string& how)
{
    // Start-up actions come first; when they take the failure, the Creative recovery is not called
    // at all.
    if (host_.failStartupActions(token, reason)) {
        context_.log("Startup-dependent read " + how + ": " + reason);
        return true;
    }
    return host_.recoverCreativeAction(token, generations_.read(), reason);
}

void CurrentEditBufferReads::startFailed(const UUID& token, const std::string& logReason,
                                         const std::string& userMessage, const std::string& errorDescription)
{
    if (token_ != token)
        return;
    const std::string detail = logReason + ": " + errorDescription;
    if (handedOver(token, detail, "failed"))
        return;
    // Here the token stays set until endPresetRead has run, unlike on a timeout. The user sees the
    // short message as both status and error, while the technical detail goes only to the log.
    endFailed(generations_.read(), false, userMessage, userMessage);
    context_.log("Read start failed: " + detail);
}

} // namespace ostrel
