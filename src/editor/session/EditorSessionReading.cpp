#include "editor/session/EditorSession.h"

#include <algorithm>

namespace ostrel {

void EditorSession::extendUnsolicitedSingleEffectWindow()
{
    ingress_.extendUnsolicitedEffectIgnore(mainQueue().now() + reads_.drainInterval());
}

void EditorSession::dropPendingLibraryLoad()
{
    presetLoads_.dropAwaitedBuffer();
}

void EditorSession::closeLibraryPresetLoadLane()
{
    presetLoads_.end();
}

void EditorSession::pauseCompetingRequestsForRead()
{
    // The stopped pass's requests may still be answered: the read's request waits for the quiet.
    metadataResets_.endRunningDiscovery();
    softRows_.reset(true);
    customNames_.reset(true);
    displayRefresh_.reset();
    if (libraryScans_.isReading()) {
        libraryScans_.cancel();
        libraryScans_.status().setIfChanged("Library scan paused for a reply-heavy PCM read.");
    }
}

void EditorSession::endPresetLoadsAndReads()
{
    // A new generation: whatever a load or read still in flight delivers is late from now on.
    generations_.supersede();
    reads_.setToken(std::nullopt);
    setIsReadingCurrentBuffer(false);
    closeLibraryPresetLoadLane();
}

void EditorSession::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    if (!options.preservesStartupActions) {
        creativeStartup_.cancelQuestion("another preset or read operation superseded it", true);
        randomParameters_.cancel("another preset or read operation superseded it", true);
        undoRedo_.refresh();
    }
    if (options.cancelsCreativeWork) {
        creativeProbe_.cancel("another preset/read operation superseded it");
        creativeStartup_.cancelParkedStart("another preset or read operation superseded it");
    }
    if (reads_.token() || generations_.read() || isReadingCurrentBuffer() || quiescence_.pending()) {
        extendUnsolicitedSingleEffectWindow();
        log("Cancelled a Current Edit Buffer reply lane and quarantined its late tail");
    }
    restore_.abandon();
    nativeRecall_.forget();

    const bool recallWasCommitted = generations_.committedRecall().has_value();
    endPresetLoadsAndReads();
    quiescence_.drop();
    programSelection_.setAmbiguousSelection(std::nullopt);
    if (options.cancelsCreativeWork)
        creative_.retireTransactionForRead(std::nullopt);
    if (recallWasCommitted && options.disarmsCommittedRecall)
        devicePresetLoads_.disarmIdentityAfterFailedRead();
    undoRedo_.refresh();
}

} // namespace ostrel
