/*
 * Follows Parameter Display requests from the first send through one retry to an answer, or to a
 * quiet period after which the answer is no longer expected. prepare() has to come before send(),
 * because it records the expectation in the text memory that the later steps consult. The lane's
 * handlers then move the key between the in-flight and the awaiting-late sets, which tell whether
 * a request may still be on the wire. If the value moves on before its answer, retire() and
 * drain() keep the old expectation a little longer, and finishDrain() then asks for the current
 * value.
 */
#include "editor/session/metadata/ParameterDisplayReads.h"

#include "editor/session/core/SessionSendErrors.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace ostrel {

namespace {

// A Parameter Display send the transport refused, in its words; one it never confirmed ends with
// ParameterDisplaySendConfirmationError.
class ParameterDisplaySendError : public std::exception {
public:
    explicit ParameterDisplaySendError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    // Held by the exception because what() returns a pointer into it.
    std::string text_;
};

} // namespace

ParameterDisplayReads::ParameterDisplayReads(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                             MainQueue& queue, Around around)
    : context_(context), link_(link), host_(host), queue_(queue), around_(around)
{
}

const ParameterDisplayMemory& ParameterDisplayReads::memory() const
{
    return around_.texts.memory();
}

// Gives the key to send with, or none when there is nothing to ask: no sound, no value, a text
// already known offline, or an expectation the memory does not take. Without `value` the
// parameter's current one is used.
std::optional<ParameterDisplayReads::DisplayKey>
ParameterDisplayReads::prepare(PCMParameterType type, int offset, std::optional<PCMParameterValue> value)
{
    const auto& current = context_.effect();
    if (!current)
        return std::nullopt;
    if (!value)
        value = host_.parameterValue(type, offset);
    if (!value || host_.hasOfflineText(rawValue(type), offset, *value))
        return std::nullopt;
    // The key carries the value's bytes, so a request stays tied to the value it was made for: low
    // bytes 5 and 6 of one parameter are two keys with two lanes.
    const DisplayKey key{current->algorithmID, {rawValue(type), offset}, value->tempoMode, value->lowByte,
                         value->highByte};
    // The expectation must stand before the request goes out, since sendSettled and retryIsWanted
    // take a key without one as answered or dropped.
    if (!around_.texts.memory().expectLabel(key))
        return std::nullopt;
    retried_.erase(key); // a new first request may be retried again
    return key;
}

void ParameterDisplayReads::send(std::vector<uint8_t> request, const DisplayKey& key, SendCompletion completion)
{
    start(std::move(request), key, std::move(completion), false);
}

// Entries are created only here and get their lane at once, which is why other methods use the
// lane without testing it.
ParameterDisplayReads::Request& ParameterDisplayReads::requestFor(const DisplayKey& key)
{
    auto& entry = requests_[key];
    if (!entry.lane)
        entry.lane = std::make_unique<DeviceRequestLane>(queue_, link_.metadataRequestSend());
    return entry;
}

