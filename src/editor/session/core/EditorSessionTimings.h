#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace ostrel {

// The request lanes' timing settings, in seconds. Tests shorten or lengthen them per session.
struct EditorSessionTimings {
    // Reading the Current Edit Buffer
    double readAttemptDelay = 1.75;
    double readTimeoutDelay = 3.5;
    double automaticReadDelay = 0.75;
    double followProgramChangeReadDelay = 0.45;
    double presetReadQuiescenceMaximumWait = 7.0;
    double presetLoadSettleDelay = 0.5;
    double verboseModeCommandTimeout = 3.0;
    double sysExDecodeDelay = 0.0;
    // How long a request the device answers may still own a late Failure, unless a later
    // request's answer shows the device has passed it.
    double failureAnswerHorizon = 3.0;
    // Commands and live edits
    double programSelectionCompletionTimeout = 3.0;
    double appProgramSelectionEchoGuardDuration = 5.0;
    double programChangeWriteSettle = 2.5;
    double patchUploadMaximumWait = 0.3;
    double customControlNameUploadDelay = 0.5;
    double expertParameterPreviewInterval = 0.04;
    double controlSendInterval = 0.04;
    double controlSendInFlightLimit = 1.0;
    double adjustEchoWindow = 4.0;
    // Parameter metadata and display values
    double softRowAssignmentDiscoveryDelay = 1.1;
    double softRowAssignmentRequestInterval = 0.065;
    double softRowAssignmentRequestTimeout = 0.25;
    double parameterSpecificationDiscoveryDelay = 0.1;
    double parameterSpecificationRequestInterval = 0.045;
    double parameterMetadataResponseTimeout = 0.35;
    double parameterSpecificationResponseDrainDelay = 0.6;
    double parameterDisplayResponseRetryDelay = 0.35;
    double parameterDisplayRefreshThrottleInterval = 0.18;
    double dependentParameterDisplaySettleInterval = 0.5;
    double parameterDisplayPostWriteSettleDelay = 0.5;
    // Library, register banks and store
    double libraryInformationRequestInterval = 0.045;
    double registerBankInitialResponseTimeout = 15.0;
    double registerBankTransferTimeout = 15.0;
    double registerBankTransferLimit = 360.0;
    double cancelledBankDumpQuietInterval = 2.0;
    double registerNameProbeTimeout = 1.2;
    double registerWriteConfirmationDelay = 2.25;
    // Snapshots, fades and undo
    double scalarMessageCompletionTimeout = 3.0;
    double comparisonSnapshotBaseSettleDelay = 1.25;
    double comparisonSnapshotMorphFrameInterval = 0.1;
    int comparisonSnapshotMaximumMorphRounds = 30;
    // Replaces the link's own spacing of scalar messages when set.
    std::optional<double> comparisonSnapshotMorphMessageIntervalOverride;
    double historyUploadSettleDelay = 0.5;
    double historyProgramRecallSettleDelay = 0.75;
    // Creative random and route identification
    double creativeProductProofProbeTimeout = 1.5;
    double creativeRandomStartWaitTimeout = 10.0;
    double creativeRandomReplyDrainInterval = 4.5;
    // The plug-in's automation sends
    double automationSendInterval = 0.04;
};

// The pacing the session keeps fixed, in seconds unless they say otherwise: the device's own habits
// and the clock's grain, which no session sets. The settings above are the ones tests change.
struct EditorSessionPacing {
    // ---- Floors under the settings tests shorten
    // However short the set read time-out, a read waits at least this long for its answer.
    static constexpr double readTimeoutFloor = 0.05;
    // A timer armed for a moment already reached still waits this long, so it never fires inside
    // the call that armed it.
    static constexpr double timerDelayFloor = 0.005;
    // However short the set completion time-out, a Program Change waits at least this long for
    // the transport to confirm it.
    static constexpr double programSelectionCompletionFloor = 0.01;

    // ---- Parameter display values
    // However short the set throttle, display refreshes come no closer than this.
    static constexpr double displayRefreshThrottleFloor = 0.15;
    // Between the requests of a refresh the user waits for (the values just edited).
    static constexpr double displayRefreshPriorityBatchGap = 0.065;
    // Between the display requests of a discovery pass.
    static constexpr double discoveryDisplayPassGap = 0.045;
    // The device answers a restored or recalled sound's name and display requests only once it has
    // taken it.
    static constexpr double restoredSoundMetadataRefreshDelay = 0.35;

    // ---- Undo and Redo
    // Queued steps are dropped when they have not all run by then: the first step's share, and
    // each further step's.
    static constexpr double historyQueueDeadline = 5.0;
    static constexpr double historyStepDeadline = 3.0;
    // How often the queue looks again whether the device has taken the previous step.
    static constexpr double historyDrainInterval = 0.05;

