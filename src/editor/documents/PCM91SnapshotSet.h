#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "platform/ISO8601.h"

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// A named set of comparison snapshots (.pcm91snapshots), each carrying its own slot.
struct PCM91SnapshotSet {
    int64_t schemaVersion = 1;
    TimePoint createdAt{};
    TimePoint modifiedAt{};
    std::string name;
    std::vector<PCM91ComparisonSnapshot> snapshots; // at most one per slot

    friend bool operator==(const PCM91SnapshotSet&, const PCM91SnapshotSet&) = default;
};

void to_json(nlohmann::json& j, const PCM91SnapshotSet& set);
void from_json(const nlohmann::json& j, PCM91SnapshotSet& set);

} // namespace ostrel
