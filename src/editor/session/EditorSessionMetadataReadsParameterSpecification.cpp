#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

// The Parameter Specification (0x16) lane: one request in flight for every parameter whose range
// the device has not confirmed yet, a send watchdog, a response wait from the confirmed send and a
// quiet lane after every failure, so that a late reply is never taken for the next request.

namespace ostrel {

namespace {

std::vector<PCMParameterKey> sortedKeys(std::vector<PCMParameterKey> keys)
{
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return std::tie(a.type, a.offset) < std::tie(b.type, b.offset); });
    return keys;
}

} // namespace

std::string MetadataSpecificationRequestFailure::reasonText() const
{
    switch (kind) {
    case Kind::responseTimedOut: return fmt::format("response did not arrive within {:.2f} s", wait);
    case Kind::sendFailed: return "request send failed: " + message;
    case Kind::sendConfirmationTimedOut: return fmt::format("send confirmation did not arrive within {:.2f} s", wait);
    case Kind::encodingFailed: return "request could not be encoded: " + message;
    case Kind::invalidResponse: break;
    }
    return "invalid response: " + message;
}

void EditorSession::scheduleParameterSpecificationPass(const UUID& token, std::vector<PCMParameterKey> keys)
{
    mainQueue().asyncAfter(timings.parameterSpecificationDiscoveryDelay,
                           [weak = weak_from_this(), token, keys = std::move(keys)] {
                               auto self = weak.lock();
                               if (self && self->metadata.metadataToken == token)
                                   self->beginParameterSpecificationPass(token, keys);
                           });
}

void EditorSession::beginParameterSpecificationPass(const UUID& token, const std::vector<PCMParameterKey>& keys)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    const auto remembered = rememberedUnsupportedOptionalKeys();
    std::unordered_set<PCMParameterKey, PCMParameterKeyHash> skipped;
    for (const auto& key : keys)
        if (remembered.count(key)) {
            skipped.insert(key);
            m.metadataResolvedSpecificationKeys.insert(key);
        }
    m.metadataPassRememberedOptionalKeys = skipped;
    m.metadataPassNewOptionalRejectionKeys.clear();
    metadataReads.metadataSpecificationKeys = unresolvedMetadataSpecificationKeys(keys, skipped);
    m.metadataSpecificationPassIsActive = true;
    if (const auto& route = m.metadataReadRoute)
        m.lateParameterSpecificationContext = metadataContextForReply(route->product, route->deviceID);
    m.metadataSpecificationTimedOutKeys.clear();
    sendNextParameterSpecificationRequest(token, 0);
}

