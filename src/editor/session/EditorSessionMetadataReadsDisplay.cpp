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

// The transport never confirmed a Parameter Display request.
class ParameterDisplaySendConfirmationError : public std::exception {
public:
    explicit ParameterDisplaySendConfirmationError(double wait)
        : text_(fmt::format("The MIDI transport did not confirm the Parameter Display request within {:.2f} s.", wait))
    {
    }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

} // namespace

std::optional<ParameterDisplayKey> EditorSession::prepareParameterDisplayRequest(PCMParameterType type, int offset,
                                                                                 std::optional<PCMParameterValue> value)
{
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    if (!value)
        value = parameterValue(type, offset);
    if (!value || offlineDisplayText(rawValue(type), offset, *value))
        return std::nullopt;
    const ParameterDisplayKey key{
        current->algorithmID, {rawValue(type), offset}, value->tempoMode, value->lowByte, value->highByte};
    if (!metadata.parameterDisplayMemory.expectLabel(key))
        return std::nullopt;
    metadata.parameterDisplayRetriedKeys.erase(key); // a new first request may be retried again
    return key;
}

void EditorSession::sendTrackedParameterDisplayRequest(std::vector<uint8_t> request, const ParameterDisplayKey& key,
                                                       ParameterDisplaySendCompletion completion)
{
    auto& r = metadataReads;
    r.parameterDisplayInitialSendsInFlight.insert(key);
    const UUID wireSendID = makeToken();
    beginMetadataWireSend(wireSendID);
    r.parameterDisplayInitialTrackedWireSendIDs[key] = wireSendID;
    transport->send(std::move(request),
                    [weak = weak_from_this(), wireSendID, key, completion](const MIDISendResult& result) {
                        if (auto self = weak.lock())
                            self->asyncOnMain([=](EditorSession& session) {
                                session.parameterDisplayInitialSendCompleted(result, wireSendID, key, completion);
                            });
                    });
    const double wait = timings.verboseModeCommandTimeout;
    mainQueue().asyncAfter(wait, [weak = weak_from_this(), key, wireSendID, wait, completion] {
        if (auto self = weak.lock())
            self->parameterDisplayInitialSendWatchdogFired(key, wireSendID, wait, completion);
    });
}

bool EditorSession::parameterValueMatches(const ParameterDisplayKey& key) const
{
    const auto type = pcmParameterTypeFromRaw(key.parameter.type);
    const auto value = type ? parameterValue(*type, key.parameter.offset) : std::nullopt;
    return value && value->tempoMode == key.tempoMode && value->lowByte == key.lowByte &&
           value->highByte == key.highByte;
}

void EditorSession::parameterDisplayInitialSendCompleted(const MIDISendResult& result, const UUID& wireSendID,
                                                         const ParameterDisplayKey& key,
                                                         const ParameterDisplaySendCompletion& completion)
{
    auto& m = metadata;
    auto& r = metadataReads;
    completeMetadataWireSend(wireSendID);
    if (auto it = r.parameterDisplayInitialTrackedWireSendIDs.find(key);
        it != r.parameterDisplayInitialTrackedWireSendIDs.end() && it->second == wireSendID)
        r.parameterDisplayInitialTrackedWireSendIDs.erase(it);
    const bool wasInFlight = r.parameterDisplayInitialSendsInFlight.erase(key) > 0;
    const bool wasAwaitingLate = r.parameterDisplayInitialSendsAwaitingLateCompletion.erase(key) > 0;
    recheckParameterDisplayPreflight();
    const bool expected = m.parameterDisplayMemory.hasExpectation(key);
    if (result.succeeded()) {
        if (expected && !m.parameterDisplayRequestStartedAt.count(key))
            m.parameterDisplayRequestStartedAt[key] = mainQueue().now();
        scheduleParameterDisplayRetry(key);
    } else if (expected) {
        log(fmt::format("Parameter Display 0x17 initial request was not confirmed for {}:{}: {}", key.parameter.type,
                        key.parameter.offset, result.errorDescription()));
        refreshParameterCatalogStatus();
        scheduleParameterDisplayPublication();
    }
    if (m.parameterDisplayMemory.hasExpectation(key) &&
        (!parameterValueMatches(key) || !m.parameterDisplayMemory.isAwaitingLabel(key)))
        scheduleParameterDisplayResponseDrain(key.parameter, key);
    if (wasInFlight) {
        if (completion)
            completion(result.failed() && expected ? result : MIDISendResult());
    } else if (wasAwaitingLate) {
        log(std::string("Received late Parameter Display initial-send ") + (result.failed() ? "failure" : "success") +
            " after its watchdog");
    }
}

