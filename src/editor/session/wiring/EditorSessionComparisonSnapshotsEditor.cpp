#include "editor/session/wiring/EditorSessionComparisonSnapshotsEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/reading/CurrentEditBufferReads.h"

namespace ostrel {

std::optional<PCMLibraryPreset> EditorSessionComparisonSnapshotsEditor::startingPreset() const
{
    return parts_.soundIdentity.snapshotProvenancePreset().first;
}

bool EditorSessionComparisonSnapshotsEditor::isReading() const
{
    return parts_.reading.reads().token().has_value();
}

bool EditorSessionComparisonSnapshotsEditor::creativeActionPending() const
{
    return parts_.creativeActions.transaction().has_value();
}

bool EditorSessionComparisonSnapshotsEditor::registerWritePending() const
{
    return parts_.registerWrites.token() || parts_.registerStore.pendingCopy();
}

bool EditorSessionComparisonSnapshotsEditor::deviceIsSettling() const
{
    return session_.presetSelectionIsUnsettled() || session_.hasPendingHardwareSynchronization();
}

bool EditorSessionComparisonSnapshotsEditor::recallPending() const
{
    return parts_.snapshotRecall.isRunning();
}

bool EditorSessionComparisonSnapshotsEditor::hasRegisterBank(uint8_t bank) const
{
    return parts_.registerBankCache.receivedBanks().count(bank) > 0;
}

} // namespace ostrel
