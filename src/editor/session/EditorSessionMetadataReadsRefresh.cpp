#include "editor/session/EditorSession.h"

#include "devicemap/DeviceMap.h"
#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// The text a card shows for a value: the device map's, else the device's own, asked for one value
// at a time. Display texts are fetched again after values change: throttled per parameter, held
// back while the device settles after a write and while a reply-heavy read runs. Priority batches
// fetch the Soft Row parameters and a fade's parameters one request at a time; the display pass
// closes a metadata discovery by asking for the text of every current value the device map does
// not know.

namespace ostrel {

namespace {

constexpr double throttleFloor = 0.15;
constexpr double priorityBatchGap = 0.065;
constexpr double displayPassGap = 0.045;

VerboseSuppressionRoute routeOf(const ParameterDisplayTarget& target)
{
    return {target.product, target.deviceID, target.sourceID, target.destinationID};
}

} // namespace

std::optional<std::string> EditorSession::offlineDisplayText(uint8_t type, int offset,
                                                             const PCMParameterValue& value) const
{
    const auto map = deviceMap();
    const auto parameterType = pcmParameterTypeFromRaw(type);
    const auto& current = effect();
    if (!map || !parameterType || !current || offset < 0 || offset > 255)
        return std::nullopt;
    return map->valueText(current->algorithmID, *parameterType, uint8_t(offset), value.absoluteValue(), false);
}

std::optional<bool> EditorSession::refreshParameterDisplay(uint8_t type, int offset, const PCMParameterValue& value)
{
    auto& m = metadata;
    const auto parameterType = pcmParameterTypeFromRaw(type);
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    if (offlineDisplayText(type, offset, value))
        return false; // the device map's text stands: nothing is asked of the device
    if (!parameterType || !m.parameterDisplayValueCorrelationIsSafe)
        return std::nullopt;
    const PCMParameterKey key{type, offset};
    if (m.metadataToken || reading.activeReadToken || library.libraryLoadToken || library.registerBankRequestToken ||
        library.libraryToken || m.parameterDisplayResponseDrains.count(key))
        return true;
    if (remainingPostWriteSettle(key) > 0) {
        m.displayRefreshPendingValues[key] = value;
        scheduleParameterDisplayRefresh(key);
        return true;
    }
    std::optional<std::pair<PCMProductID, uint8_t>> target;
    if (liveMetadataContextIsCurrent())
        target = {m.liveParameterMetadataContext->product, m.liveParameterMetadataContext->deviceID};
    else
        target = factoryPresetDisplayTarget();
    if (!target || !transport->selectedDestinationID())
        return std::nullopt;
    if (const auto pending = m.parameterDisplayMemory.expectsAnyLabel(current->algorithmID, key)) {
        if (pending->tempoMode == value.tempoMode && pending->lowByte == value.lowByte &&
            pending->highByte == value.highByte)
            return false;
        retireParameterDisplayKey(*pending, key);
        return false;
    }
    std::vector<uint8_t> request;
    try {
        request = PCM91SysEx::requestParameterDisplay(target->second, target->first, *parameterType, offset);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto prepared = prepareParameterDisplayRequest(*parameterType, offset, value);
    if (!prepared)
        return false;
    sendTrackedParameterDisplayRequest(std::move(request), *prepared,
                                       [weak = weak_from_this()](const MIDISendResult& r) {
                                           if (auto self = weak.lock())
                                               self->logParameterDisplayRefreshFailure(r);
                                       });
    return false;
}

void EditorSession::scheduleBlockedParameterDisplayRetry()
{
    auto& l = live;
    if (l.blockedParameterDisplayRetryIsScheduled || l.blockedParameterDisplayRetryCount >= 25)
        return;
    ++l.blockedParameterDisplayRetryCount;
    l.blockedParameterDisplayRetryIsScheduled = true;
    // The cards ask again when the display revision moves; each asks anew whether it may.
    mainQueue().asyncAfter(0.4, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->live.blockedParameterDisplayRetryIsScheduled = false;
        self->scheduleOnce(0.075, self->metadata.parameterDisplayPublishScheduled,
                           [](EditorSession& session) { session.publishParameterDisplayRevision(); });
    });
}

void EditorSession::scheduleParameterDisplayRefresh(const PCMParameterKey& key)
{
    auto& m = metadata;
    if (!m.displayRefreshPendingValues.count(key) || m.displayRefreshTokens.count(key))
        return; // nothing to ask for, or the armed timer takes the newest value
    const double throttle = std::max(timings.parameterDisplayRefreshThrottleInterval, throttleFloor);
    double delay = throttle;
    if (auto last = m.displayRefreshLastAttemptAt.find(key); last != m.displayRefreshLastAttemptAt.end())
        delay = std::max(0.0, throttle - (mainQueue().now() - last->second));
    const UUID token = makeToken();
    m.displayRefreshTokens[key] = token;
    delay = std::max(delay, remainingPostWriteSettle(key));
    mainQueue().asyncAfter(delay, [weak = weak_from_this(), key, token] {
        if (auto self = weak.lock())
            self->deferParameterDisplayRefreshDuringRead(key, token);
    });
}

double EditorSession::remainingPostWriteSettle(const PCMParameterKey& key)
{
    auto& changedAt = live.parameterValueChangedAt;
    const auto it = changedAt.find(key);
    if (it == changedAt.end())
        return 0;
    const double remaining =
        std::max(0.0, timings.parameterDisplayPostWriteSettleDelay) - (mainQueue().now() - it->second);
    if (remaining <= 0) {
        changedAt.erase(it);
        return 0;
    }
    return remaining;
}

void EditorSession::deferParameterDisplayRefreshDuringRead(const PCMParameterKey& key, const UUID& token)
{
    auto& m = metadata;
    const auto it = m.displayRefreshTokens.find(key);
    if (it == m.displayRefreshTokens.end() || it->second != token)
        return;
    m.displayRefreshTokens.erase(it);
    const auto pending = m.displayRefreshPendingValues.find(key);
    if (pending == m.displayRefreshPendingValues.end())
        return;
    if (reading.activeReadToken || library.libraryLoadToken || library.registerBankRequestToken ||
        library.libraryToken) {
        log("Deferred parameter-display refresh during a reply-heavy PCM read");
        scheduleParameterDisplayRefresh(key);
        return;
    }
    m.displayRefreshLastAttemptAt[key] = mainQueue().now();
    const PCMParameterValue value = pending->second;
    if (refreshParameterDisplay(key.type, key.offset, value) == true)
        scheduleParameterDisplayRefresh(key);
    else
        m.displayRefreshPendingValues.erase(key);
}

void EditorSession::finishDependentParameterDisplaySettle(const UUID& token)
{
    auto& r = live;
    if (r.dependentParameterDisplaySettleToken != token)
        return;
    r.dependentParameterDisplaySettleToken.reset();
    r.dependentParameterDisplayChangedKeys.clear();
    scheduleParameterDisplayPublication();
}

void EditorSession::requestPriorityParameterDisplays(std::optional<VerboseSuppressionRoute> route)
{
    auto& m = metadata;
    if (!m.parameterDisplayValueCorrelationIsSafe || m.metadataToken || !effect() ||
        !transport->selectedDestinationID())
        return;
    auto assignments = softRowPresentation.presetAssignments.get();
    if (assignments.size() > size_t(EditorSoftRowPresentationState::slotCount))
        assignments.resize(size_t(EditorSoftRowPresentationState::slotCount));
    const auto keys = softRowParameterMetadata(assignments);
    if (keys.empty())
        return;
    const UUID token = makeToken();
    m.priorityDisplayToken = token;
    const ParameterDisplayTarget target =
        route ? ParameterDisplayTarget{route->product, route->deviceID, route->sourceID, route->destinationID}
              : ParameterDisplayTarget{wireProduct(), uint8_t(std::clamp(deviceID(), 0, 255)),
                                       transport->selectedSourceID(), transport->selectedDestinationID()};
    sendPriorityParameterDisplayRequest(keys, 0, token, target);
}

void EditorSession::sendPriorityParameterDisplayRequest(const std::vector<PCMParameterKey>& keys, size_t index,
                                                        const UUID& token, const ParameterDisplayTarget& target)
{
    auto& m = metadata;
    // Keys whose text needs no request are skipped at once.
    for (; index <= keys.size(); ++index) {
        if (m.priorityDisplayToken != token || !routeIsStillSelected(routeOf(target)))
            return;
        if (index == keys.size()) {
            m.priorityDisplayToken.reset();
            return;
        }
        const PCMParameterKey& key = keys[index];
        const auto type = pcmParameterTypeFromRaw(key.type);
        std::vector<uint8_t> request;
        try {
            if (!type)
                throw std::invalid_argument("parameter type");
            request = PCM91SysEx::requestParameterDisplay(target.deviceID, target.product, *type, key.offset);
        } catch (const std::exception&) {
            m.priorityDisplayToken.reset();
            return;
        }
        const auto prepared = prepareParameterDisplayRequest(*type, key.offset, std::nullopt);
        if (!prepared)
            continue;
        sendTrackedParameterDisplayRequest(
            std::move(request), *prepared,
            [weak = weak_from_this(), keys, index, token, target](const MIDISendResult&) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->mainQueue().asyncAfter(priorityBatchGap, [weak, keys, index, token, target] {
                    if (auto session = weak.lock())
                        session->sendPriorityParameterDisplayRequest(keys, index + 1, token, target);
                });
            });
        return;
    }
}

