#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionValueTexts.h"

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
    return ostrel::offlineDisplayText(*this, type, offset, value);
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
    if (m.metadataToken || reading.activeReadToken || library.libraryLoadToken || unkeyedRequestOwnsTheWire() ||
        libraryScans_.isReading() || m.parameterDisplayResponseDrains.count(key))
        return true;
    if (live_.remainingPostWriteSettle(key) > 0) {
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
    delay = std::max(delay, live_.remainingPostWriteSettle(key));
    mainQueue().asyncAfter(delay, [weak = weak_from_this(), key, token] {
        if (auto self = weak.lock())
            self->deferParameterDisplayRefreshDuringRead(key, token);
    });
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
    if (reading.activeReadToken || library.libraryLoadToken || registerBanks_.isRequesting() ||
        libraryScans_.isReading()) {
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

void EditorSession::requestPriorityParameterDisplays(std::optional<VerboseSuppressionRoute> route)
{
    auto& m = metadata;
    if (!m.parameterDisplayValueCorrelationIsSafe || m.metadataToken || !effect() ||
        !transport->selectedDestinationID())
        return;
    auto assignments = softRowPresentation.presetAssignments.get();
    if (assignments.size() > size_t(EditorSoftRowPresentationState::slotCount))
        assignments.resize(size_t(EditorSoftRowPresentationState::slotCount));
    auto keys = softRowParameterMetadata(assignments);
    if (keys.empty())
        return;
    const UUID token = makeToken();
    m.priorityDisplayToken = token;
    const ParameterDisplayTarget target =
        route ? ParameterDisplayTarget{route->product, route->deviceID, route->sourceID, route->destinationID}
              : ParameterDisplayTarget{wireProduct(), uint8_t(std::clamp(deviceID(), 0, 255)),
                                       transport->selectedSourceID(), transport->selectedDestinationID()};
    sendPriorityParameterDisplayRequest(std::move(keys), 0, token, target);
}

void EditorSession::sendPriorityParameterDisplayRequest(std::vector<PCMParameterKey> keys, size_t index,
                                                        const UUID& token, const ParameterDisplayTarget& target)
{
    // A newer batch replaces this one; the route it was asked on must stay selected.
    auto batch = std::make_shared<ParameterDisplayBatch>();
    batch->keys = std::move(keys);
    batch->gap = priorityBatchGap;
    batch->route = [token, route = routeOf(target)](const EditorSession& session) {
        return session.metadata.priorityDisplayToken == token ? std::optional(route) : std::nullopt;
    };
    const auto end = [token](EditorSession& session) {
        if (session.metadata.priorityDisplayToken == token)
            session.metadata.priorityDisplayToken.reset();
    };
    batch->finished = end;
    batch->unencodable = [end](EditorSession& session, const PCMParameterKey&) { end(session); };
    continueParameterDisplayBatch(std::move(batch), index);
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

void EditorSession::continueParameterDisplayBatch(std::shared_ptr<const ParameterDisplayBatch> batch, size_t index)
{
    // Keys whose text needs no request are passed over at once.
    for (; index <= batch->keys.size(); ++index) {
        const auto route = batch->route(*this);
        if (!route)
            return;
        if (!routeIsStillSelected(*route)) {
            if (batch->routeChanged)
                batch->routeChanged(*this);
            return;
        }
        if (index == batch->keys.size()) {
            batch->finished(*this);
            return;
        }
        const PCMParameterKey& key = batch->keys[index];
        const auto type = pcmParameterTypeFromRaw(key.type);
        std::vector<uint8_t> request;
        try {
            if (!type)
                throw std::invalid_argument("parameter type");
            request = PCM91SysEx::requestParameterDisplay(route->deviceID, route->product, *type, key.offset);
        } catch (const std::exception&) {
            batch->unencodable(*this, key);
            return;
        }
        const auto prepared = prepareParameterDisplayRequest(*type, key.offset, std::nullopt);
        if (!prepared) {
            if (batch->stepped)
                batch->stepped(*this, index);
            continue;
        }
        sendTrackedParameterDisplayRequest(std::move(request), *prepared,
                                           [weak = weak_from_this(), batch, index](const MIDISendResult& result) {
                                               if (auto self = weak.lock())
                                                   self->parameterDisplayBatchSendSettled(batch, index, result);
                                           });
        return;
    }
}

void EditorSession::parameterDisplayBatchSendSettled(std::shared_ptr<const ParameterDisplayBatch> batch, size_t index,
                                                     const MIDISendResult& result)
{
    if (!batch->route(*this))
        return; // the batch was replaced or its discovery ended meanwhile
    if (result.failed() && batch->sendFailed) {
        batch->sendFailed(*this, result);
        return;
    }
    if (batch->stepped)
        batch->stepped(*this, index);
    mainQueue().asyncAfter(batch->gap, [weak = weak_from_this(), batch, index] {
        if (auto self = weak.lock())
            self->continueParameterDisplayBatch(batch, index + 1);
    });
}

void EditorSession::startParameterDisplayPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    // The display pass closes a discovery: the text of every current value the device map does not
    // know, paced one request at a time after each confirmed send.
    auto batch = std::make_shared<ParameterDisplayBatch>();
    const size_t count = keys.size();
    batch->keys = std::move(keys);
    batch->gap = displayPassGap;
    batch->route = [token](const EditorSession& session) {
        const auto& m = session.metadata;
        return m.metadataToken == token ? m.metadataReadRoute : std::nullopt;
    };
    const auto stop = [token](EditorSession& session, const std::string& status) {
        session.metadata.metadataToken.reset();
        session.endMetadataDiscovery(token);
        session.publishMetadataDiscoveryStatus(status);
    };
    batch->routeChanged = [stop](EditorSession& session) {
        stop(session, "Parameter names loaded; MIDI destination changed");
    };
    batch->unencodable = [stop](EditorSession& session, const PCMParameterKey& key) {
        stop(session, session.incompleteSoftRowAssignmentSummary(fmt::format(
                          "Parameter names loaded; could not encode Parameter Display 0x17 for Type {}, offset {}; "
                          "the request was not sent and its Display label remains unavailable",
                          key.type, key.offset)));
    };
    batch->stepped = [count](EditorSession& session, size_t index) {
        if (index % 8 == 7 || index + 1 == count)
            session.setMetadataProgress(0.58 + 0.42 * double(index + 1) / double(count));
    };
    batch->sendFailed = [token](EditorSession& session, const MIDISendResult& result) {
        session.metadata.metadataToken.reset();
        session.endMetadataDiscovery(token);
        session.setMetadataProgress(1.0);
        session.refreshParameterCatalogStatus();
        session.log("Parameter Display request failed: " + result.errorDescription());
    };
    batch->finished = [token](EditorSession& session) { session.closeParameterDisplayPass(token); };
    asyncOnMain([batch](EditorSession& session) { session.continueParameterDisplayBatch(batch, 0); });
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
    endMetadataDiscovery(token);
    setMetadataProgress(1.0);
    // The pass does not wait for answers: the last keys' texts, retries and late answers follow.
    scheduleParameterDisplayPublication();
    publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(text));
    log("Loaded exact parameter catalog from VOR 91");
}

} // namespace ostrel
