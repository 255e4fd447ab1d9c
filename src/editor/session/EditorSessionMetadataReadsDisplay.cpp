/*
 * Carries a parameter's display request from the expectation of its text to the answer, the retry
 * or the drain, with one DeviceRequestLane per ParameterDisplayKey. The lane's handlers pass each
 * outcome to a function here, which updates the sets of sends in flight or awaiting late
 * confirmation and has the preflight checked again. The caller of the first send is told its
 * outcome once, through a stored completion. When a value has moved on, a drain per parameter
 * waits, drops the old expectation and then refreshes the display for the current value. Status
 * changes reach the presentation through a delayed revision that groups them.
 */
#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// Parameter Display (0x17) requests. Every request stands for one exact value: the display memory
// expects that value's text before anything is sent, so an answer is never shown for a value it
// was not measured for. One first send (watched), one retry, a no-answer report, and a short drain
// after the value moves on, during which the old value's late answer is still recognised.

namespace ostrel {

namespace {

// How a Parameter Display send ended for the caller waiting on it: refused, or never confirmed.
class ParameterDisplaySendError : public std::exception {
public:
    explicit ParameterDisplaySendError(std::string text) : text_(std::move(text)) {}
    static ParameterDisplaySendError unconfirmed(double wait)
    {
        return ParameterDisplaySendError(
            fmt::format("The MIDI transport did not confirm the Parameter Display request within {:.2f} s.", wait));
    }
    // The pointer refers to text_, so it is valid only while this exception object lives.
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

} // namespace

// Returns the key to send for, or nothing if no request is needed or possible. Registering the
// expectation is part of this call, so it has to come before the send; the functions that handle
// the send's outcome look that expectation up.
std::optional<ParameterDisplayKey> EditorSession::prepareParameterDisplayRequest(PCMParameterType type, int offset,
                                                                                 std::optional<PCMParameterValue> value)
{
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    // Without an explicit value the parameter's current one is used. A value whose text can be
    // worked out offline needs no request.
    if (!value)
        value = parameterValue(type, offset);
    if (!value || offlineDisplayText(rawValue(type), offset, *value))
        return std::nullopt;
    // The key includes the algorithm, the tempo mode and both value bytes, so two values of one
    // parameter have separate expectations, lanes and retries.
    const ParameterDisplayKey key{
        current->algorithmID, {rawValue(type), offset}, value->tempoMode, value->lowByte, value->highByte};
    if (!metadata.parameterDisplayMemory.expectLabel(key))
        return std::nullopt;
    metadata.parameterDisplayRetriedKeys.erase(key); // a new first request may be retried again
    return key;
}

// Starts the usual sequence of a first send plus one possible retry; completion hears about the
// first send only.
void EditorSession::sendTrackedParameterDisplayRequest(std::vector<uint8_t> request, const ParameterDisplayKey& key,
                                                       ParameterDisplaySendCompletion completion)
{
    startParameterDisplayRequest(std::move(request), key, std::move(completion), false);
}

void EditorSession::startParameterDisplayRequest(std::vector<uint8_t> request, const ParameterDisplayKey& key,
                                                 ParameterDisplaySendCompletion completion, bool onlyTheRetry)
{
    auto& requests = metadataReads.parameterDisplayRequests;
    // Lanes of settled requests are let go; one still waiting for a late confirmation is kept.
    std::erase_if(requests, [&](const auto& entry) {
        const auto& lane = *entry.second.lane;
        return entry.first != key && !lane.isOpen() && !lane.awaitsLateConfirmation();
    });
    // The sweep above skips this key, so an existing lane for the same value is reused and not
    // replaced.
    auto& entry = requests[key];
    if (!entry.lane)
        entry.lane = std::make_unique<DeviceRequestLane>(mainQueue(), metadataRequestSend());
    settleParameterDisplayFirstSend(key, MIDISendResult()); // a replaced request's caller is not left waiting
    // Stored only after the previous completion has been settled. In the other order the new
    // caller would be told the outcome before its own send had started.
    entry.firstSendSettled = std::move(completion);

    // One lane per value: the first send and, 0.35 s after its confirmation, the one retry.
    const auto retry = [onlyTheRetry](int attempt) { return onlyTheRetry || attempt > 1; };
    // The lambda above decides how an attempt is booked. In a normal start attempt 1 is the first
    // send and attempt 2 the retry; with onlyTheRetry set, attempt 1 already counts as the retry.
    DeviceRequestLane::Handlers on;
    on.sending = [this, key, retry](int attempt) {
        if (retry(attempt)) {
            // Noted as soon as the send begins, so that retryParameterDisplay does not add a
            // second retry for this value.
            metadata.parameterDisplayRetriedKeys.insert(key);
            metadata.parameterDisplayRetrySendsInFlight.insert(key);
        } else {
            metadataReads.parameterDisplayInitialSendsInFlight.insert(key);
        }
    };
    on.sent = [this, key, retry](int attempt) { parameterDisplaySendSettled(key, retry(attempt), MIDISendResult()); };
    // A failed send is settled with its error. Any other failure is reported only for the retry,
    // since after the first attempt the lane still has its second one to make.
    on.failed = [this, key, retry](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::sendFailed)
            parameterDisplaySendSettled(key, retry(attempt),
                                        MIDISendResult::failure(ParameterDisplaySendError(detail)));
        else if (retry(attempt))
            parameterDisplayRetryUnanswered(key);
    };
    on.stillWanted = [this, key] { return parameterDisplayRetryIsWanted(key); };
    on.unconfirmed = [this, key, retry](int attempt) { parameterDisplaySendUnconfirmed(key, retry(attempt)); };
    on.confirmedLate = [this, key, retry](int attempt, const MIDISendResult& result) {
        parameterDisplaySendConfirmedLate(key, retry(attempt), result);
    };
    // Two attempts cover the first send and the retry, one covers a retry started separately. The
    // second attempt is meant for a request left unanswered; a send that failed is not repeated.
    entry.lane->start(std::move(request),
                      {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
                       .responseTimeout = timings.parameterDisplayResponseRetryDelay,
                       .attempts = onlyTheRetry ? 1 : 2,
                       .quietBeforeRetry = 0,
                       .retriesFailedSends = false},
                      std::move(on));
}

void EditorSession::settleParameterDisplayFirstSend(const ParameterDisplayKey& key, const MIDISendResult& result)
{
    auto& requests = metadataReads.parameterDisplayRequests;
    const auto it = requests.find(key);
    if (it == requests.end() || !it->second.firstSendSettled)
        return;
    // The completion is moved out and cleared before it is called, so it runs at most once. The
    // iterator is not used after the call, which leaves the completion free to start a new request
    // and change the map.
    const auto completion = std::move(it->second.firstSendSettled);
    it->second.firstSendSettled = nullptr;
    completion(result);
}

// Compares tempo mode and both bytes with the parameter's present value. An unknown raw type or a
// missing value counts as no match; the algorithm is not compared here.
bool EditorSession::parameterValueMatches(const ParameterDisplayKey& key) const
{
    const auto type = pcmParameterTypeFromRaw(key.parameter.type);
    const auto value = type ? parameterValue(*type, key.parameter.offset) : std::nullopt;
    return value && value->tempoMode == key.tempoMode && value->lowByte == key.lowByte &&
           value->highByte == key.highByte;
}

// Common end of a first send and a retry, whether sent or failed. Only an expected key is logged
// or given a start time, but the in-flight entry is removed in either case.
void EditorSession::parameterDisplaySendSettled(const ParameterDisplayKey& key, bool retry,
                                                const MIDISendResult& result)
{
    auto& m = metadata;
    (retry ? m.parameterDisplayRetrySendsInFlight : metadataReads.parameterDisplayInitialSendsInFlight).erase(key);
    recheckParameterDisplayPreflight();
    auto& memory = m.parameterDisplayMemory;
    const bool expected = memory.hasExpectation(key);
    if (result.succeeded()) {
        // Keeps the time of the first confirmed send. A retry does not overwrite it, so elapsed
        // times are measured from the original request, and acceptParameterDisplayReply needs this
        // entry to accept an answer.
        if (!retry && expected && !m.parameterDisplayRequestStartedAt.count(key))
            m.parameterDisplayRequestStartedAt[key] = mainQueue().now();
    } else if (expected) {
        log(fmt::format("Parameter Display 0x17 {} was not confirmed for {}:{}: {}",
                        retry ? "retry" : "initial request", key.parameter.type, key.parameter.offset,
                        result.errorDescription()));
        if (auto it = m.parameterDisplayRequestStartedAt.find(key); retry && it != m.parameterDisplayRequestStartedAt.end())
            log(fmt::format("Parameter Display 0x17 retry failure after {:.2f} s; the first request's late reply "
                            "remains accepted",
                            std::max(0.0, mainQueue().now() - it->second)));
        refreshParameterCatalogStatus();
        scheduleParameterDisplayPublication();
    }
    drainParameterDisplayAfterSend(key, retry);
    // A failure is passed to the caller only while the value is still expected. If the expectation
    // has been dropped meanwhile, the caller gets the default result, because the outcome no
    // longer matters to it.
    if (!retry)
        settleParameterDisplayFirstSend(key, result.failed() && expected ? result : MIDISendResult());
}

// Starts the drain that had to wait for the send. With the expectation gone, only a retry starts
// one, and without a key. If the expectation stands but the value has changed or its label is no
// longer awaited, the drain gets the key to drop. A value still current and awaited starts none.
void EditorSession::drainParameterDisplayAfterSend(const ParameterDisplayKey& key, bool retry)
{
    const auto& memory = metadata.parameterDisplayMemory;
    if (!memory.hasExpectation(key)) {
        if (retry)
            scheduleParameterDisplayResponseDrain(key.parameter);
    } else if (!parameterValueMatches(key) || !memory.isAwaitingLabel(key)) {
        scheduleParameterDisplayResponseDrain(key.parameter, key);
    }
}

// The watchdog ran out before the transport reported back. The key moves from the in-flight set to
// the one awaiting late completion, which makes retireParameterDisplayKey hold back its drain
// until parameterDisplaySendConfirmedLate runs.
void EditorSession::parameterDisplaySendUnconfirmed(const ParameterDisplayKey& key, bool retry)
{
    auto& m = metadata;
    auto& r = metadataReads;
    (retry ? m.parameterDisplayRetrySendsInFlight : r.parameterDisplayInitialSendsInFlight).erase(key);
    const double wait = timings.verboseModeCommandTimeout;
    const bool expected = m.parameterDisplayMemory.hasExpectation(key);
    if (expected) {
        // The send stays on the wire until its completion arrives; a late answer is still taken.
        (retry ? m.parameterDisplayRetrySendsAwaitingLateCompletion : r.parameterDisplayInitialSendsAwaitingLateCompletion)
            .insert(key);
        logParameterDisplaySendTimeout(key, retry, wait);
    } else if (retry) {
        scheduleParameterDisplayResponseDrain(key.parameter);
    }
    recheckParameterDisplayPreflight();
    // Only the first send has a caller waiting. It gets the timeout error if the value is still
    // expected, otherwise the default result.
    if (!retry)
        settleParameterDisplayFirstSend(
            key, expected ? MIDISendResult::failure(ParameterDisplaySendError::unconfirmed(wait)) : MIDISendResult());
}

void EditorSession::parameterDisplaySendConfirmedLate(const ParameterDisplayKey& key, bool retry,
                                                      const MIDISendResult& result)
{
    auto& awaiting = retry ? metadata.parameterDisplayRetrySendsAwaitingLateCompletion
                           : metadataReads.parameterDisplayInitialSendsAwaitingLateCompletion;
    // Nothing to erase means the wait is already over, for example because the answer came first
    // and completeInitialParameterDisplaySend removed the entry.
    if (!awaiting.erase(key))
        return;
    recheckParameterDisplayPreflight();
    log(fmt::format("Received late Parameter Display {}-send {} after its watchdog", retry ? "retry" : "initial",
                    result.failed() ? "failure" : "success"));
    drainParameterDisplayAfterSend(key, retry);
}

void EditorSession::logParameterDisplaySendTimeout(const ParameterDisplayKey& key, bool retry, double wait)
{
    std::string suffix;
    // Without a confirmed first send there is no start time, and the message leaves out the
    // elapsed part.
    if (auto it = metadata.parameterDisplayRequestStartedAt.find(key);
        it != metadata.parameterDisplayRequestStartedAt.end())
        suffix =
            fmt::format(" · {:.2f} s since the first confirmed request", std::max(0.0, mainQueue().now() - it->second));
    log(fmt::format("Parameter Display 0x17 {} send completion timed out for {}:{} within {:.2f} s{}; a late reply "
                    "remains accepted",
                    retry ? "retry" : "request", key.parameter.type, key.parameter.offset, wait, suffix));
    refreshParameterCatalogStatus();
    scheduleParameterDisplayPublication();
}

// Besides answering yes or no, this acts on a retry it turns down: one blocked by other traffic is
// noted for later, and one whose value has moved on is retired. The order matters, as a blocked
// retry is noted before its value is compared, so the comparison is left to the next check.
bool EditorSession::parameterDisplayRetryIsWanted(const ParameterDisplayKey& key)
{
    auto& m = metadata;
    auto& memory = m.parameterDisplayMemory;
    if (!memory.hasExpectation(key))
        return false; // answered or dropped
    if (m.metadataToken || unkeyedRequestOwnsTheWire() || reading.activeReadToken || library.libraryLoadToken) {
        // A metadata pass owns the wire, or a request whose refusal names no request waits for its
        // answer; the retry goes out when it ends.
        metadataReads.parameterDisplayRetriesDeferredForMetadata.insert(key);
        return false;
    }
    if (!memory.isAwaitingLabel(key) || !parameterValueMatches(key)) {
        retireParameterDisplayKey(key, key.parameter);
        return false;
    }
    const auto& current = effect();
    // Otherwise the expectation stays: a late answer is still taken.
    return !memory.labels().count(key) && current && current->algorithmID == key.algorithmID &&
           m.parameterDisplayValueCorrelationIsSafe && m.liveParameterMetadataContext &&
           liveMetadataContextIsCurrent() && transport->selectedDestinationID() &&
           pcmParameterTypeFromRaw(key.parameter.type);
}

// Sends a retry outside the sequence of the first request, again through one lane per value. It
// creates the lane if the value has none.
void EditorSession::retryParameterDisplay(const ParameterDisplayKey& key)
{
    auto& entry = metadataReads.parameterDisplayRequests[key];
    if (!entry.lane)
        entry.lane = std::make_unique<DeviceRequestLane>(mainQueue(), metadataRequestSend());
    // The single retry goes out 0.35 s later, unless the value is answered or moves on meanwhile.
    entry.lane->afterQuiet(timings.parameterDisplayResponseRetryDelay, [this, key] {
        // Checked after the wait and not before it, because the value can be answered, changed or
        // retried in the meantime.
        if (metadata.parameterDisplayRetriedKeys.count(key) || !parameterDisplayRetryIsWanted(key))
            return;
        // Reading the context and the raw type without a test relies on the check above, which
        // returns true only if both are present.
        const auto& context = *metadata.liveParameterMetadataContext;
        std::vector<uint8_t> request;
        try {
            request = PCM91SysEx::requestParameterDisplay(
                context.deviceID, context.product, *pcmParameterTypeFromRaw(key.parameter.type), key.parameter.offset);
        } catch (const std::exception&) {
            // An encoding error ends the retry here; the expectation stays, so an answer to the
            // first request can still match.
            return;
        }
        // Started on the next turn: this wait belongs to the lane the retry goes out on.
        mainQueue().async([weak = weak_from_this(), key, request = std::move(request)]() mutable {
            // The answer may arrive between the two turns, so the label is checked once more. The
            // empty completion means that no caller is waiting, and true limits the lane to a
            // single attempt booked as a retry.
            if (auto self = weak.lock(); self && self->metadata.parameterDisplayMemory.isAwaitingLabel(key))
                self->startParameterDisplayRequest(std::move(request), key, {}, true);
        });
    });
}

// Only reports: the expectation and the start time stay in place, and no further request is sent.
void EditorSession::parameterDisplayRetryUnanswered(const ParameterDisplayKey& key)
{
    auto& m = metadata;
    if (!m.parameterDisplayMemory.isAwaitingLabel(key))
        return;
    const auto started = m.parameterDisplayRequestStartedAt.find(key);
    // With no start time the elapsed time is taken as two retry delays, so a delay of 0.35 s is
    // logged as 0.70 s.
    const double elapsed = started != m.parameterDisplayRequestStartedAt.end()
                               ? std::max(0.0, mainQueue().now() - started->second)
                               : 2 * timings.parameterDisplayResponseRetryDelay;
    log(fmt::format("Parameter Display 0x17 did not answer for {}:{} within {:.2f} s after one retry; retaining "
                    "late-response correlation",
                    key.parameter.type, key.parameter.offset, elapsed));
    refreshParameterCatalogStatus();
    scheduleParameterDisplayPublication();
}

// Ends the interest in a value that is no longer the current one. Its expectation is not dropped
// here but when the drain finishes.
void EditorSession::retireParameterDisplayKey(const ParameterDisplayKey& key, const PCMParameterKey& parameter)
{
    auto& m = metadata;
    auto& r = metadataReads;
    // Its retry and its no-answer report are not wanted any more; a send still on the wire starts
    // the drain from its completion.
    if (auto it = r.parameterDisplayRequests.find(key);
        it != r.parameterDisplayRequests.end() && it->second.lane->phase() != DeviceRequestLane::Phase::sending)
        it->second.lane->close();
    // While any of the four sets holds the key, a send may still be on its way, and a drain
    // started now could end too early. In that case drainParameterDisplayAfterSend starts it once
    // the send's outcome is known.
    if (!r.parameterDisplayInitialSendsInFlight.count(key) && !m.parameterDisplayRetrySendsInFlight.count(key) &&
        !r.parameterDisplayInitialSendsAwaitingLateCompletion.count(key) &&
        !m.parameterDisplayRetrySendsAwaitingLateCompletion.count(key))
        scheduleParameterDisplayResponseDrain(parameter, key);
}

// There is one drain per parameter, not per value. While its entry exists,
// acceptParameterDisplayReply turns down answers for that parameter, as they could belong to the
// old value.
void EditorSession::scheduleParameterDisplayResponseDrain(const PCMParameterKey& parameter,
                                                          std::optional<ParameterDisplayKey> retiringKey)
{
    auto& drains = metadata.parameterDisplayResponseDrains;
    const UUID token = makeToken();
    // A drain without a key of its own takes over the key of the one it replaces; otherwise that
    // key's expectation would never be dropped by the new drain.
    if (!retiringKey)
        if (auto it = drains.find(parameter); it != drains.end())
            retiringKey = it->second.retiringKey;
    // The new token makes the timer of an earlier drain ineffective, so each call restarts the
    // full wait.
    drains[parameter] = ParameterDisplayResponseDrain{token, retiringKey};
    mainQueue().asyncAfter(timings.parameterDisplayResponseRetryDelay, [weak = weak_from_this(), parameter, token] {
        if (auto self = weak.lock())
            self->finishParameterDisplayResponseDrain(parameter, token);
    });
}

void EditorSession::finishParameterDisplayResponseDrain(const PCMParameterKey& parameter, const UUID& token)
{
    auto& m = metadata;
    const auto it = m.parameterDisplayResponseDrains.find(parameter);
    if (it == m.parameterDisplayResponseDrains.end() || it->second.token != token)
        return;
    // Copied first, because erasing the entry invalidates the iterator.
    const auto retiring = it->second.retiringKey;
    m.parameterDisplayResponseDrains.erase(it);
    if (retiring) {
        m.parameterDisplayMemory.dropExpectation(*retiring);
        m.parameterDisplayRequestStartedAt.erase(*retiring);
        m.parameterDisplayRetriedKeys.erase(*retiring);
    }
    const auto type = pcmParameterTypeFromRaw(parameter.type);
    // The refresh comes after the drain entry and the old expectation are gone, so it starts from
    // a clean state for whatever value the parameter has now. An unknown type or missing value
    // ends the drain without one.
    if (const auto value = type ? parameterValue(*type, parameter.offset) : std::nullopt)
        refreshParameterDisplay(parameter.type, parameter.offset, *value);
}

// Calls within 75 ms share one revision, so a burst of settled requests does not raise one each.
void EditorSession::scheduleParameterDisplayPublication()
{
    scheduleOnce(0.075, metadata.parameterDisplayPublishScheduled,
                 [](EditorSession& session) { session.publishParameterDisplayRevision(); });
}

void EditorSession::publishParameterDisplayRevision()
{
    // Cleared before the revision is raised, so that a change made in response can schedule the
    // next publication.
    metadata.parameterDisplayPublishScheduled = false;
    parameterDisplayPresentation.raiseRevision();
}

// Gives product and device only while a factory preset is loaded for the current algorithm. The
// device ID is clamped before it is narrowed to a byte: 300 becomes 255 and -1 becomes 0, where a
// plain cast would wrap.
std::optional<std::pair<PCMProductID, uint8_t>> EditorSession::factoryPresetDisplayTarget() const
{
    if (!loadedFactoryPresetForCurrentAlgorithm())
        return std::nullopt;
    return std::pair{wireProduct(), uint8_t(std::clamp(deviceID(), 0, 255))};
}

void EditorSession::logParameterDisplayRefreshFailure(const MIDISendResult& result)
{
    if (result.failed())
        log("Parameter Display request failed: " + result.errorDescription());
}

void EditorSession::completeInitialParameterDisplaySend(const ParameterDisplayKey& displayKey)
{
    // The answer closes the request: its send counts as done, its retry is not needed.
    auto& r = metadataReads;
    const auto it = r.parameterDisplayRequests.find(displayKey);
    if (it != r.parameterDisplayRequests.end()) {
        // An answer can overtake the confirmation of its own send. Both in-flight entries are then
        // removed and the first send's caller is settled here, without waiting for that
        // confirmation.
        if (it->second.lane->phase() == DeviceRequestLane::Phase::sending) {
            r.parameterDisplayInitialSendsInFlight.erase(displayKey);
            metadata.parameterDisplayRetrySendsInFlight.erase(displayKey);
            settleParameterDisplayFirstSend(displayKey, MIDISendResult());
        }
        it->second.lane->answered();
    }
    // Done even if no lane is stored for the key. A confirmation that still arrives for the first
    // send then finds no entry and is dropped.
    r.parameterDisplayInitialSendsAwaitingLateCompletion.erase(displayKey);
    recheckParameterDisplayPreflight();
}

// Looks the request up by parameter alone, for a caller that does not know the exact value, and
// closes the first one that is open or awaiting late confirmation.
void EditorSession::closeInitialParameterDisplaySend(const PCMParameterKey& parameter)
{
    for (const auto& [key, request] : metadataReads.parameterDisplayRequests)
        if (key.parameter == parameter && (request.lane->isOpen() || request.lane->awaitsLateConfirmation())) {
            // The key is copied because it lives in the map, which the completion called below may
            // change. For the same reason the loop is left straight afterwards.
            const ParameterDisplayKey found = key;
            completeInitialParameterDisplaySend(found);
            return;
        }
}

// Decides whether an answer may be used for a parameter: the live context must be current and
// agree with the header in product and device, and no drain may be running.
bool EditorSession::acceptParameterDisplayReply(const PCMSysExHeader& header, const PCMParameterKey& key) const
{
    const auto& m = metadata;
    const auto& context = m.liveParameterMetadataContext;
    const auto& current = effect();
    if (!m.metadataContextReplyQuarantineIsArmed || !context || !metadataContextIsCurrent(*context) || !current ||
        metadataContextForReply(header.product, header.deviceID) != context ||
        !deviceIDsAgree(context->deviceID, header.deviceID) || m.parameterDisplayResponseDrains.count(key))
        return false;
    // The lookup goes by algorithm and parameter and yields the exact value expected. That value
    // must also have a start time, which parameterDisplaySendSettled records once the first send
    // has succeeded.
    const auto expected = m.parameterDisplayMemory.expectsAnyLabel(current->algorithmID, key);
    return expected && m.parameterDisplayRequestStartedAt.count(*expected);
}

} // namespace ostrel