void EditorSession::parameterDisplayInitialSendWatchdogFired(const ParameterDisplayKey& key, const UUID& wireSendID,
                                                             double wait,
                                                             const ParameterDisplaySendCompletion& completion)
{
    auto& r = metadataReads;
    if (!r.parameterDisplayInitialSendsInFlight.erase(key))
        return; // the completion came first
    const bool expected = metadata.parameterDisplayMemory.hasExpectation(key);
    if (expected) {
        // The send stays on the wire until its completion arrives; a late answer is still taken.
        r.parameterDisplayInitialSendsAwaitingLateCompletion.insert(key);
        logParameterDisplaySendTimeout(key, false, wait);
    } else {
        completeMetadataWireSend(wireSendID);
        if (auto it = r.parameterDisplayInitialTrackedWireSendIDs.find(key);
            it != r.parameterDisplayInitialTrackedWireSendIDs.end() && it->second == wireSendID)
            r.parameterDisplayInitialTrackedWireSendIDs.erase(it);
    }
    recheckParameterDisplayPreflight();
    if (completion)
        completion(expected ? MIDISendResult::failure(ParameterDisplaySendConfirmationError(wait)) : MIDISendResult());
}

void EditorSession::logParameterDisplaySendTimeout(const ParameterDisplayKey& key, bool retry, double wait)
{
    std::string suffix;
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

void EditorSession::scheduleParameterDisplayRetry(const ParameterDisplayKey& key)
{
    auto& m = metadata;
    if (!m.parameterDisplayMemory.hasExpectation(key) || m.parameterDisplayRetriedKeys.count(key))
        return; // answered or dropped; or retried once already
    const UUID token = makeToken();
    m.parameterDisplayRetryTokens[key] = token;
    mainQueue().asyncAfter(timings.parameterDisplayResponseRetryDelay, [weak = weak_from_this(), key, token] {
        if (auto self = weak.lock())
            self->parameterDisplayRetryFired(key, token);
    });
}

void EditorSession::parameterDisplayRetryFired(const ParameterDisplayKey& key, const UUID& token)
{
    auto& m = metadata;
    auto& r = metadataReads;
    const auto it = m.parameterDisplayRetryTokens.find(key);
    if (it == m.parameterDisplayRetryTokens.end() || it->second != token)
        return;
    m.parameterDisplayRetryTokens.erase(it);
    auto& memory = m.parameterDisplayMemory;
    if (!memory.hasExpectation(key))
        return;
    if (m.metadataToken) {
        // A metadata pass owns the wire; the retry goes out when it ends.
        r.parameterDisplayRetriesDeferredForMetadata.insert(key);
        return;
    }
    if (!memory.isAwaitingLabel(key) || !parameterValueMatches(key)) {
        retireParameterDisplayKey(key, key.parameter);
        return;
    }
    const auto& current = effect();
    const auto& context = m.liveParameterMetadataContext;
    const auto type = pcmParameterTypeFromRaw(key.parameter.type);
    if (memory.labels().count(key) || !current || current->algorithmID != key.algorithmID ||
        !m.parameterDisplayValueCorrelationIsSafe || !context || !liveMetadataContextIsCurrent() ||
        !transport->selectedDestinationID() || !type)
        return; // the expectation stays: a late answer is still taken
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestParameterDisplay(context->deviceID, context->product, *type, key.parameter.offset);
    } catch (const std::exception&) {
        return;
    }
    m.parameterDisplayRetriedKeys.insert(key);
    m.parameterDisplayRetrySendsInFlight.insert(key);
    const UUID wireSendID = makeToken();
    beginMetadataWireSend(wireSendID);
    r.parameterDisplayRetryTrackedWireSendIDs[key] = wireSendID;
    transport->send(std::move(request), [weak = weak_from_this(), wireSendID, key](const MIDISendResult& result) {
        if (auto self = weak.lock())
            self->asyncOnMain(
                [=](EditorSession& session) { session.parameterDisplayRetrySendCompleted(result, wireSendID, key); });
    });
    const double wait = timings.verboseModeCommandTimeout;
    mainQueue().asyncAfter(wait, [weak = weak_from_this(), key, wireSendID, wait] {
        if (auto self = weak.lock())
            self->parameterDisplayRetryWatchdogFired(key, wireSendID, wait);
    });
}

