#include "editor/session/wiring/EditorSessionIdentityHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/core/FactoryPresetMatches.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {
namespace {

std::optional<ProofEndpoint> onlineEndpoint(const std::vector<MIDIEndpointDescriptor>& endpoints,
                                            const std::optional<std::string>& id)
{
    for (const auto& endpoint : endpoints)
        if (id && endpoint.id == *id && !endpoint.isOffline)
            return ProofEndpoint{endpoint.isYamahaMDBT01(), endpoint.isDirectBluetooth};
    return std::nullopt;
}

} // namespace

bool EditorSessionIdentityHost::presetSelectionIsUnsettled() const
{
    return session_.presetSelectionIsUnsettled();
}

std::optional<MappedSoftRows> EditorSessionIdentityHost::mappedSoftRows(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    const auto preset = map ? map->preset(bank, program) : std::nullopt;
    if (!preset)
        return std::nullopt;
    auto encoded = encodedSoftRowAssignments(*preset);
    if (!encoded)
        return std::nullopt;
    return MappedSoftRows{preset->algorithmID, std::move(*encoded)};
}

const std::optional<PCMEffect>& EditorSessionIdentityHost::savedModifiedEffect() const
{
    return session_.savedModifiedEffect();
}

void EditorSessionIdentityHost::setModified(bool modified)
{
    session_.setIsDirty(modified);
}

bool EditorSessionIdentityHost::holdsComparisonSnapshot() const
{
    return parts_.snapshots.comparisonSnapshots().active().has_value();
}

void EditorSessionIdentityHost::leaveComparisonSnapshot()
{
    parts_.snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
}

std::optional<std::string> EditorSessionIdentityHost::selectedSourceID() const
{
    return session_.transport().selectedSourceID();
}

std::optional<std::pair<ProofEndpoint, ProofEndpoint>> EditorSessionIdentityHost::onlineSelectedEndpoints() const
{
    const auto& transport = session_.transport();
    const auto source = onlineEndpoint(transport.sources(), transport.selectedSourceID());
    const auto destination = onlineEndpoint(transport.destinations(), transport.selectedDestinationID());
    if (!source || !destination)
        return std::nullopt;
    return std::pair{*source, *destination};
}

bool EditorSessionIdentityHost::wasRecentlySelectedByApp(uint8_t bank, uint8_t program)
{
    return parts_.link.programSelection().wasRecentlySelectedByApp(bank, program);
}

void EditorSessionIdentityHost::provedVOR91()
{
    parts_.metadata.resets().routeProvedVOR91();
}

} // namespace ostrel