void EditorSession::sendNextParameterSpecificationRequest(const UUID& token, int index)
{
    auto& m = metadata;
    auto& r = metadataReads;
    if (m.metadataToken != token || !m.metadataReadRoute)
        return;
    const VerboseSuppressionRoute route = *m.metadataReadRoute;
    if (!routeIsStillSelected(route)) {
        m.metadataToken.reset();
        endMetadataDiscovery(token);
        publishMetadataDiscoveryStatus("Offline catalog · MIDI destination changed");
        return;
    }
    if (index < 0 || size_t(index) >= r.metadataSpecificationKeys.size()) {
        logSkippedOptionalSpecifications();
        rebuildEditorMetadata();
        setMetadataProgress(0.58);
        mainQueue().asyncAfter(timings.parameterSpecificationResponseDrainDelay, [weak = weak_from_this(), token] {
            if (auto self = weak.lock())
                self->verifyMetadataContextAfterSpecificationPass(token);
        });
        return;
    }
    const PCMParameterKey key = r.metadataSpecificationKeys[size_t(index)];
    std::vector<uint8_t> request;
    try {
        const auto type = pcmParameterTypeFromRaw(key.type);
        if (!type)
            throw std::invalid_argument(fmt::format("parameter type {} is not a PCM parameter type", key.type));
        request = PCM91SysEx::requestParameterSpecification(route.deviceID, route.product, *type, key.offset);
    } catch (const std::exception& error) {
        const auto failure = MetadataSpecificationRequestFailure::encodingFailed(error.what());
        m.metadataSpecificationTimedOutKeys.insert(key);
        m.metadataSpecificationFailures[key] = failure;
        publishMetadataDiscoveryStatus(parameterSpecificationFailureText(
            key.type, key.offset, m.metadataSpecificationTimedOutKeys.size(), true, failure));
        log(fmt::format("Parameter metadata request was not encoded for {}:{}: {}", key.type, key.offset,
                        error.what()));
        mainQueue().asyncAfter(timings.parameterSpecificationRequestInterval, [weak = weak_from_this(), token, index] {
            if (auto self = weak.lock())
                self->sendNextParameterSpecificationRequest(token, index + 1);
        });
        return;
    }
    const MetadataSpecificationPendingRequest pending{key, index};
    r.metadataSpecificationSendIndex = index;
    m.metadataSpecificationPendingRequest = pending;
    m.lateParameterSpecificationKeys.insert(key);
    DeviceRequestLane::Handlers on;
    on.failed = [this, token, pending](int, DeviceRequestLane::Failure failure, const std::string& detail) {
        if (failure == DeviceRequestLane::Failure::sendFailed) {
            log("Parameter metadata request failed: " + detail);
            parameterSpecificationRequestFailed(token, pending, MetadataSpecificationRequestFailure::sendFailed(detail));
        } else {
            parameterSpecificationRequestFailed(
                token, pending, MetadataSpecificationRequestFailure::responseTimedOut(timings.parameterMetadataResponseTimeout));
        }
    };
    on.unconfirmed = [this, token, pending](int) { parameterSpecificationSendUnconfirmed(token, pending); };
    // The wait for the answer starts when the bytes are on the wire, never before.
    parameterSpecificationLane.start(std::move(request),
                                     metadataRequestPolicy(timings.parameterMetadataResponseTimeout, 1), std::move(on));
}

void EditorSession::parameterSpecificationRequestFailed(const MetadataSpecificationPendingRequest& request,
                                                        const MetadataSpecificationRequestFailure& failure)
{
    if (const auto token = metadata.metadataToken)
        parameterSpecificationRequestFailed(*token, request, failure);
}

void EditorSession::parameterSpecificationRequestFailed(const UUID& token,
                                                        const MetadataSpecificationPendingRequest& request,
                                                        const MetadataSpecificationRequestFailure& failure)
{
    auto& m = metadata;
    auto& pending = m.metadataSpecificationPendingRequest;
    if (m.metadataToken != token || pending != request)
        return;
    parameterSpecificationLane.answered(); // a Failure reply ends the request as an answer would
    pending.reset();
    metadataReads.metadataSpecificationSendIndex.reset();
    m.metadataSpecificationTimedOutKeys.insert(request.key);
    m.metadataSpecificationFailures[request.key] = failure;
    publishMetadataDiscoveryStatus(parameterSpecificationFailureText(
        request.key.type, request.key.offset, m.metadataSpecificationTimedOutKeys.size(), true, failure));
    log(fmt::format("Parameter Specification 0x16 {}:{} unavailable: {}", request.key.type, request.key.offset,
                    failure.reasonText()));
    // The key stays among the late keys: its answer is still taken while the context holds.
    startMetadataFailureDrain(token, timings.parameterSpecificationResponseDrainDelay,
                              [token, index = request.index](EditorSession& session) {
                                  session.continueParameterSpecificationPassAfterDrain(token, index);
                              });
}