void EditorSession::parameterDisplayRetrySendCompleted(const MIDISendResult& result, const UUID& wireSendID,
                                                       const ParameterDisplayKey& key)
{
    auto& m = metadata;
    auto& r = metadataReads;
    completeMetadataWireSend(wireSendID);
    if (auto it = r.parameterDisplayRetryTrackedWireSendIDs.find(key);
        it != r.parameterDisplayRetryTrackedWireSendIDs.end() && it->second == wireSendID)
        r.parameterDisplayRetryTrackedWireSendIDs.erase(it);
    const bool wasInFlight = m.parameterDisplayRetrySendsInFlight.erase(key) > 0;
    const bool wasAwaitingLate = m.parameterDisplayRetrySendsAwaitingLateCompletion.erase(key) > 0;
    recheckParameterDisplayPreflight();
    auto& memory = m.parameterDisplayMemory;
    if (result.succeeded()) {
        if (memory.isAwaitingLabel(key) && parameterValueMatches(key)) {
            const UUID token = makeToken();
            m.parameterDisplayNoResponseTokens[key] = token;
            mainQueue().asyncAfter(timings.parameterDisplayResponseRetryDelay, [weak = weak_from_this(), key, token] {
                if (auto self = weak.lock())
                    self->parameterDisplayNoResponseFired(key, token);
            });
        }
    } else if (memory.hasExpectation(key)) {
        log(fmt::format("Parameter Display 0x17 retry was not confirmed for {}:{}: {}", key.parameter.type,
                        key.parameter.offset, result.errorDescription()));
        if (auto it = m.parameterDisplayRequestStartedAt.find(key); it != m.parameterDisplayRequestStartedAt.end())
            log(fmt::format("Parameter Display 0x17 retry failure after {:.2f} s; the first request's late reply "
                            "remains accepted",
                            std::max(0.0, mainQueue().now() - it->second)));
        refreshParameterCatalogStatus();
        scheduleParameterDisplayPublication();
    }
    if (!memory.hasExpectation(key))
        scheduleParameterDisplayResponseDrain(key.parameter);
    else if (!parameterValueMatches(key) || !memory.isAwaitingLabel(key))
        scheduleParameterDisplayResponseDrain(key.parameter, key);
    if (!wasInFlight && wasAwaitingLate)
        log(std::string("Received late Parameter Display retry-send ") + (result.failed() ? "failure" : "success") +
            " after its watchdog");
}

void EditorSession::parameterDisplayRetryWatchdogFired(const ParameterDisplayKey& key, const UUID& wireSendID,
                                                       double wait)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (!m.parameterDisplayRetrySendsInFlight.erase(key))
        return;
    if (m.parameterDisplayMemory.hasExpectation(key)) {
        m.parameterDisplayRetrySendsAwaitingLateCompletion.insert(key);
        logParameterDisplaySendTimeout(key, true, wait);
    } else {
        completeMetadataWireSend(wireSendID);
        if (auto it = r.parameterDisplayRetryTrackedWireSendIDs.find(key);
            it != r.parameterDisplayRetryTrackedWireSendIDs.end() && it->second == wireSendID)
            r.parameterDisplayRetryTrackedWireSendIDs.erase(it);
        scheduleParameterDisplayResponseDrain(key.parameter);
    }
    recheckParameterDisplayPreflight();
}

