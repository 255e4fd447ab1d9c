#include "editor/session/EditorSession.h"

// The session's side of the edit history: what an edit or a change of context records, and the
// commands that reach the history's restores. The record itself, its merging, names, step queue and
// the list the undo history shows live in EditHistory; applying a state lives in HistoryRestore,
// the offer to put a lost sound back in EditedSoundRecovery.

namespace ostrel {

void EditorSession::enqueueHistoryStep(bool isUndo)
{
    history_.enqueue(isUndo);
}

void EditorSession::moveToHistoryPosition(int position)
{
    history_.moveTo(position);
}

void EditorSession::undo()
{
    restore_.applyStep(true);
}

void EditorSession::redo()
{
    restore_.applyStep(false);
}

void EditorSession::restoreHistoryContext(const EditorHistoryState& state)
{
    identity_.restore(state);
    if (edit_.sourceProduct.setIfChanged(state.sourceProduct))
        metadataResets_.sourceProductChanged();
    setEffect(state.effect);
}

// ---- The offer to put the edited sound back

void EditorSession::offerPCMStateRecovery(PCMStateRecovery::Reason reason, const PCMEffect& effect,
                                          const PCMEffect& baseline, const std::optional<PCMLibraryPreset>& base,
                                          const std::string& differences)
{
    recovery_.offer(reason, effect, baseline, base, differences);
}

void EditorSession::restoreEditedSoundToPCM(const PCMStateRecovery& recovery)
{
    recovery_.restoreToPCM(recovery);
}

void EditorSession::keepOfflineSound(const UUID& id)
{
    recovery_.keepOfflineSound(id);
}

void EditorSession::keepPCMState(const UUID& id)
{
    recovery_.keepPCMState(id);
}

std::optional<NativePresetFileDocument> EditorSession::nativePresetDocumentForRecovery(const PCMStateRecovery& recovery)
{
    return recovery_.nativePresetDocument(recovery);
}

void EditorSession::dismissPCMStateRecovery(const UUID& id)
{
    recovery_.dismiss(id);
}

void EditorSession::reofferPCMStateRecovery(const PCMStateRecovery& recovery)
{
    recovery_.reoffer(recovery);
}

void EditorSession::didSaveRecoveredSoundAsNativePreset(const std::filesystem::path& file)
{
    recovery_.didSaveAsNativePreset(file);
}

void EditorSession::resetEditHistory(bool supersedingPresetOperations)
{
    history_.forgetLoad();
    if (supersedingPresetOperations)
        supersedePresetOperations(
            {.cancelsCreativeWork = true, .disarmsCommittedRecall = true, .preservesStartupActions = false});
    else
        creative_.retireTransactionForRead(std::nullopt);
    history_.forgetSteps();
    history_.dropQueuedSteps();
    identity_.setExactUnlocatedRestoreAvailable(false);
    undoRedo_.setUnavailableReason(std::nullopt);
    undoRedo_.refresh();
}

} // namespace ostrel
