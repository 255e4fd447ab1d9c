#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/documents/PCM91SnapshotSet.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/presentation/EditorHistoryState.h"
#include "platform/Published.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SnapshotsHost;
class DeviceMap;

// The 24 comparison snapshot slots, the name of the set they form, the slot whose snapshot the
// editor holds, and the line that says what a backup of the device would contain.
//
// A slot is empty or holds a snapshot: capture fills it (keeping the identity, creation date and
// name of the snapshot it replaces), rename renames it, clear empties it; loading a set or
// restoring the last session replaces all of them. A slot is active from its capture or recall
// until the sound moves away from it. Capturing needs a sound with a known starting preset and
// a device that nothing else holds.
//
// Called by the session's snapshot commands, by the recall on the device (which makes a slot
// active), by the history (the active slot of a recorded state), by the documents and by the
// reply adoption and the saved record (the base the snapshots of a sound agree on); main thread
// only.
class ComparisonSnapshots {
public:
    static constexpr size_t slotCount = 24;
    using Slots = std::vector<std::optional<PCM91ComparisonSnapshot>>;

    // `owner` announces the published changes; all three outlive the slots (the session owns them).
    ComparisonSnapshots(SessionContext& context, SnapshotsHost& host, ObservableObject& owner);
    ComparisonSnapshots(const ComparisonSnapshots&) = delete;
    ComparisonSnapshots& operator=(const ComparisonSnapshots&) = delete;

    // ---- What the views read
    Published<Slots>& slots() { return slots_; }
    Published<std::string>& setName() { return setName_; }
    Published<std::optional<int>>& activeSlot() { return activeSlot_; }
    Published<std::string>& status() { return status_; }
    const Slots& snapshots() const { return slots_.get(); }
    const std::string& currentSetName() const { return setName_.get(); }
    const std::optional<int>& active() const { return activeSlot_.get(); }
    const std::string& statusLine() const { return status_.get(); }
    // The preset every snapshot of `sound` among `snapshots` starts from (P0-P8, or R0/R1 when
    // recorded as a register base); none without a sound, with no such snapshot or when they differ.
    static std::optional<PCMLibraryPreset> uniqueBaseLocation(const std::optional<PCMEffect>& sound,
                                                              const std::vector<PCM91ComparisonSnapshot>& snapshots,
                                                              const std::shared_ptr<const DeviceMap>& map);
    // The same among the slots' snapshots.
    std::optional<PCMLibraryPreset> uniqueBaseLocation(const PCMEffect& sound) const;
    // The snapshot in `slot`; none for an empty slot or one out of range.
    std::optional<PCM91ComparisonSnapshot> snapshot(int slot) const;
    std::optional<UUID> snapshotID(int slot) const;

    // ---- The slot commands
    bool canCapture() const;
    // Captures the edited sound and its starting preset into `slot`, which becomes active.
    void capture(int slot);
    // An empty or blank name gives the slot's default name back.
    void rename(int slot, const std::string& name);
    void clear(int slot);
    void renameSet(const std::string& name);

    // ---- Sets
    // The set's snapshots replace every slot; none is active.
    void loadSet(const PCM91SnapshotSet& set);
    // The slots and set name of the last session, as restored; none is active.
    void restore(const std::string& setName, Slots slots);

    // ---- The active slot and the status line
    void setActiveSlot(std::optional<int> slot);
    // The slot a recorded state names, while that slot still holds the snapshot active then.
    std::optional<int> restoredSlot(const EditorHistoryState& state) const;
    // Says what a backup would hold now: the Current Edit Buffer, R0, R1.
    void refreshStatus();

private:
    bool holds(int slot) const;

    SessionContext& context_;
    SnapshotsHost& host_;
    Published<Slots> slots_;
    Published<std::string> setName_;
    Published<std::optional<int>> activeSlot_;
    Published<std::string> status_;
};

} // namespace ostrel
