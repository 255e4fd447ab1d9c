/*
 * Looks up a preset's Soft Row assignments in the device map and tells whether a comparison
 * snapshot is active, reading the session anew on each call.
 */
#include "editor/session/wiring/EditorSessionIdentityHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/core/FactoryPresetMatches.h"
#include "editor/session/identity/FactoryOrigin.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// The result pairs the encoded rows with the preset's algorithm ID. Without a map, a mapped preset
// or a successful encoding it is nullopt.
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

bool EditorSessionIdentityHost::holdsComparisonSnapshot() const
{
    return parts_.snapshots.comparisonSnapshots().active().has_value();
}

} // namespace ostrel