// `onlyTheRetry` shifts the meaning of the lane's attempts: attempt 1 is then already the retry.
// Otherwise attempt 1 is the first request and attempt 2 the retry.
void ParameterDisplayReads::start(std::vector<uint8_t> request, const DisplayKey& key, SendCompletion completion,
                                  bool onlyTheRetry)
{
    // Lanes of settled requests are let go; one still waiting for a late confirmation is kept.
    std::erase_if(requests_, [&](const auto& entry) {
        // The lane of `key` itself is spared even when closed, as it is started again below.
        const auto& lane = *entry.second.lane;
        return entry.first != key && !lane.isOpen() && !lane.awaitsLateConfirmation();
    });
    auto& entry = requestFor(key);
    // Must come before the new completion is stored, or the new caller would be told at once that
    // its send is done.
    settleFirstSend(key, MIDISendResult()); // a replaced request's caller is not left waiting
    entry.firstSendSettled = std::move(completion);

    // One lane per value: the first send and, 0.35 s after its confirmation, the one retry.
    const auto retry = [onlyTheRetry](int attempt) { return onlyTheRetry || attempt > 1; };
    DeviceRequestLane::Handlers on;
    on.sending = [this, key, retry](int attempt) {
        if (retry(attempt)) {
            // The two marks last differently: retried_ outlives the send and keeps retry() from
            // sending once more, while retryInFlight_ ends with the send and keeps retire() from
            // draining too early.
            retried_.insert(key);
            retryInFlight_.insert(key);
        } else {
            initialInFlight_.insert(key);
        }
    };
    on.sent = [this, key, retry](int attempt) { sendSettled(key, retry(attempt), MIDISendResult()); };
    on.failed = [this, key, retry](int attempt, DeviceRequestLane::Failure failure, const std::string& detail) {
        // A refused send is settled for either attempt. Any other failure means no answer came,
        // and that is reported only after the retry.
        if (failure == DeviceRequestLane::Failure::sendFailed)
            sendSettled(key, retry(attempt), MIDISendResult::failure(ParameterDisplaySendError(detail)));
        else if (retry(attempt))
            retryUnanswered(key);
    };
    on.stillWanted = [this, key] { return retryIsWanted(key); };
    on.unconfirmed = [this, key, retry](int attempt) { sendUnconfirmed(key, retry(attempt)); };
    on.confirmedLate = [this, key, retry](int attempt, const MIDISendResult& result) {
        sendConfirmedLate(key, retry(attempt), result);
    };
    const auto& timings = context_.timings();
    // The wait for an answer is itself the pause before the retry, so no quiet time is added. Only
    // silence leads to the second attempt; a send the transport refused is not repeated.
    entry.lane->start(std::move(request),
                      {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
                       .responseTimeout = timings.parameterDisplayResponseRetryDelay,
                       .attempts = onlyTheRetry ? 1 : 2,
                       .quietBeforeRetry = 0,
                       .retriesFailedSends = false},
                      std::move(on));
}

// Tells the caller of the first send how it went, at most once for each completion; without one it
// does nothing.
void ParameterDisplayReads::settleFirstSend(const DisplayKey& key, const MIDISendResult& result)
{
    const auto it = requests_.find(key);
    if (it == requests_.end() || !it->second.firstSendSettled)
        return;
    const auto completion = std::move(it->second.firstSendSettled);
    // A moved-from std::function may still test as set, so the slot is cleared by hand. This
    // happens before the call, so a completion that asks for the same key again finds an empty
    // slot.
    it->second.firstSendSettled = nullptr;
    completion(result);
}

// True while the parameter still holds the value the key was made for. The algorithm is not
// compared here; retryIsWanted does that itself.
bool ParameterDisplayReads::valueMatches(const DisplayKey& key) const
{
    const auto type = pcmParameterTypeFromRaw(key.parameter.type);
    const auto value = type ? host_.parameterValue(*type, key.parameter.offset) : std::nullopt;
    return value && value->tempoMode == key.tempoMode && value->lowByte == key.lowByte &&
           value->highByte == key.highByte;
}

void ParameterDisplayReads::reportChange()
{
    around_.catalog.refreshStatus();
    around_.texts.schedulePublication();
}

// Handles a send that was confirmed or refused in time. The in-flight mark goes first, because the
// steps after it must see the request as off the wire.
void ParameterDisplayReads::sendSettled(const DisplayKey& key, bool retry, const MIDISendResult& result)
{
    (retry ? retryInFlight_ : initialInFlight_).erase(key);
    around_.softRowDisplays.recheckPreflight();
    const bool expected = around_.texts.memory().hasExpectation(key);
    if (result.succeeded()) {
        // Only the first request's confirmation starts the clock; a retry leaves it alone, so the
        // times in the log count from the first request.
        if (!retry && expected && !startedAt_.count(key))
            startedAt_[key] = context_.now();
    } else if (expected) {
        context_.log(fmt::format("Parameter Display 0x17 {} was not confirmed for {}:{}: {}",
                                 retry ? "retry" : "initial request", key.parameter.type, key.parameter.offset,
                                 result.errorDescription()));
        if (auto it = startedAt_.find(key); retry && it != startedAt_.end())
            context_.log(fmt::format("Parameter Display 0x17 retry failure after {:.2f} s; the first request's late "
                                     "reply remains accepted",
                                     std::max(0.0, context_.now() - it->second)));
        reportChange();
    }
    drainAfterSend(key, retry);
    // A failure reaches the caller only while the answer is still expected. If the answer has
    // already come or was dropped, the caller is told of success, as there is nothing left to act
    // on.
    if (!retry)
        settleFirstSend(key, result.failed() && expected ? result : MIDISendResult());
}