void EditorSession::parameterSpecificationSendUnconfirmed(const UUID& token,
                                                          const MetadataSpecificationPendingRequest& request)
{
    auto& m = metadata;
    auto& pending = m.metadataSpecificationPendingRequest;
    if (m.metadataToken != token || pending != request)
        return;
    pending.reset();
    metadataReads.metadataSpecificationSendIndex.reset();
    m.metadataSpecificationPassIsActive = false;
    const auto failure =
        MetadataSpecificationRequestFailure::sendConfirmationTimedOut(timings.verboseModeCommandTimeout);
    const auto& key = request.key;
    m.metadataSpecificationTimedOutKeys.insert(key);
    m.metadataSpecificationFailures[key] = failure;
    rebuildEditorMetadata();
    stopMetadataDiscoveryForUnconfirmedSend(
        token,
        parameterSpecificationFailureText(key.type, key.offset, m.metadataSpecificationTimedOutKeys.size(), false,
                                          failure),
        "Parameter Specification send completion timed out; stopped before the next ambiguous metadata lane");
}

void EditorSession::continueParameterSpecificationPassAfterDrain(const UUID& token, int settledIndex)
{
    sendNextParameterSpecificationRequest(token, settledIndex + 1);
}

std::string EditorSession::metadataContextText(const std::optional<LiveParameterMetadataContext>& context)
{
    if (!context)
        return "nil";
    return fmt::format("algorithm={},product=0x{:02X},device={},source={},destination={}", context->algorithmID,
                       rawValue(context->product), context->deviceID, context->sourceID.value_or("nil"),
                       context->destinationID.value_or("nil"));
}

void EditorSession::verifyMetadataContextAfterSpecificationPass(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    m.metadataSpecificationPassIsActive = false;
    const bool current = liveMetadataContextIsCurrent();
    if (!current) {
        std::optional<LiveParameterMetadataContext> now;
        if (const auto& edited = effect())
            now = LiveParameterMetadataContext{edited->algorithmID, wireProduct(),
                                               uint8_t(std::clamp(deviceID(), 0, 255)), transport->selectedSourceID(),
                                               transport->selectedDestinationID()};
        log("Parameter metadata context is not current after 0x16 pass · stored={" +
            metadataContextText(m.liveParameterMetadataContext) + "}, active={" + metadataContextText(now) + "}");
    }
    bool complete = current && !m.parameterSpecifications.empty() && m.metadataSpecificationFailures.empty();
    for (const auto& key : allParameterKeys())
        complete = complete && m.metadataResolvedSpecificationKeys.count(key);
    resolveMetadataSpecificationReadyWaiter(token, complete);
    if (m.metadataToken == token)
        finishParameterSpecificationPass(token);
}

void EditorSession::finishParameterSpecificationPass(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    const std::string unanswered = "Using offline catalog · PCM did not answer metadata requests";
    if (m.parameterDisplayValueCorrelationIsSafe) {
        // Display texts depend on values: they are asked for only when ours are the PCM's own.
        std::vector<PCMParameterKey> keys;
        for (const auto& [key, specification] : m.parameterSpecifications)
            if ((specification.flags & EditorParameterMetadata::inactiveFlag) == 0)
                keys.push_back(key);
        if (!keys.empty()) {
            publishMetadataDiscoveryStatus("Reading the PCM display values…");
            startParameterDisplayPass(token, sortedKeys(std::move(keys)));
            return;
        }
        const std::string text = incompleteSoftRowAssignmentSummary(unanswered);
        m.metadataToken.reset();
        endMetadataDiscovery(token);
        setMetadataProgress(0);
        publishMetadataDiscoveryStatus(text);
        return;
    }
    if (m.parameterSpecifications.empty()) {
        m.metadataToken.reset();
        endMetadataDiscovery(token);
        setMetadataProgress(0);
        publishMetadataDiscoveryStatus(unanswered);
        return;
    }
    const std::string base = softRowPresentation.catalog.get().empty() && m.softRowDisplayUnavailableStatus
                                 ? "Parameter ranges loaded; " + *m.softRowDisplayUnavailableStatus +
                                       " · display values wait for synchronization"
                                 : "Parameter ranges loaded; display values wait for PCM synchronization";
    m.completedParameterMetadataContext = m.liveParameterMetadataContext;
    m.metadataToken.reset();
    endMetadataDiscovery(token);
    setMetadataProgress(1.0);
    scheduleParameterDisplayPublication();
    publishMetadataDiscoveryStatus(incompleteSoftRowAssignmentSummary(base));
    log("Loaded 0x16/0x24 metadata without querying value-dependent 0x17 labels for an unsynchronized local effect");
}