    // ---- Scalar transitions
    // The floor of a scalar message's spacing and of a Fade's frame interval.
    static constexpr double scalarMessageIntervalFloor = 0.001;
    static constexpr double longestScalarFade = 30.0;
    // A frame that fits the remaining time but for a rounding error of the sums still fits.
    static constexpr double scalarFadeFitTolerance = 1e-7;
    // The shortest slot one scalar message gets on the link.
    static constexpr double scalarMessageSlotFloor = 0.001;
    // A slot short by no more than a rounding error of the clock's sums has passed: waiting for it
    // would re-arm a timer too short to move the clock, and never send.
    static constexpr double scalarSlotClockRounding = 1e-9;
    // While the device describes its parameters for values that could not go, a whole send looks
    // this often whether the description has gone quiet, and gives up waiting after the second.
    static constexpr double describedValuesPollInterval = 0.1;
    static constexpr double describedValuesLongestWait = 30;

    // ---- Live edits
    // The same value again this soon is a repeat the device does not need.
    static constexpr double parameterWriteRepeatWindow = 0.25;
    // The device's own feedback must not fight a drag: after a preview, and for longer after the
    // final write, incoming values are not taken for front-panel moves.
    static constexpr double previewWriteFeedbackGuard = 0.18;
    static constexpr double finalWriteFeedbackGuard = 0.35;
    // Dragging a breakpoint edits a patch many times a second; the device gets the patch this long
    // after the last edit of a burst.
    static constexpr double patchUploadQuietDelay = 0.16;
    // The device has stored the patch by then; its answer confirms what it took.
    static constexpr double patchReadbackDelay = 0.22;

    // ---- The device's own values after a whole sound changed
    // Once the device has taken or sent a whole sound (a reply adopted, a selection followed, a
    // snapshot applied, a fade toward a known sound ended), the values it sends for this long are
    // not taken for front-panel moves.
    static constexpr double soundChangeFeedbackGuard = 1.25;
    // The same after a Random Parameters fade's last frame, and after a sound upload.
    static constexpr double parameterFadeFeedbackGuard = 1.0;
    static constexpr double soundUploadFeedbackGuard = 1.0;
    // After a snapshot recall that stopped part way.
    static constexpr double stoppedRecallFeedbackGuard = 0.75;
    // A snapshot morph's own Program Change echo is expected until this long after its last
    // scalar message could have completed.
    static constexpr double snapshotMorphEchoGuardMargin = 1.0;
    // A recalled snapshot's metadata is asked for this long after the reply lane has gone quiet.
    static constexpr double recalledSnapshotMetadataQuietMargin = 0.02;

    // ---- Reading and program selection
    // The metadata of a sound taken from a device's reply is asked for this long after it.
    static constexpr double adoptedSoundMetadataRefreshDelay = 0.35;
    // A selection held back behind a scalar write is released this long after that write's own
    // completion time-out, unless the write may still be sending.
    static constexpr double scalarSendWatchdogMargin = 0.01;
    // A request held for the metadata replies looks this often whether they have gone quiet.
    static constexpr double quietRepliesPollInterval = 0.05;

    // ---- Live edits' display values
    // A display refresh the lanes blocked is tried again after this, at most this many times.
    static constexpr double blockedDisplayRetryDelay = 0.4;
    static constexpr int blockedDisplayRetryLimit = 25;
    // The spacing of scalar messages on a wired link and on any other.
    static constexpr double wiredScalarMessageSpacing = 0.004;
    static constexpr double otherScalarMessageSpacing = 0.012;

    // ---- Sound uploads
    // The output test's second display message, in the other model's format, follows the first
    // after this.
    static constexpr double outputTestAlternateProductDelay = 0.5;

    // ---- Library and registers
    // A device that does not send its bank list within this leaves the built-in catalog in use.
    static constexpr double bankListResponseTimeout = 1.5;
    // After a scan, the register banks are read this long later.
    static constexpr double registerBankReadAfterScanDelay = 0.5;
    // Between the banks of one chained register-bank read.
    static constexpr double chainedBankReadGap = 0.5;
    // A running bank transfer, and a cancelled one still arriving, are looked at at least this
    // often.
    static constexpr double bankTransferWatchIntervalCeiling = 2.0;
    static constexpr double cancelledBankDumpWatchIntervalCeiling = 1.0;
    // A copy whose source the device selects is read back this long after the selection.
    static constexpr double registerCopySourceReadDelay = 1.0;
    // A Library preset the device has not returned by then failed to load.
    static constexpr double libraryPresetLoadTimeout = 7.0;

    // ---- Route identification
    // A message the session sent that comes back through a MIDI loop within this proves nothing
    // about the product; the remembered messages are pruned no more often than the second.
    static constexpr double sentMessageLoopbackWindow = 10.0;
    static constexpr double sentMessagePruneInterval = 1.0;

    // ---- Files
    // How often a listing on its own thread publishes its progress: often enough to watch, seldom
    // enough that the views' refreshes cost nothing beside the reading.
    static constexpr std::chrono::milliseconds nativePresetListingProgressInterval{100};
};

// The reply lane's quiet interval: long enough for any metadata answer, or a refusal of a value
// message, to have arrived.
inline double metadataReplyQuietInterval(const EditorSessionTimings& t)
{
    return std::max({t.parameterSpecificationResponseDrainDelay, t.parameterMetadataResponseTimeout,
                     t.parameterDisplayResponseRetryDelay,
                     t.softRowAssignmentRequestTimeout + t.softRowAssignmentRequestInterval});
}

} // namespace ostrel
