#include "editor/session/EditorSession.h"

// A saved set of comparison snapshots replaces the 24 slots, and each slot's snapshot has an
// identity that the history records as the active one.

namespace ostrel {

void EditorSession::loadComparisonSnapshotSet(const PCM91SnapshotSet& set)
{
    if (!canStartOperation("loading a Snapshot set"))
        return;
    std::vector<std::optional<PCM91ComparisonSnapshot>> slots(EditorSessionSnapshotState::slotCount);
    for (const auto& snapshot : set.snapshots)
        if (snapshot.slot >= 0 && size_t(snapshot.slot) < slots.size())
            slots[size_t(snapshot.slot)] = snapshot;
    snapshots.comparisonSnapshots.setIfChanged(std::move(slots));
    snapshots.comparisonSnapshotSetName.setIfChanged(set.name);
    setActiveComparisonSnapshotSlot(std::nullopt);
    setReadStatus("Loaded " + set.name + " · " + std::to_string(set.snapshots.size()) + " comparison Snapshots.");
    log("Loaded comparison Snapshot set " + set.name);
}

std::optional<UUID> EditorSession::comparisonSnapshotID(int slot) const
{
    const auto& slots = snapshots.comparisonSnapshots.get();
    if (slot < 0 || size_t(slot) >= slots.size() || !slots[size_t(slot)])
        return std::nullopt;
    return slots[size_t(slot)]->id;
}

std::optional<int> EditorSession::restoredComparisonSnapshotSlot(const EditorHistoryState& state) const
{
    const auto slot = state.activeComparisonSnapshotSlot;
    if (!slot || *slot < 0 || size_t(*slot) >= snapshots.comparisonSnapshots.get().size())
        return std::nullopt;
    // The slot counts only while it still holds the snapshot that was active then.
    return comparisonSnapshotID(*slot) == state.activeComparisonSnapshotID ? slot : std::nullopt;
}

} // namespace ostrel