// Decides whether a quiet period must follow a send that is off the wire. If the value is
// unchanged and its label still awaited, nothing happens and the lane goes on waiting.
void ParameterDisplayReads::drainAfterSend(const DisplayKey& key, bool retry)
{
    if (!around_.texts.memory().hasExpectation(key)) {
        // The answer is already in, but the retry may bring a second reply. The drain names no
        // key, as no expectation is left to drop.
        if (retry)
            drain(key.parameter);
    } else if (!valueMatches(key) || !around_.texts.memory().isAwaitingLabel(key)) {
        // The value moved on or its label is no longer awaited: the drain gives a late reply its
        // time, then drops the expectation.
        drain(key.parameter, key);
    }
}

// The send's confirmation did not come in time. While an answer is expected, the key moves from
// the in-flight set to the awaiting-late set, so retire() still sees the request as on the wire.
void ParameterDisplayReads::sendUnconfirmed(const DisplayKey& key, bool retry)
{
    (retry ? retryInFlight_ : initialInFlight_).erase(key);
    const double wait = context_.timings().verboseModeCommandTimeout;
    const bool expected = around_.texts.memory().hasExpectation(key);
    if (expected) {
        // The send stays on the wire until its completion arrives; a late answer is still taken.
        (retry ? retryAwaitingLate_ : initialAwaitingLate_).insert(key);
        logSendTimeout(key, retry, wait);
    } else if (retry) {
        drain(key.parameter);
    }
    around_.softRowDisplays.recheckPreflight();
    // The caller is released now with the timeout; sendConfirmedLate does not call it again.
    if (!retry)
        settleFirstSend(key, expected ? MIDISendResult::failure(ParameterDisplaySendConfirmationError(wait))
                                      : MIDISendResult());
}

void ParameterDisplayReads::sendConfirmedLate(const DisplayKey& key, bool retry, const MIDISendResult& result)
{
    // The erase is also the test: if the key was taken out meanwhile, as reset() does, the late
    // confirmation changes nothing.
    if (!(retry ? retryAwaitingLate_ : initialAwaitingLate_).erase(key))
        return;
    around_.softRowDisplays.recheckPreflight();
    context_.log(fmt::format("Received late Parameter Display {}-send {} after its watchdog",
                             retry ? "retry" : "initial", result.failed() ? "failure" : "success"));
    drainAfterSend(key, retry);
}

void ParameterDisplayReads::logSendTimeout(const DisplayKey& key, bool retry, double wait)
{
    std::string suffix;
    // A start time exists only once the first request was confirmed, so without one the log line
    // leaves the elapsed time out.
    if (auto it = startedAt_.find(key); it != startedAt_.end())
        suffix = fmt::format(" · {:.2f} s since the first confirmed request", std::max(0.0, context_.now() - it->second));
    context_.log(fmt::format("Parameter Display 0x17 {} send completion timed out for {}:{} within {:.2f} s{}; a late "
                             "reply remains accepted",
                             retry ? "retry" : "request", key.parameter.type, key.parameter.offset, wait, suffix));
    reportChange();
}

// Asked by the lane before its second attempt and by retry(). It does more than answer: a key is
// put aside in deferred_ while the wire is taken, and retired when its value has moved on. The
// wire is tested first, so a key that is both is deferred and judged again when it resumes.
bool ParameterDisplayReads::retryIsWanted(const DisplayKey& key)
{
    if (!around_.texts.memory().hasExpectation(key))
        return false; // answered or dropped
    if (host_.wireIsTaken()) {
        // A metadata pass owns the wire, or a request whose refusal names no request waits for its
        // answer; the retry goes out when it ends.
        deferred_.insert(key);
        return false;
    }
    if (!around_.texts.memory().isAwaitingLabel(key) || !valueMatches(key)) {
        retire(key, key.parameter);
        return false;
    }
    const auto& current = context_.effect();
    // Otherwise the expectation stays: a late answer is still taken.
    return !around_.texts.memory().labels().count(key) && current && current->algorithmID == key.algorithmID &&
           host_.correlatedContext() && pcmParameterTypeFromRaw(key.parameter.type);
}

