/*
 * Decides which algorithm, device ID and MIDI route a metadata reply belongs to, and wipes what
 * was learned when that context no longer holds. metadataContextForReply builds a context from a
 * reply, and metadataContextIsCurrent later compares a stored one with the present effect and
 * route. The reset methods clear the shared metadata state, the live reset including the narrower
 * display reset. Methods that take a token close the request state of a discovery pass.
 */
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
    // The rebuild comes first so that a completion reading the catalog sees the rebuilt one. It
    // receives false when no parameter specification is held.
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
    // metadataToken is read at this moment; callers such as routeChanged have already cleared it
    // and pass their own copy of the token.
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
    // softRowMetadata answers from its cache before it checks the algorithm, so entries left here
    // would outlive the specifications they were built from.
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
    metadataReads.clearParameterDisplayRequests();
}

std::optional<LiveParameterMetadataContext> EditorSession::metadataContextForReply(PCMProductID product,
                                                                                   uint8_t replyDeviceID) const
{
    const auto& current = effect();
    // Clamped before narrowing, since a plain cast would wrap: 300 becomes 255 here instead of 44.
    const auto configured = uint8_t(std::clamp(deviceID(), 0, 255));
    if (!current || !deviceIDsAgree(configured, replyDeviceID))
        return std::nullopt;
    // An accepted reply from device 127 is recorded under the configured ID. With device 5
    // configured, replies from 127 and from 5 therefore give equal contexts when product and route
    // match.
    return LiveParameterMetadataContext{current->algorithmID, product,
                                        replyDeviceID == 127 ? configured : replyDeviceID,
                                        transport->selectedSourceID(), transport->selectedDestinationID()};
}

bool EditorSession::metadataContextIsCurrent(const LiveParameterMetadataContext& context) const
{
    // The product is left out of the comparison: a context stays current when the device answers
    // as another product, but not when the algorithm, device or route changes.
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

void EditorSession::completeMetadataWireSend(const UUID&) {}

void EditorSession::softRowDisplaySendCompleted(const UUID& token)
{
    auto& m = metadata;
    // A completion from an ended pass must not clear the request token of the pass that replaced
    // it.
    if (m.metadataToken != token)
        return;
    m.softRowDisplayRequestToken.reset();
    m.softRowDisplayTrackedWireSendID.reset();
}

void EditorSession::refreshParameterCatalogStatus() {}

std::optional<bool> EditorSession::matchesMetadataDeviceID(uint8_t replyDeviceID) const
{
    const auto& late = metadata.lateSoftRowDisplayContext;
    // Empty means that no late Soft Row context is kept, so there is no verdict; false means there
    // is one, but it is no longer current or the ID disagrees.
    if (!late)
        return std::nullopt;
    return metadataContextIsCurrent(*late) && deviceIDsAgree(late->deviceID, replyDeviceID);
}

} // namespace ostrel
