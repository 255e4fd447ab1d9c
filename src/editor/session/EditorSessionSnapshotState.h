#pragma once

#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/session/EditorHistoryState.h"
#include "editor/session/PCMStateRecovery.h"
#include "editor/session/SessionPhases.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One Undo or Redo step.
struct EffectHistoryEntry {
    std::string name;
    EditorHistoryState before;
    EditorHistoryState after;
    friend bool operator==(const EffectHistoryEntry&, const EffectHistoryEntry&) = default;
};

// An Undo or Redo step waiting for the device to take the previous one.
struct QueuedHistoryStep {
    bool isUndo = true;
    friend bool operator==(const QueuedHistoryStep&, const QueuedHistoryStep&) = default;
};

// The editor state before a preset load, kept until the load's reply makes it one undo step.
struct PresetLoadHistory {
    uint64_t generation = 0;
    EditorHistoryState state;
    std::string label;
    friend bool operator==(const PresetLoadHistory&, const PresetLoadHistory&) = default;
};

// Transitions that own the device while they run; the edit gates refuse new work meanwhile.
struct PendingComparisonSnapshotRecall {
    UUID id;
    ComparisonSnapshotRecallPhase phase = ComparisonSnapshotRecallPhase::selectingFactoryBase;
    std::optional<PCM91ComparisonSnapshot> snapshot;
    std::optional<PCMProductID> wireProduct;
    std::vector<PCMProductID> wireProducts;
    friend bool operator==(const PendingComparisonSnapshotRecall&, const PendingComparisonSnapshotRecall&) = default;
};
struct PendingRandomParameterTransition {
    UUID id;
    friend bool operator==(const PendingRandomParameterTransition&, const PendingRandomParameterTransition&) = default;
};
struct PendingKnownScalarTransition {
    UUID id;
    friend bool operator==(const PendingKnownScalarTransition&, const PendingKnownScalarTransition&) = default;
};
struct PendingHistoryHardwareRestore {
    UUID id;
    HistoryHardwareRestorePhase phase = HistoryHardwareRestorePhase::selectingProgram;
    friend bool operator==(const PendingHistoryHardwareRestore&, const PendingHistoryHardwareRestore&) = default;
};

// Comparison snapshots, fades and the edit history.
struct EditorSessionSnapshotState {
    static constexpr size_t slotCount = 24;

    explicit EditorSessionSnapshotState(ObservableObject& owner)
        : comparisonSnapshots(owner, std::vector<std::optional<PCM91ComparisonSnapshot>>(slotCount)),
          comparisonSnapshotSetName(owner, "Untitled Snapshots"), activeComparisonSnapshotSlotStorage(owner, std::nullopt),
          snapshotStatus(owner, "Snapshot: no PCM data captured yet"), canUndo(owner, false), canRedo(owner, false),
          undoActionName(owner, {}), redoActionName(owner, {}), undoUnavailableReasonStorage(owner, std::nullopt),
          pendingPCMStateRecovery(owner, std::nullopt)
    {
    }

    Published<std::vector<std::optional<PCM91ComparisonSnapshot>>> comparisonSnapshots;
    Published<std::string> comparisonSnapshotSetName;
    Published<std::optional<int>> activeComparisonSnapshotSlotStorage;
    Published<std::string> snapshotStatus;
    Published<bool> canUndo;
    Published<bool> canRedo;
    Published<std::string> undoActionName;
    Published<std::string> redoActionName;
    Published<std::optional<std::string>> undoUnavailableReasonStorage;
    Published<std::optional<PCMStateRecovery>> pendingPCMStateRecovery;

    std::vector<EffectHistoryEntry> undoHistory;
    std::vector<EffectHistoryEntry> redoHistory;
    std::vector<QueuedHistoryStep> queuedHistorySteps;
    std::optional<PresetLoadHistory> presetLoadHistoryBefore;
    bool isApplyingHistory = false;
    std::optional<PendingHistoryHardwareRestore> pendingHistoryHardwareRestore;
    std::optional<UUID> historyEffectUploadID;
    std::optional<UUID> pendingNativePresetRecallID;
    std::optional<PendingComparisonSnapshotRecall> pendingComparisonSnapshotRecall;
    std::optional<PendingRandomParameterTransition> pendingRandomParameterTransition;
    std::optional<PendingKnownScalarTransition> pendingKnownScalarTransition;
    // Until these moments a snapshot morph or a known-scalar transition may still be sending.
    std::optional<Seconds> comparisonSnapshotMorphMessageWatchdog;
    std::optional<Seconds> knownScalarMessageWatchdog;
};

} // namespace ostrel
