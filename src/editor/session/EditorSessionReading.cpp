/*
 * Ends or pauses work that would compete with a new preset load or PCM read.
 * supersedePresetOperations is the broad form: it cancels parked actions, shields the editor from
 * late replies, moves to a new generation and closes the lanes, with options to spare some of
 * that. Callers start their own operation after it, since it clears the read token and the pending
 * quiescence.
 */
#include "editor/session/EditorSession.h"

#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>

namespace ostrel {

void EditorSession::dropPendingLibraryLoad()
{
    parts_->libraryPresetLoads.dropAwaitedBuffer();
}

void EditorSession::closeLibraryPresetLoadLane()
{
    parts_->libraryPresetLoads.end();
}

void EditorSession::pauseCompetingRequestsForRead()
{
    // The stopped pass's requests may still be answered: the read's request waits for the quiet.
    parts_->metadataResets.endRunningDiscovery();
    parts_->softRowAssignmentReads.reset(true);
    parts_->customControlNameReads.reset(true);
    parts_->displayRefresh.reset();
    // The status text is replaced only if a scan was really running.
    if (parts_->libraryScans.isReading()) {
        parts_->libraryScans.cancel();
        parts_->libraryScans.status().setIfChanged("Library scan paused for a reply-heavy PCM read.");
    }
}

void EditorSession::endPresetLoadsAndReads()
{
    // A new generation: whatever a load or read still in flight delivers is late from now on.
    parts_->reading.generations().supersede();
    parts_->reading.reads().setToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    closeLibraryPresetLoadLane();
}

// By the options, startup questions can survive, creative work can go on, and a committed recall
// can keep its identity.
void EditorSession::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    if (!options.preservesStartupActions) {
        parts_->creativeStartup.cancelQuestion("another preset or read operation superseded it", true);
        parts_->randomParameters.cancel("another preset or read operation superseded it", true);
        parts_->undoRedoAvailability.refresh();
    }
    if (options.cancelsCreativeWork) {
        parts_->creativeProductProbe.cancel("another preset/read operation superseded it");
        parts_->creativeStartup.cancelParkedStart("another preset or read operation superseded it");
    }
    // Has to run before endPresetLoadsAndReads, which clears the token and the reading flag tested
    // here. Any one sign of an open read is enough, as its reply may still arrive and would look
    // like an unsolicited sound.
    if (parts_->reading.reads().token() || parts_->reading.generations().read() || isReadingCurrentBuffer() ||
        parts_->reading.quiescence().pending()) {
        parts_->link.ingress().ignoreUnsolicitedEffectsFor(parts_->reading.reads().drainInterval());
        parts_->eventLog.log("Cancelled a Current Edit Buffer reply lane and quarantined its late tail");
    }
    parts_->historyRestore.abandon();
    parts_->nativePresetRecall.forget();

    // Remembered now because superseding the generation follows; the answer is needed afterwards
    // to decide whether the device identity still holds.
    const bool recallWasCommitted = parts_->reading.generations().committedRecall().has_value();
    endPresetLoadsAndReads();
    parts_->reading.quiescence().drop();
    parts_->link.programSelection().setAmbiguousSelection(std::nullopt);
    if (options.cancelsCreativeWork)
        parts_->creativeActions.retireTransactionForRead(std::nullopt);
    if (recallWasCommitted && options.disarmsCommittedRecall)
        parts_->reading.devicePresetLoads().disarmIdentityAfterFailedRead();
    // Refreshed last, so that availability reflects everything ended above.
    parts_->undoRedoAvailability.refresh();
}

} // namespace ostrel
