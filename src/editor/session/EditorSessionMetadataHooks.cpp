#include "editor/session/EditorSession.h"

#include "protocol/PCM91SysEx.h"

#include <fmt/format.h>

#include <algorithm>

// What the reading lanes need of metadata discovery, in the least form they rely on: contexts,
// resets and the closing of request lanes. The discovery passes that send 0x16, 0x17, 0x24, 0x12
// and 0x1C requests replace these members.

namespace ostrel {

void EditorSession::refreshParameterMetadata(std::function<void(bool liveMetadata)> completion)
{
    rebuildEditorMetadata();
    if (completion)
        completion(!metadata.parameterSpecifications.empty());
}

void EditorSession::endMetadataDiscovery(const std::optional<UUID>& token)
{
    if (!token)
        return;
    auto& m = metadata;
    m.metadataSpecificationPassIsActive = false;
    m.metadataSpecificationPendingRequest.reset();
    m.softRowDisplayRequestToken.reset();
    releaseVerboseSuppression(token, m.metadataToken);
}

void EditorSession::resetLiveParameterMetadata()
{
    auto& m = metadata;
    m.liveParameterMetadataContext.reset();
    m.completedParameterMetadataContext.reset();
    m.lateParameterSpecificationContext.reset();
    m.lateSoftRowDisplayContext.reset();
    m.parameterSpecifications.clear();
    m.metadataResolvedSpecificationKeys.clear();
    m.metadataSpecificationTimedOutKeys.clear();
    m.metadataSpecificationFailures.clear();
    m.lateParameterSpecificationKeys.clear();
    m.softRowDisplayUnavailableStatus.reset();
    m.unconfirmedSoftRowAssignmentSlots.clear();
    clearSoftRowMetadataCaches();
    softRowPresentation.customControlNames.setIfChanged({});
    resetParameterDisplayState();
}

void EditorSession::resetParameterDisplayState()
{
    auto& m = metadata;
    m.parameterDisplays.clear();
    m.parameterDisplayRetryTokens.clear();
    m.parameterDisplayNoResponseTokens.clear();
    m.parameterDisplayRequestStartedAt.clear();
    m.parameterDisplayRetriedKeys.clear();
    m.parameterDisplayRetrySendsInFlight.clear();
    m.parameterDisplayRetrySendsAwaitingLateCompletion.clear();
    m.parameterDisplayResponseDrains.clear();
    m.displayRefreshTokens.clear();
    m.displayRefreshPendingValues.clear();
    m.displayRefreshLastAttemptAt.clear();
}

void EditorSession::resetSoftRowAssignmentPass(bool ignoresLateReplies)
{
    auto& m = metadata;
    m.softRowAssignmentToken.reset();
    m.softRowAssignmentExpectedSlot.reset();
    m.softRowAssignmentExpectedDeviceID.reset();
    m.softRowAssignmentTrackedWireSendIDs.clear();
    m.lateSoftRowAssignmentRequests.clear();
    if (ignoresLateReplies)
        m.ignoreLateSoftRowAssignmentsUntil = mainQueue().now() + timings.parameterMetadataResponseTimeout;
}

void EditorSession::resetCustomControlNamePass(bool)
{
    auto& m = metadata;
    m.customControlNameToken.reset();
    m.customControlNameExpectedIndex.reset();
    m.customControlNameExpectedDeviceID.reset();
    m.customControlNameIDs.clear();
    m.customControlNameTrackedWireSendIDs.clear();
    m.lateCustomControlNameRequests.clear();
}

std::optional<LiveParameterMetadataContext> EditorSession::metadataContextForReply(PCMProductID product,
                                                                                   uint8_t replyDeviceID) const
{
    const auto& current = effect();
    const auto configured = uint8_t(std::clamp(deviceID(), 0, 255));
    if (!current || !deviceIDsAgree(configured, replyDeviceID))
        return std::nullopt;
    return LiveParameterMetadataContext{current->algorithmID, product,
                                        replyDeviceID == 127 ? configured : replyDeviceID,
                                        transport->selectedSourceID(), transport->selectedDestinationID()};
}

bool EditorSession::metadataContextIsCurrent(const LiveParameterMetadataContext& context) const
{
    const auto& current = effect();
    return current && current->algorithmID == context.algorithmID && deviceIDsAgree(context.deviceID, deviceID()) &&
           context.sourceID == transport->selectedSourceID() &&
           context.destinationID == transport->selectedDestinationID();
}

std::optional<UnsupportedOptionalMetadataContext> EditorSession::unsupportedOptionalMetadataContextForRoute() const
{
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    return UnsupportedOptionalMetadataContext{current->algorithmID, uint8_t(std::clamp(deviceID(), 0, 255)),
                                              transport->selectedSourceID(), transport->selectedDestinationID()};
}

bool EditorSession::adoptProductForRemainingMetadataRequests(const PCMSysExHeader& header)
{
    return metadataContextForReply(header.product, header.deviceID).has_value();
}

void EditorSession::applyParameterSpecification(const PCMParameterSpecification&)
{
    rebuildEditorMetadata();
}

bool EditorSession::resolveParameterSpecificationRequest(const std::optional<PCMParameterKey>& key, bool)
{
    auto& pending = metadata.metadataSpecificationPendingRequest;
    if (pending && (!key || pending->key == *key))
        pending.reset();
    return false;
}

void EditorSession::parameterSpecificationRequestFailed(const MetadataSpecificationPendingRequest& request,
                                                        const MetadataSpecificationRequestFailure& failure)
{
    auto& m = metadata;
    m.metadataSpecificationFailures[request.key] = failure;
    if (m.metadataSpecificationPendingRequest == request)
        m.metadataSpecificationPendingRequest.reset();
    log(fmt::format("Parameter Specification 0x16 {}:{} unavailable: {}", request.key.type, request.key.offset,
                    failure.reason));
}

std::string EditorSession::incompleteSoftRowAssignmentSummary(const std::string& text) const
{
    return text;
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

bool EditorSession::discardQuarantinedMetadataReply(const PCMSysExHeader& header, const std::string& replyName)
{
    if (!metadata.metadataContextReplyQuarantineIsArmed || !deviceIDsAgree(deviceID(), header.deviceID))
        return false;
    log("Discarded " + replyName + " during the metadata context reply quarantine");
    return true;
}

bool EditorSession::extendMetadataFailureDrain(const PCMSysExHeader&)
{
    return false; // no metadata Failure quiet lane is ever open yet
}

void EditorSession::extendParameterDisplayPreflightDrain(const PCMSysExHeader&) {}

void EditorSession::scheduleParameterDisplayResponseDrain(const PCMParameterKey& key)
{
    // Late 0x17 replies of a retired key are still taken for a short while.
    const UUID token = makeToken();
    metadata.parameterDisplayResponseDrains[key] = token;
    mainQueue().asyncAfter(timings.parameterDisplayResponseRetryDelay, [weak = weak_from_this(), key, token] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& drains = self->metadata.parameterDisplayResponseDrains;
        if (auto it = drains.find(key); it != drains.end() && it->second == token)
            drains.erase(it);
    });
}

void EditorSession::retryParameterDisplayOnce(const ParameterDisplayKey& displayKey)
{
    auto& m = metadata;
    m.parameterDisplayRetriedKeys.insert(displayKey);
    const UUID token = makeToken();
    m.parameterDisplayRetryTokens[displayKey] = token;
    mainQueue().asyncAfter(timings.parameterDisplayResponseRetryDelay, [weak = weak_from_this(), displayKey, token] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& tokens = self->metadata.parameterDisplayRetryTokens;
        const auto it = tokens.find(displayKey);
        if (it == tokens.end() || it->second != token)
            return;
        const auto type = pcmParameterTypeFromRaw(displayKey.parameter.type);
        if (!type)
            return;
        try {
            self->transport->send(PCM91SysEx::requestParameterDisplay(self->deviceID(), self->wireProduct(), *type,
                                                                      displayKey.parameter.offset));
        } catch (const std::exception& error) {
            self->log(std::string("Could not retry a Parameter Display request: ") + error.what());
        }
    });
}

