#pragma once

#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/EditorSessionTimings.h"

namespace ostrel {

// The policy of a metadata request: the output confirms within the verbose-mode time-out, and a
// retry waits for the reply lane to fall quiet.
inline DeviceRequestLane::Policy metadataRequestPolicy(const EditorSessionTimings& timings, Seconds responseTimeout,
                                                       int attempts)
{
    return {.sendConfirmationTimeout = timings.verboseModeCommandTimeout,
            .responseTimeout = responseTimeout,
            .attempts = attempts,
            .quietBeforeRetry = timings.parameterSpecificationResponseDrainDelay,
            .retriesFailedSends = true};
}

} // namespace ostrel
