/*
 * Ends or pauses the work that would compete with a new preset or read operation. A read only
 * pauses metadata requests and a running library scan, while a superseding operation cancels
 * loads, reads, recalls and, as its options say, creative work. Both lean on the reading part's
 * generations and token, which tell whether a reply is still expected. What the later steps need
 * from that state is therefore taken before it is cleared.
 */
#include "editor/session/EditorSession.h"

#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeProductProbe.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/history/History.h"
#include "editor/session/history/HistoryRestore.h"
#include "editor/session/history/UndoRedoAvailability.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/NativePresetRecall.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionContext.h"
#include "editor/session/wiring/EditorSessionDeviceLink.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include <algorithm>

namespace ostrel {

bool EditorSession::libraryLoadAwaitsBuffer() const
{
    return parts_->library.presetLoads().awaitsBuffer();
}

void EditorSession::dropPendingLibraryLoad()
{
    parts_->library.presetLoads().dropAwaitedBuffer();
}

void EditorSession::closeLibraryPresetLoadLane()
{
    parts_->library.presetLoads().end();
}

// Stops the metadata passes and a running library scan without touching the preset loads or the
// read itself.
void EditorSession::pauseCompetingRequestsForRead()
{
    // The stopped pass's requests may still be answered: the read's request waits for the quiet.
    parts_->metadata.resets().endRunningDiscovery();
    parts_->metadata.softRowAssignments().reset(true);
    parts_->metadata.customNames().reset(true);
    parts_->metadata.displayRefresh().reset();
    // The status is replaced only when a scan was really running, so an idle scan keeps the text
    // it had.
    if (parts_->library.scans().isReading()) {
        parts_->library.scans().cancel();
        parts_->library.scans().status().setIfChanged("Library scan paused for a reply-heavy PCM read.");
    }
}

void EditorSession::endPresetLoadsAndReads()
{
    // A new generation: whatever a load or read still in flight delivers is late from now on.
    parts_->reading.generations().supersede();
    // Token, reading flag and library lane go together, so that none of them still reports a read
    // or load whose generation has ended.
    parts_->reading.reads().setToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    closeLibraryPresetLoadLane();
}

// Cancels in a fixed order: creative work first, then the quarantine of late replies, then the
// loads and reads, and last what depends on their having ended.
void EditorSession::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    // The startup question and Random Parameters survive only when the caller asks for it. The
    // parked start is not covered by this option but by cancelsCreativeWork below.
    if (!options.preservesStartupActions) {
        parts_->creative.startup().cancelQuestion("another preset or read operation superseded it", true);
        parts_->creative.randomParameters().cancel("another preset or read operation superseded it", true);
        parts_->history.undoRedoAvailability().refresh();
    }
    if (options.cancelsCreativeWork) {
        parts_->creative.productProbe().cancel("another preset/read operation superseded it");
        parts_->creative.startup().cancelParkedStart("another preset or read operation superseded it");
    }
    // Any one of these four signs means that a reply may still arrive. The test must come before
    // endPresetLoadsAndReads(), which clears the token and the reading flag; after it, a late tail
    // could go unnoticed and be taken for an unsolicited effect.
    if (parts_->reading.reads().token() || parts_->reading.generations().read() || isReadingCurrentBuffer() ||
        parts_->reading.quiescence().pending()) {
        parts_->deviceLink.ignoreUnsolicitedEffectsFor(parts_->reading.reads().drainInterval());
        parts_->context.eventLog().log("Cancelled a Current Edit Buffer reply lane and quarantined its late tail");
    }
    parts_->history.historyRestore().abandon();
    parts_->snapshots.nativePresetRecall().forget();

    // Both facts are taken before the generations are superseded, because the disarming below
    // needs them as they stood while the operation was running.
    const bool recallWasCommitted = parts_->reading.generations().committedRecall().has_value();
    const auto playing = parts_->reading.generations().committedPreset();
    endPresetLoadsAndReads();
    parts_->reading.quiescence().drop();
    parts_->link.programSelection().setAmbiguousSelection(std::nullopt);
    if (options.cancelsCreativeWork)
        parts_->creative.actions().retireTransactionForRead(std::nullopt);
    // Runs only if a recall was committed before the superseding and the caller wants it disarmed.
    // It passes the preset that was committed then, not whatever the generations hold now.
    if (recallWasCommitted && options.disarmsCommittedRecall)
        parts_->reading.devicePresetLoads().disarmIdentityAfterFailedRead(playing);
    // Refreshed at the end whatever the options, since undo and redo availability has to be judged
    // with the loads and reads ended. The refresh further up ran before that.
    parts_->history.undoRedoAvailability().refresh();
}

} // namespace ostrel