void EditorSession::completeMetadataWireSend(const UUID&) {}

void EditorSession::completeInitialParameterDisplaySend(const ParameterDisplayKey&) {}

void EditorSession::closeInitialParameterDisplaySend(const PCMParameterKey&) {}

void EditorSession::softRowDisplaySendCompleted(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    m.softRowDisplayRequestToken.reset();
    m.softRowDisplayTrackedWireSendID.reset();
}

void EditorSession::handleSoftRowAssignmentReply(const PCMSoftRowAssignment& reply)
{
    auto& m = metadata;
    if (!m.softRowAssignmentToken || m.softRowAssignmentExpectedSlot != reply.slot)
        return;
    m.softRowAssignmentExpectedSlot.reset();
    auto assignments = softRowPresentation.presetAssignments.get();
    if (reply.slot < assignments.size())
        assignments[reply.slot] = reply.packed();
    softRowPresentation.presetAssignments.setIfChanged(std::move(assignments));
}

void EditorSession::handleCustomControlNameReply(const PCMCustomControlName& reply)
{
    auto& m = metadata;
    if (!m.customControlNameToken || !m.customControlNameExpectedIndex)
        return;
    const int index = *m.customControlNameExpectedIndex;
    if (index < 0 || size_t(index) >= m.customControlNameIDs.size() ||
        m.customControlNameIDs[size_t(index)] != reply.controlID)
        return;
    m.customControlNameExpectedIndex.reset();
    auto names = softRowPresentation.customControlNames.get();
    names[reply.controlID] = reply.name;
    softRowPresentation.customControlNames.setIfChanged(std::move(names));
}

void EditorSession::softRowAssignmentRequestFailed(const UUID& token, int slot)
{
    auto& m = metadata;
    if (m.softRowAssignmentToken == token && m.softRowAssignmentExpectedSlot == slot)
        m.softRowAssignmentExpectedSlot.reset();
}

void EditorSession::customControlNameRequestFailed(const UUID& token, int index)
{
    auto& m = metadata;
    if (m.customControlNameToken == token && m.customControlNameExpectedIndex == index)
        m.customControlNameExpectedIndex.reset();
}

void EditorSession::refreshParameterCatalogStatus() {}

void EditorSession::publishParameterDisplayRevision()
{
    metadata.parameterDisplayPublishScheduled = false;
    parameterDisplayPresentation.raiseRevision();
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

std::optional<bool> EditorSession::matchesMetadataDeviceID(uint8_t replyDeviceID) const
{
    const auto& late = metadata.lateSoftRowDisplayContext;
    if (!late)
        return std::nullopt;
    return metadataContextIsCurrent(*late) && deviceIDsAgree(late->deviceID, replyDeviceID);
}

} // namespace ostrel