void EditorSession::requestPostScalarParameterDisplays(const UUID& token, std::optional<uint8_t> expectedAlgorithm,
                                                       const ParameterDisplayTarget& target,
                                                       const std::vector<PCMParameterKey>& keys)
{
    auto& m = metadata;
    if (m.postScalarDisplayRefreshToken != token)
        return;
    const std::optional<uint8_t> algorithm = effect() ? std::optional<uint8_t>(effect()->algorithmID) : std::nullopt;
    if (algorithm != expectedAlgorithm || !routeIsStillSelected(routeOf(target)))
        return;
    m.postScalarDisplayRefreshToken.reset();
    const UUID batch = makeToken();
    m.priorityDisplayToken = batch;
    sendPriorityParameterDisplayRequest(keys, 0, batch, target);
}

void EditorSession::updateParameterDisplayPassProgress(size_t index, size_t count)
{
    if (count > 0 && (index % 8 == 7 || index + 1 == count))
        setMetadataProgress(0.58 + 0.42 * double(index + 1) / double(count));
}

void EditorSession::startParameterDisplayPass(const UUID& token, const std::vector<PCMParameterKey>& keys, size_t index)
{
    auto& m = metadata;
    if (m.metadataToken != token || !m.metadataReadRoute)
        return;
    const VerboseSuppressionRoute route = *m.metadataReadRoute;
    if (!routeIsStillSelected(route)) {
        m.metadataToken.reset();
        metadataReads.metadataDisplaySendIndex.reset();
        endMetadataDiscovery(token);
        publishMetadataDiscoveryStatus("Parameter names loaded; MIDI destination changed");
        return;
    }
    if (index >= keys.size()) {
        closeParameterDisplayPass(token);
        return;
    }
    const PCMParameterKey& key = keys[index];
    const auto type = pcmParameterTypeFromRaw(key.type);
    std::vector<uint8_t> request;
    try {
        if (!type)
            throw std::invalid_argument("parameter type");
        request = PCM91SysEx::requestParameterDisplay(route.deviceID, route.product, *type, key.offset);
    } catch (const std::exception&) {
        const std::string text = incompleteSoftRowAssignmentSummary(
            fmt::format("Parameter names loaded; could not encode Parameter Display 0x17 for Type {}, offset {}; the "
                        "request was not sent and its Display label remains unavailable",
                        key.type, key.offset));
        m.metadataToken.reset();
        metadataReads.metadataDisplaySendIndex.reset();
        endMetadataDiscovery(token);
        publishMetadataDiscoveryStatus(text);
        return;
    }
    const auto prepared = prepareParameterDisplayRequest(*type, key.offset, std::nullopt);
    if (!prepared) {
        updateParameterDisplayPassProgress(index, keys.size());
        asyncOnMain([token, keys, index](EditorSession& session) {
            session.startParameterDisplayPass(token, keys, index + 1);
        });
        return;
    }
    metadataReads.metadataDisplaySendIndex = int(index);
    sendTrackedParameterDisplayRequest(std::move(request), *prepared,
                                       [weak = weak_from_this(), token, keys, index](const MIDISendResult& result) {
                                           if (auto self = weak.lock())
                                               self->parameterDisplayPassSendCompleted(result, token, keys, index);
                                       });
}

