/*
 * Keeps metadata requests and register requests from overlapping. Stopping ends a running
 * discovery and arms the quarantine; isQuiet() then stays false until the quarantine has opened
 * and no send or display lane is pending. Resuming restarts the held work.
 */
#include "editor/session/metadata/MetadataReplyLane.h"

#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/ParameterDisplayReads.h"

namespace ostrel {

MetadataReplyLane::MetadataReplyLane(SessionContext& context, MetadataHost& host, MetadataDiscovery& discovery,
                                     MetadataReplyQuarantine& quarantine, const MetadataWireSends& wireSends,
                                     ParameterDisplayReads& displays)
    : context_(context), host_(host), discovery_(discovery), quarantine_(quarantine), wireSends_(wireSends),
      displays_(displays)
{
}

bool MetadataReplyLane::isQuiet() const
{
    if (quarantine_.isArmed() || wireSends_.hasRetired() || wireSends_.inFlight())
        return false;
    return !displays_.anyLaneOpen();
}

void MetadataReplyLane::stopForUnkeyedRequest()
{
    if (!discovery_.isRunning())
        return;
    // The stop comes first because arm() schedules an ownerless release only while the discovery
    // holds no token.
    discovery_.stop();
    quarantine_.arm();
    host_.discoveryStoppedForRegisterRequest();
}

void MetadataReplyLane::resumeAfterUnkeyedRequest()
{
    // Ownership of the wire is checked inside the deferred call, so a register request that starts
    // in between keeps both retries and discovery waiting.
    context_.after(0, [this] {
        if (host_.registerRequestOwnsTheWire())
            return; // the next register request resumes it when it ends
        displays_.resumeDeferredRetries();
        if (host_.takeDiscoveryResume())
            discovery_.refresh({});
    });
}

} // namespace ostrel
