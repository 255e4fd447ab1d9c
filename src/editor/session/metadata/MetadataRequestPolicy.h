#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/EditorSessionTimings.h"

#include <utility>
#include <vector>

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

// The link's metadata send, asked for at each send: a lane is built before the link can hand the
// send out, and nothing may call into the link while the session is being built.
inline DeviceRequestLane::Send metadataSendThrough(DeviceLink& link)
{
    return [&link](std::vector<uint8_t> request, MIDISendCompletion completion) {
        link.metadataRequestSend()(std::move(request), std::move(completion));
    };
}

} // namespace ostrel