void EditorSession::parameterDisplayPassSendCompleted(const MIDISendResult& result, const UUID& token,
                                                      const std::vector<PCMParameterKey>& keys, size_t index)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (m.metadataToken != token || r.metadataDisplaySendIndex != int(index))
        return; // the discovery was replaced or ended meanwhile
    r.metadataDisplaySendIndex.reset();
    if (result.succeeded()) {
        updateParameterDisplayPassProgress(index, keys.size());
        mainQueue().asyncAfter(displayPassGap, [weak = weak_from_this(), token, keys, index] {
            if (auto self = weak.lock())
                self->startParameterDisplayPass(token, keys, index + 1);
        });
        return;
    }
    m.metadataToken.reset();
    endMetadataDiscovery(token);
    setMetadataProgress(1.0);
    refreshParameterCatalogStatus();
    log("Parameter Display request failed: " + result.errorDescription());
}

void EditorSession::closeParameterDisplayPass(const UUID& token)
{
    auto& m = metadata;
    const std::string tail = " · missing display labels remain unavailable";
    std::string text = fmt::format("PCM ranges loaded · {} parameters{}", m.parameterSpecifications.size(), tail);
    if (softRowPresentation.catalog.get().empty() && m.softRowDisplayUnavailableStatus)
        text = "PCM ranges loaded · " + *m.softRowDisplayUnavailableStatus + tail;
    m.completedParameterMetadataContext = m.liveParameterMetadataContext;
    m.metadataToken.reset();
    metadataReads.metadataDisplaySendIndex.reset();
    endMetadataDiscovery(token);
    setMetadataProgress(1.0);
    // The pass does not wait for answers: the last keys' texts, retries and late answers follow.
    scheduleParameterDisplayPublication();
    publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(text));
    log("Loaded exact parameter catalog from VOR 91");
}

} // namespace ostrel