void EditorSession::applyParameterSpecification(const PCMParameterSpecification& specification)
{
    auto entry = EditorParameterMetadata::fromSpecification(specification);
    const auto key = entry.key;
    // The measured map keeps its names and range; the device only says whether the slot is live.
    const auto mapped = deviceMapParameterMetadata();
    if (auto it = std::find_if(mapped.begin(), mapped.end(), [&](const auto& e) { return e.key == key; });
        it != mapped.end()) {
        const bool active = entry.isActive();
        entry = *it;
        if (!active) {
            entry.flags |= EditorParameterMetadata::inactiveFlag;
            entry.cameFromDevice = false;
            entry.cameFromDeviceMap = true;
        }
    }
    auto records = editorMetadata();
    const auto existing = std::find_if(records.begin(), records.end(), [&](const auto& e) { return e.key == key; });
    if (existing == records.end() || existing->sectionTitle() != entry.sectionTitle()) {
        rebuildEditorMetadata();
        return;
    }
    if (*existing == entry)
        return;
    *existing = entry;
    setEditorMetadata(std::move(records));
}

bool EditorSession::resolveParameterSpecificationRequest(const std::optional<PCMParameterKey>& key, bool declined)
{
    auto& m = metadata;
    auto& r = metadataReads;
    auto& pending = m.metadataSpecificationPendingRequest;
    if (!m.metadataSpecificationPassIsActive || !m.metadataToken || !pending || (key && *key != pending->key))
        return false;
    const UUID token = *m.metadataToken;
    const MetadataSpecificationPendingRequest settled = *pending;
    parameterSpecificationLane.answered();
    pending.reset();
    r.metadataSpecificationSendIndex.reset();
    const PCMParameterKey& k = settled.key;
    bool claimed = false;
    const auto settle = [&] {
        m.metadataResolvedSpecificationKeys.insert(k);
        m.metadataSpecificationTimedOutKeys.erase(k);
        m.metadataSpecificationFailures.erase(k);
    };
    if (!declined) {
        settle();
    } else {
        std::optional<uint8_t> algorithm = m.metadataExpectedAlgorithmID;
        if (!algorithm && effect())
            algorithm = effect()->algorithmID;
        const auto type = pcmParameterTypeFromRaw(k.type);
        if (algorithm && type && isPlaceholderParameter(*algorithm, *type, k.offset)) {
            // A slot the device map lists as unused: the PCM may well not know it.
            if (unsupportedOptionalMetadataContextForRoute()) {
                rememberedUnsupportedOptionalKeys();
                if (m.unsupportedOptionalMetadataKeys.insert(k).second)
                    m.metadataPassNewOptionalRejectionKeys.insert(k);
            }
            settle();
            publishMetadataDiscoveryStatus("Reading PCM metadata · unsupported optional slots are being remembered");
            claimed = true;
        } else {
            const auto failure =
                MetadataSpecificationRequestFailure::invalidResponse("PCM declined a required mapped parameter slot");
            m.metadataResolvedSpecificationKeys.erase(k);
            m.metadataSpecificationTimedOutKeys.insert(k);
            m.metadataSpecificationFailures[k] = failure;
            publishMetadataDiscoveryStatus(parameterSpecificationFailureText(
                k.type, k.offset, m.metadataSpecificationTimedOutKeys.size(), true, failure));
            log(fmt::format("PCM declined required Parameter Specification 0x16 {}:{}; it was not cached or skipped",
                            k.type, k.offset));
        }
    }
    const size_t count = r.metadataSpecificationKeys.size();
    if (count > 0 && (settled.index % 8 == 7 || size_t(settled.index) + 1 == count))
        setMetadataProgress(double(settled.index + 1) / double(count) * 0.58);
    const int index = settled.index;
    if (!key) {
        startMetadataFailureDrain(token, timings.parameterSpecificationResponseDrainDelay,
                                  [token, index](EditorSession& session) {
                                      session.continueParameterSpecificationPassAfterDrain(token, index);
                                  });
    } else {
        mainQueue().asyncAfter(timings.parameterSpecificationRequestInterval, [weak = weak_from_this(), token, index] {
            if (auto self = weak.lock())
                self->continueParameterSpecificationPassAfterDrain(token, index);
        });
    }
    return claimed;
}

