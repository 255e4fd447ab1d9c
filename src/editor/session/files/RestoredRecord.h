#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91SnapshotBank.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ostrel {

// What a saved editing session may put back, whatever the file says: it may be damaged or
// written by hand.

// Only R0 and R1 exist on the device, each with programs 0 to 49; a record that says otherwise
// cannot add banks or slots. The first copy of a bank wins.
std::map<uint8_t, PCM91SnapshotBank> restoredOfflineRegisterBanks(const std::vector<PCM91SnapshotBank>& saved);

// Each Snapshot back in its own slot; one with a slot outside `slotCount` or without a valid base
// is left out.
std::vector<std::optional<PCM91ComparisonSnapshot>>
restoredComparisonSnapshots(const std::vector<PCM91ComparisonSnapshot>& saved, size_t slotCount);

} // namespace ostrel
