#include "editor/session/EditorSession.h"

#include <fmt/format.h>

// Metadata discovery's members in the least form the reading lanes, the request lanes and live
// edits rely on: refreshing the parameter metadata, closing a discovery and resetting what it read,
// its wire-send bookkeeping, the extension of its quiet lane by a late reply, its ready waiter, the
// display preflight, the catalog status and the device map's parameter list. The metadata
// discovery concern (its passes over 0x24, 0x12, 0x1C, 0x16 and 0x17) replaces every member here.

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
    metadataReads.clearParameterDisplayRequests();
}

bool EditorSession::extendMetadataFailureDrain(const PCMSysExHeader&)
{
    return false; // no metadata Failure quiet lane is ever open yet
}

void EditorSession::completeMetadataWireSend(const UUID&) {}

void EditorSession::softRowDisplaySendCompleted(const UUID& token)
{
    auto& m = metadata;
    if (m.metadataToken != token)
        return;
    m.softRowDisplayRequestToken.reset();
    m.softRowDisplayTrackedWireSendID.reset();
}

void EditorSession::refreshParameterCatalogStatus() {}

void EditorSession::beginMetadataWireSend(const UUID&) {}

void EditorSession::resolveMetadataSpecificationReadyWaiter(const UUID&, bool) {}

void EditorSession::recheckParameterDisplayPreflight() {}

std::vector<EditorParameterMetadata> EditorSession::deviceMapParameterMetadata() const
{
    return {};
}

bool EditorSession::metadataRefreshesPresetSoftRowsOnly() const
{
    return false;
}

} // namespace ostrel