std::optional<bool> EditorSession::acceptsLateParameterSpecification(const PCMParameterKey& key,
                                                                     const PCMSysExHeader& header) const
{
    const auto& late = metadata.lateParameterSpecificationContext;
    if (!late)
        return std::nullopt;
    return metadata.lateParameterSpecificationKeys.count(key) && metadataContextIsCurrent(*late) &&
           deviceIDsAgree(late->deviceID, header.deviceID);
}

std::optional<std::string> EditorSession::parameterSpecificationFailureSummary() const
{
    const auto& failures = metadata.metadataSpecificationFailures;
    if (failures.empty())
        return std::nullopt;
    std::vector<PCMParameterKey> keys;
    for (const auto& [key, failure] : failures)
        keys.push_back(key);
    keys = sortedKeys(std::move(keys));
    std::vector<std::string> labels;
    for (size_t i = 0; i < keys.size() && i < 4; ++i)
        labels.push_back(fmt::format("Type {}:{}", keys[i].type, keys[i].offset));
    std::string list = fmt::format("{}", fmt::join(labels, ", "));
    if (keys.size() > 4)
        list += fmt::format(", +{} more", keys.size() - 4);

    using Kind = MetadataSpecificationRequestFailure::Kind;
    std::optional<double> responseWait, confirmationWait;
    bool rejected = false, unencoded = false;
    for (const auto& [key, failure] : failures) {
        if (failure.kind == Kind::responseTimedOut)
            responseWait = std::max(responseWait.value_or(failure.wait), failure.wait);
        else if (failure.kind == Kind::sendConfirmationTimedOut)
            confirmationWait = std::max(confirmationWait.value_or(failure.wait), failure.wait);
        rejected = rejected || failure.kind == Kind::sendFailed;
        unencoded = unencoded || failure.kind == Kind::encodingFailed;
    }
    std::vector<std::string> reasons;
    if (responseWait)
        reasons.push_back(fmt::format("PCM response wait {:.2f} s", *responseWait));
    if (confirmationWait)
        reasons.push_back(fmt::format("MIDI confirmation wait {:.2f} s", *confirmationWait));
    if (rejected)
        reasons.push_back("MIDI output rejection");
    if (unencoded)
        reasons.push_back("request encoding failure");
    if (reasons.empty())
        reasons.push_back("request unavailable");
    return fmt::format("0x16 incomplete · {} read-only parameter(s): {} · {} · metadata discovery continued; late "
                       "replies remain accepted",
                       failures.size(), list, fmt::join(reasons, ", "));
}

std::string EditorSession::incompleteSoftRowAssignmentSummary(const std::string& text) const
{
    std::vector<std::string> parts{text};
    const auto& unconfirmed = softRows_.unconfirmedSlots();
    if (!unconfirmed.empty()) {
        std::vector<int> numbers;
        for (int slot : unconfirmed)
            numbers.push_back(slot + 1);
        parts.push_back(
            fmt::format("0x12 incomplete · unconfirmed Simple slot(s) {} hidden", fmt::join(numbers, ", ")));
    }
    if (auto summary = parameterSpecificationFailureSummary())
        parts.push_back(*summary);
    return fmt::format("{}", fmt::join(parts, " · "));
}

