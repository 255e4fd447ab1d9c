/*
 * Writes a snapshot set as one JSON object and reads it back member by member, with timestamps
 * stored as ISO 8601 text and each snapshot converted by its own type's functions.
 */
#include "editor/documents/PCM91SnapshotSet.h"

#include "editor/documents/DocumentFields.h"
#include "protocol/JSONFields.h"

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCM91SnapshotSet& set)
{
    j = nlohmann::json{{"schemaVersion", set.schemaVersion},
                       {"createdAt", formatISO8601(set.createdAt)},
                       {"modifiedAt", formatISO8601(set.modifiedAt)},
                       {"name", set.name},
                       {"snapshots", set.snapshots}};
}

void from_json(const nlohmann::json& j, PCM91SnapshotSet& set)
{
    using namespace jsonfields;
    using namespace documentfields;
    // Filled completely before the final move, so a throw on a later member, such as a bad
    // snapshot, cannot leave the caller's set half replaced.
    PCM91SnapshotSet result;
    result.schemaVersion = int64(member(j, "schemaVersion"));
    result.createdAt = timestamp(member(j, "createdAt"));
    result.modifiedAt = timestamp(member(j, "modifiedAt"));
    result.name = text(member(j, "name"));
    result.snapshots = recordArray<PCM91ComparisonSnapshot>(member(j, "snapshots"));
    set = std::move(result);
}

} // namespace ostrel
