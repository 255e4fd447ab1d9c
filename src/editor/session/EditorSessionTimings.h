#pragma once

#include <algorithm>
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

// The reply lane's quiet interval: long enough for any metadata answer, or a refusal of a value
// message, to have arrived.
inline double metadataReplyQuietInterval(const EditorSessionTimings& t)
{
    return std::max({t.parameterSpecificationResponseDrainDelay, t.parameterMetadataResponseTimeout,
                     t.parameterDisplayResponseRetryDelay,
                     t.softRowAssignmentRequestTimeout + t.softRowAssignmentRequestInterval});
}

} // namespace ostrel