std::unordered_set<PCMParameterKey, PCMParameterKeyHash> EditorSession::rememberedUnsupportedOptionalKeys()
{
    auto& m = metadata;
    const auto now = unsupportedOptionalMetadataContextForRoute();
    if (now == m.unsupportedOptionalMetadataContext)
        return m.unsupportedOptionalMetadataKeys;
    for (const auto& key : m.unsupportedOptionalMetadataKeys)
        m.metadataResolvedSpecificationKeys.erase(key);
    m.unsupportedOptionalMetadataContext = now;
    m.unsupportedOptionalMetadataKeys.clear();
    return {};
}

std::vector<PCMParameterKey> EditorSession::unresolvedMetadataSpecificationKeys(
    const std::vector<PCMParameterKey>& keys,
    const std::unordered_set<PCMParameterKey, PCMParameterKeyHash>& excluded) const
{
    const auto& m = metadata;
    std::vector<PCMParameterKey> result;
    for (const auto& key : keys)
        if (!excluded.count(key) &&
            (!m.metadataResolvedSpecificationKeys.count(key) || m.metadataSpecificationFailures.count(key)))
            result.push_back(key);
    return result;
}

void EditorSession::logSkippedOptionalSpecifications()
{
    auto& m = metadata;
    const size_t remembered = m.metadataPassRememberedOptionalKeys.size();
    const size_t declined = m.metadataPassNewOptionalRejectionKeys.size();
    const std::string algorithm = effect() ? std::to_string(effect()->algorithmID) : "unknown";
    if (remembered == 0 && declined > 0)
        log(fmt::format("PCM declined {} unsupported optional Parameter Specification slot(s) for algorithm {}; they "
                        "will be skipped on this route",
                        declined, algorithm));
    else if (remembered > 0 && declined > 0)
        log(fmt::format("Skipped {} unsupported optional Parameter Specification slot(s) for algorithm {} ({} "
                        "remembered, {} newly declined)",
                        remembered + declined, algorithm, remembered, declined));
    else if (remembered > 0)
        log(fmt::format("Skipped {} remembered unsupported optional Parameter Specification slot(s) for algorithm {}",
                        remembered, algorithm));
    m.metadataPassRememberedOptionalKeys.clear();
    m.metadataPassNewOptionalRejectionKeys.clear();
}

std::string EditorSession::parameterSpecificationFailureText(uint8_t type, int offset, size_t unresolvedCount,
                                                             bool discoveryContinues,
                                                             const MetadataSpecificationRequestFailure& failure) const
{
    const std::string label = fmt::format("Type {}, offset {}", type, offset);
    std::string tail;
    if (discoveryContinues)
        tail = unresolvedCount == 1
                   ? "This parameter remains read-only; metadata discovery will continue."
                   : fmt::format("{} parameters remain read-only; metadata discovery will continue.", unresolvedCount);
    else
        tail = unresolvedCount == 1 ? "This parameter remains read-only; no later metadata request was sent. Retry "
                                      "after MIDI output recovers."
                                    : fmt::format("{} parameters remain read-only; no later metadata request was sent. "
                                                  "Retry after MIDI output recovers.",
                                                  unresolvedCount);
    using Kind = MetadataSpecificationRequestFailure::Kind;
    switch (failure.kind) {
    case Kind::responseTimedOut:
        return fmt::format("PCM did not answer Parameter Specification 0x16 for {} within {:.2f} s. {}", label,
                           failure.wait, tail);
    case Kind::sendFailed:
        return "MIDI output rejected Parameter Specification 0x16 for " + label + " (" + failure.message +
               "); no PCM response timeout was claimed. " + tail;
    case Kind::sendConfirmationTimedOut:
        return fmt::format("MIDI output did not confirm Parameter Specification 0x16 for {} within {:.2f} s; no PCM "
                           "response timeout was claimed. {}",
                           label, failure.wait, tail);
    case Kind::encodingFailed:
        return "Could not encode Parameter Specification 0x16 for " + label + " (" + failure.message +
               "); the request was not sent and no PCM response timeout was claimed. " + tail;
    case Kind::invalidResponse: break;
    }
    return "PCM returned invalid Parameter Specification 0x16 for " + label + " (" + failure.message + "). " + tail;
}

} // namespace ostrel
