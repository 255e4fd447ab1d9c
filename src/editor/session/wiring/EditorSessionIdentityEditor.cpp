/*
 * Gives the identity code its view of the session: the preset and snapshot state, the selected
 * MIDI endpoints and the Soft Row assignments from the device map. Most methods pass one question
 * or command straight on. Two do more: mappedSoftRows turns a mapped preset into encoded
 * assignments, and onlineSelectedEndpoints reduces the two selected endpoints to the facts the
 * product proof needs. Both answer nullopt as soon as one piece is missing.
 */
#include "editor/session/wiring/EditorSessionIdentityEditor.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/core/FactoryPresetMatches.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"

namespace ostrel {
namespace {

// Finds the endpoint with the selected ID and keeps two facts about it. No selection, an ID that
// is not in the list and an offline endpoint all give nullopt.
std::optional<ProductProof::Endpoint> onlineEndpoint(const std::vector<MIDIEndpointDescriptor>& endpoints,
                                                     const std::optional<std::string>& id)
{
    for (const auto& endpoint : endpoints)
        if (id && endpoint.id == *id && !endpoint.isOffline)
            return ProductProof::Endpoint{endpoint.isYamahaMDBT01(), endpoint.isDirectBluetooth};
    return std::nullopt;
}

} // namespace

bool EditorSessionIdentityEditor::presetSelectionIsUnsettled() const
{
    return session_.presetSelectionIsUnsettled();
}

bool EditorSessionIdentityEditor::isLivePCM91Proven() const
{
    return parts_.productProof.isVOR91Proven();
}

// The device map may be absent, and it may lack the preset, so both cases are checked before the
// preset is read.
std::optional<SoundIdentity::MappedSoftRows> EditorSessionIdentityEditor::mappedSoftRows(uint8_t bank,
                                                                                          uint8_t program) const
{
    const auto map = session_.deviceMap();
    const auto preset = map ? map->preset(bank, program) : std::nullopt;
    if (!preset)
        return std::nullopt;
    // Encoding can fail even for a mapped preset. The whole answer is then nullopt, not an
    // algorithm ID without its rows.
    auto encoded = encodedSoftRowAssignments(*preset);
    if (!encoded)
        return std::nullopt;
    return SoundIdentity::MappedSoftRows{preset->algorithmID, std::move(*encoded)};
}

const std::optional<PCMEffect>& EditorSessionIdentityEditor::savedModifiedEffect() const
{
    return session_.savedModifiedEffect();
}

bool EditorSessionIdentityEditor::hasFoundFactoryOrigin() const
{
    return parts_.factoryOrigin.current().has_value();
}

void EditorSessionIdentityEditor::setModified(bool modified)
{
    session_.setIsDirty(modified);
}

bool EditorSessionIdentityEditor::holdsComparisonSnapshot() const
{
    return parts_.snapshots.comparisonSnapshots().active().has_value();
}

// Clears the active slot, after which holdsComparisonSnapshot answers false.
void EditorSessionIdentityEditor::leaveComparisonSnapshot()
{
    parts_.snapshots.comparisonSnapshots().setActiveSlot(std::nullopt);
}

std::optional<std::string> EditorSessionIdentityEditor::selectedSourceID() const
{
    return session_.transport().selectedSourceID();
}

std::optional<std::string> EditorSessionIdentityEditor::selectedDestinationID() const
{
    return session_.transport().selectedDestinationID();
}

std::optional<std::pair<ProductProof::Endpoint, ProductProof::Endpoint>>
EditorSessionIdentityEditor::onlineSelectedEndpoints() const
{
    const auto& transport = session_.transport();
    const auto source = onlineEndpoint(transport.sources(), transport.selectedSourceID());
    const auto destination = onlineEndpoint(transport.destinations(), transport.selectedDestinationID());
    // Both directions are needed: an online source with an offline destination gives nullopt, not
    // half a pair.
    if (!source || !destination)
        return std::nullopt;
    // The source comes first and the destination second. Both have the same type, so the compiler
    // would not notice a swap.
    return std::pair{*source, *destination};
}

bool EditorSessionIdentityEditor::wasRecentlySelectedByApp(uint8_t bank, uint8_t program)
{
    return parts_.programSelection.wasRecentlySelectedByApp(bank, program);
}

void EditorSessionIdentityEditor::provedVOR91()
{
    parts_.metadata.resets().routeProvedVOR91();
}

} // namespace ostrel