void ParameterDisplayReads::retry(const DisplayKey& key)
{
    // The single retry goes out 0.35 s later, unless the value is answered or moves on meanwhile.
    requestFor(key).lane->afterQuiet(context_.timings().parameterDisplayResponseRetryDelay, [this, key] {
        // A key already in retried_ has had its one retry, whichever way that was sent.
        if (retried_.count(key) || !retryIsWanted(key))
            return;
        // retryIsWanted has just checked both the context and the type in this same turn, so
        // neither is tested again.
        const auto context = *host_.correlatedContext();
        std::vector<uint8_t> request;
        try {
            request = PCM91SysEx::requestParameterDisplay(
                context.deviceID, context.product, *pcmParameterTypeFromRaw(key.parameter.type), key.parameter.offset);
        } catch (const std::exception&) {
            // If the request cannot be built, the retry is dropped quietly; the expectation stays,
            // so a late reply still counts.
            return;
        }
        // Started on the next turn: this wait belongs to the lane the retry goes out on.
        context_.after(0, [this, key, request = std::move(request)]() mutable {
            // Tested again because a turn has passed, in which the answer may have come.
            if (around_.texts.memory().isAwaitingLabel(key))
                start(std::move(request), key, {}, true);
        });
    });
}

void ParameterDisplayReads::resumeDeferredRetries()
{
    // Emptied before the loop, because a retry that finds the wire taken again puts its key back
    // into deferred_.
    const auto keys = std::exchange(deferred_, {});
    const auto& current = context_.effect();
    // Keys that were answered, or that belong to another algorithm than the one now loaded, are
    // let go here.
    for (const auto& key : keys)
        if (around_.texts.memory().hasExpectation(key) && current && current->algorithmID == key.algorithmID)
            retry(key);
}

// Only logs and reports: the expectation is not dropped, so a reply after this point is still
// matched to its value.
void ParameterDisplayReads::retryUnanswered(const DisplayKey& key)
{
    if (!around_.texts.memory().isAwaitingLabel(key))
        return;
    const auto started = startedAt_.find(key);
    // Without a start time, two delays stand in for the elapsed time, the wait before the retry
    // and the one after it: with 0.35 s that is 0.70 s.
    const double elapsed = started != startedAt_.end() ? std::max(0.0, context_.now() - started->second)
                                                       : 2 * context_.timings().parameterDisplayResponseRetryDelay;
    context_.log(fmt::format("Parameter Display 0x17 did not answer for {}:{} within {:.2f} s after one retry; "
                             "retaining late-response correlation",
                             key.parameter.type, key.parameter.offset, elapsed));
    reportChange();
}

void ParameterDisplayReads::retire(const DisplayKey& key, const PCMParameterKey& parameter)
{
    // Its retry and its no-answer report are not wanted any more; a send still on the wire starts
    // the drain from its completion.
    if (auto it = requests_.find(key);
        it != requests_.end() && it->second.lane->phase() != DeviceRequestLane::Phase::sending)
        it->second.lane->close();
    // A key in one of these four sets may still have a request on the wire. A drain started now
    // could end before the reply comes, so it is left to drainAfterSend.
    if (!initialInFlight_.count(key) && !retryInFlight_.count(key) && !initialAwaitingLate_.count(key) &&
        !retryAwaitingLate_.count(key))
        drain(parameter, key);
}

// Starts the quiet period of a parameter, or starts it over. With a delay of 0.35 s, calls at 0 s
// and 0.2 s end it at 0.55 s: the first timer finds another token and does nothing.
void ParameterDisplayReads::drain(const PCMParameterKey& parameter, std::optional<DisplayKey> retiringKey)
{
    const UUID token = context_.makeToken();
    // A call without a key takes over the one from the running drain, so that key's expectation is
    // still dropped at the end.
    if (!retiringKey)
        if (auto it = drains_.find(parameter); it != drains_.end())
            retiringKey = it->second.retiringKey;
    drains_[parameter] = Drain{token, retiringKey};
    context_.after(context_.timings().parameterDisplayResponseRetryDelay,
                   [this, parameter, token] { finishDrain(parameter, token); });
}

