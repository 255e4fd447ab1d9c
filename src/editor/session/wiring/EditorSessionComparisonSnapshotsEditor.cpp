/*
 * Answers the comparison snapshot slots' questions by reading the session's parts at the moment of
 * the call. Nothing is cached, so an answer holds for that moment and has to be asked again after
 * other work has run. The pending checks turn an optional token or transaction into a plain yes or
 * no.
 */
#include "editor/session/wiring/EditorSessionComparisonSnapshotsEditor.h"

#include "editor/session/EditorSession.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

std::optional<PCMLibraryPreset> EditorSessionComparisonSnapshotsEditor::startingPreset() const
{
    return parts_.soundIdentity.snapshotProvenancePreset().first;
}

bool EditorSessionComparisonSnapshotsEditor::isReading() const
{
    return parts_.currentEditBufferReads.token().has_value();
}

bool EditorSessionComparisonSnapshotsEditor::creativeActionPending() const
{
    return parts_.creativeActions.transaction().has_value();
}

bool EditorSessionComparisonSnapshotsEditor::registerWritePending() const
{
    // Either source is enough: a register write holding a token, or a copy still pending in the
    // store with no token held.
    return parts_.library.writes().token() || parts_.library.store().pendingCopy();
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
    return parts_.library.bankCache().receivedBanks().count(bank) > 0;
}

} // namespace ostrel
