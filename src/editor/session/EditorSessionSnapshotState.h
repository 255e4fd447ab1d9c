#pragma once

#include "editor/catalog/PCMParameterKey.h"
#include "editor/documents/PCM91ComparisonSnapshot.h"
#include "editor/session/EditorHistoryState.h"
#include "editor/session/PCMLibraryPreset.h"
#include "editor/session/PCMStateRecovery.h"
#include "editor/session/ScalarFadeTiming.h"
#include "editor/session/SessionPhases.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/EditedSoundRecovery.h"
#include "editor/session/history/EffectHistoryEntry.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/KnownScalarTransitions.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/RandomParameterFade.h"
#include "editor/session/snapshots/ScalarFades.h"
#include "editor/session/snapshots/SnapshotRecall.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/Published.h"
#include "platform/UUID.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

// Comparison snapshots, fades and the edit history.
struct EditorSessionSnapshotState {
    EditorSessionSnapshotState(ComparisonSnapshots& comparison, const SnapshotRecall& recall,
                               const RandomParameterFade& randomFade, const KnownScalarTransitions& knownScalar,
                               const NativePresetRecall& nativeRecall, const EditHistory& history,
                               const HistoryRestore& restore, EditedSoundRecovery& recovery,
                               UndoRedoAvailability& undoRedo)
        : undoHistory(history.undoEntries()), redoHistory(history.redoEntries()),
          queuedHistorySteps(history.queuedSteps()), pendingPCMStateRecovery(recovery.pending()),
          pendingHistoryHardwareRestore(restore.programRecall()), historyEffectUploadID(restore.uploadID()),
          comparisonSnapshots(comparison.slots()), comparisonSnapshotSetName(comparison.setName()),
          activeComparisonSnapshotSlotStorage(comparison.activeSlot()), snapshotStatus(comparison.status()),
          canUndo(undoRedo.canUndo()), canRedo(undoRedo.canRedo()), undoActionName(undoRedo.undoActionName()),
          redoActionName(undoRedo.redoActionName()), undoUnavailableReasonStorage(undoRedo.unavailableReason()),
          pendingComparisonSnapshotRecall(recall.pending()), pendingRandomParameterTransition(randomFade.pending()),
          pendingKnownScalarTransition(knownScalar.pending()), pendingNativePresetRecallID(nativeRecall.pending())
    {
    }

    // The edit history's entries and queued steps, read-only: the history owns them.
    const std::vector<EffectHistoryEntry>& undoHistory;
    const std::vector<EffectHistoryEntry>& redoHistory;
    const std::vector<QueuedHistoryStep>& queuedHistorySteps;
    // The offer to put the edited sound back, and the restore's hold on the device, owned by the
    // recovery and the restore.
    Published<std::optional<PCMStateRecovery>>& pendingPCMStateRecovery;
    const std::optional<PendingHistoryHardwareRestore>& pendingHistoryHardwareRestore;
    const std::optional<UUID>& historyEffectUploadID;

    // The slots, their set's name, the active slot and the status line, owned by the slots.
    Published<std::vector<std::optional<PCM91ComparisonSnapshot>>>& comparisonSnapshots;
    Published<std::string>& comparisonSnapshotSetName;
    Published<std::optional<int>>& activeComparisonSnapshotSlotStorage;
    Published<std::string>& snapshotStatus;
    // What Undo and Redo offer, owned by the history's availability.
    Published<bool>& canUndo;
    Published<bool>& canRedo;
    Published<std::string>& undoActionName;
    Published<std::string>& redoActionName;
    Published<std::optional<std::string>>& undoUnavailableReasonStorage;

    // The recall on the device, the Random Parameters Fade and the known-scalar transition, owned
    // by each.
    const std::optional<PendingComparisonSnapshotRecall>& pendingComparisonSnapshotRecall;
    const std::optional<PendingRandomParameterTransition>& pendingRandomParameterTransition;
    const std::optional<PendingKnownScalarTransition>& pendingKnownScalarTransition;
    // The Native Preset whose open holds the device until its recall ends, owned by the recall.
    const std::optional<UUID>& pendingNativePresetRecallID;
};

} // namespace ostrel