void ParameterDisplayReads::finishDrain(const PCMParameterKey& parameter, const UUID& token)
{
    const auto it = drains_.find(parameter);
    if (it == drains_.end() || it->second.token != token)
        return;
    // Copied out before the entry is erased, and the entry goes before the refresh, which may lead
    // to a new drain for the same parameter.
    const auto retiring = it->second.retiringKey;
    drains_.erase(it);
    if (retiring) {
        // Dropped before the current value is asked for below, so the old and the new value are
        // not both expected.
        around_.texts.memory().dropExpectation(*retiring);
        startedAt_.erase(*retiring);
        retried_.erase(*retiring);
    }
    const auto type = pcmParameterTypeFromRaw(parameter.type);
    if (const auto value = type ? host_.parameterValue(*type, parameter.offset) : std::nullopt)
        around_.refresh.refresh(parameter.type, parameter.offset, *value);
}

// None can mean that no drain is running or that the running one retires no key.
std::optional<ParameterDisplayReads::DisplayKey> ParameterDisplayReads::drainRetires(const PCMParameterKey& parameter) const
{
    const auto it = drains_.find(parameter);
    return it == drains_.end() ? std::nullopt : it->second.retiringKey;
}

// Clears the retry mark and the start time, so a later request for the same value has its own
// retry and its own clock.
void ParameterDisplayReads::answered(const DisplayKey& key)
{
    completeSend(key);
    retried_.erase(key);
    startedAt_.erase(key);
}

void ParameterDisplayReads::completeSend(const DisplayKey& key)
{
    // An answer closes the request: its send counts as done, its retry is not needed.
    if (const auto it = requests_.find(key); it != requests_.end()) {
        // A reply can arrive before the send is confirmed. It shows that the request went out, so
        // the in-flight marks are removed and the waiting caller is told of success.
        if (it->second.lane->phase() == DeviceRequestLane::Phase::sending) {
            initialInFlight_.erase(key);
            retryInFlight_.erase(key);
            settleFirstSend(key, MIDISendResult());
        }
        it->second.lane->answered();
    }
    // Only the first send's mark is removed. A retry's mark stays, so its late confirmation still
    // starts a quiet period.
    initialAwaitingLate_.erase(key);
    around_.softRowDisplays.recheckPreflight();
}

void ParameterDisplayReads::closeFor(const PCMParameterKey& parameter)
{
    for (const auto& [key, request] : requests_)
        if (key.parameter == parameter && (request.lane->isOpen() || request.lane->awaitsLateConfirmation())) {
            // The key is copied because completeSend runs a caller's completion, which may start a
            // request and remove entries from requests_. The loop ends right after it for the same
            // reason.
            const DisplayKey found = key;
            completeSend(found);
            return;
        }
}

// Unlike closeFor, this does not count a closed lane that still awaits a late confirmation.
bool ParameterDisplayReads::anyLaneOpen() const
{
    return std::any_of(requests_.begin(), requests_.end(),
                       [](const auto& entry) { return entry.second.lane && entry.second.lane->isOpen(); });
}

// Gives up the answers but keeps the in-flight and awaiting-late sets and the entries of the
// closed lanes, whereas reset() clears those as well.
void ParameterDisplayReads::forgetExpectations()
{
    // A copy, since dropExpectation changes the list while the loop runs.
    const auto expectations = around_.texts.memory().expectations();
    for (const auto& expectation : expectations)
        around_.texts.memory().dropExpectation(expectation.displayKey);
    retried_.clear();
    startedAt_.clear();
    deferred_.clear();
    drains_.clear();
    for (auto& [key, request] : requests_)
        request.lane->close();
}

void ParameterDisplayReads::reset()
{
    const auto expectations = around_.texts.memory().expectations();
    for (const auto& expectation : expectations)
        around_.texts.memory().dropExpectation(expectation.displayKey);
    retried_.clear();
    startedAt_.clear();
    retryInFlight_.clear();
    retryAwaitingLate_.clear();
    drains_.clear();
    // Sends already on the wire stay accounted for as metadata sends; a caller waiting for a first
    // send is not left waiting.
    std::vector<SendCompletion> waiting;
    // The completions are moved out first, because clearing requests_ would destroy them uncalled.
    for (auto& [key, request] : requests_)
        if (request.firstSendSettled)
            waiting.push_back(std::move(request.firstSendSettled));
    initialInFlight_.clear();
    initialAwaitingLate_.clear();
    requests_.clear();
    deferred_.clear();
    // Called after all state is cleared, so a completion that starts a new request does not have
    // it wiped by this reset.
    for (const auto& completion : waiting)
        completion(MIDISendResult());
}

} // namespace ostrel