void EditorSession::parameterDisplayNoResponseFired(const ParameterDisplayKey& key, const UUID& token)
{
    auto& m = metadata;
    const auto it = m.parameterDisplayNoResponseTokens.find(key);
    if (it == m.parameterDisplayNoResponseTokens.end() || it->second != token ||
        !m.parameterDisplayMemory.isAwaitingLabel(key))
        return;
    m.parameterDisplayNoResponseTokens.erase(it);
    const auto started = m.parameterDisplayRequestStartedAt.find(key);
    const double elapsed = started != m.parameterDisplayRequestStartedAt.end()
                               ? std::max(0.0, mainQueue().now() - started->second)
                               : 2 * timings.parameterDisplayResponseRetryDelay;
    log(fmt::format("Parameter Display 0x17 did not answer for {}:{} within {:.2f} s after one retry; retaining "
                    "late-response correlation",
                    key.parameter.type, key.parameter.offset, elapsed));
    refreshParameterCatalogStatus();
    scheduleParameterDisplayPublication();
}

void EditorSession::retireParameterDisplayKey(const ParameterDisplayKey& key, const PCMParameterKey& parameter)
{
    auto& m = metadata;
    auto& r = metadataReads;
    m.parameterDisplayRetryTokens.erase(key);
    m.parameterDisplayNoResponseTokens.erase(key);
    // A send still on the wire starts the drain from its completion.
    if (!r.parameterDisplayInitialSendsInFlight.count(key) && !m.parameterDisplayRetrySendsInFlight.count(key) &&
        !r.parameterDisplayInitialSendsAwaitingLateCompletion.count(key) &&
        !m.parameterDisplayRetrySendsAwaitingLateCompletion.count(key))
        scheduleParameterDisplayResponseDrain(parameter, key);
}

void EditorSession::scheduleParameterDisplayResponseDrain(const PCMParameterKey& parameter,
                                                          std::optional<ParameterDisplayKey> retiringKey)
{
    auto& drains = metadata.parameterDisplayResponseDrains;
    const UUID token = makeToken();
    if (!retiringKey)
        if (auto it = drains.find(parameter); it != drains.end())
            retiringKey = it->second.retiringKey;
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
    const auto retiring = it->second.retiringKey;
    m.parameterDisplayResponseDrains.erase(it);
    if (retiring) {
        m.parameterDisplayMemory.dropExpectation(*retiring);
        m.parameterDisplayRequestStartedAt.erase(*retiring);
        m.parameterDisplayRetriedKeys.erase(*retiring);
    }
    const auto type = pcmParameterTypeFromRaw(parameter.type);
    if (const auto value = type ? parameterValue(*type, parameter.offset) : std::nullopt)
        refreshParameterDisplay(parameter.type, parameter.offset, *value);
}

void EditorSession::scheduleParameterDisplayPublication()
{
    scheduleOnce(0.075, metadata.parameterDisplayPublishScheduled,
                 [](EditorSession& session) { session.publishParameterDisplayRevision(); });
}

void EditorSession::publishParameterDisplayRevision()
{
    metadata.parameterDisplayPublishScheduled = false;
    parameterDisplayPresentation.raiseRevision();
}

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

void EditorSession::retryParameterDisplayOnce(const ParameterDisplayKey& displayKey)
{
    scheduleParameterDisplayRetry(displayKey);
}

void EditorSession::completeInitialParameterDisplaySend(const ParameterDisplayKey& displayKey)
{
    // An answer arrived: the armed retry of the first request is not needed.
    metadata.parameterDisplayRetryTokens.erase(displayKey);
}

void EditorSession::closeInitialParameterDisplaySend(const PCMParameterKey&)
{
    // A discarded answer closes nothing: the send completion closes the tracked send.
}

bool EditorSession::acceptParameterDisplayReply(const PCMSysExHeader& header, const PCMParameterKey& key) const
{
    const auto& m = metadata;
    const auto& context = m.liveParameterMetadataContext;
    const auto& current = effect();
    if (!m.metadataContextReplyQuarantineIsArmed || !context || !metadataContextIsCurrent(*context) || !current ||
        metadataContextForReply(header.product, header.deviceID) != context ||
        !deviceIDsAgree(context->deviceID, header.deviceID) || m.parameterDisplayResponseDrains.count(key))
        return false;
    const auto expected = m.parameterDisplayMemory.expectsAnyLabel(current->algorithmID, key);
    return expected && m.parameterDisplayRequestStartedAt.count(*expected);
}

void EditorSession::extendParameterDisplayPreflightDrain(const PCMSysExHeader&)
{
    recheckParameterDisplayPreflight();
}

} // namespace ostrel
