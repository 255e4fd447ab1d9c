#pragma once

#include "editor/session/core/SessionContext.h"

namespace ostrel {

class MetadataHost;
class MetadataDiscovery;
class MetadataReplyQuarantine;
class MetadataWireSends;
class ParameterDisplayReads;

// Register writes, R0/R1 bank requests, edit-buffer reads and Library preset requests: the device
// refuses them with a Failure that names no request, and it declines metadata and display requests
// the same way. While one of those may still be answered, such a request would take the decline
// for its own refusal. So a running discovery stops for it, the request goes once the metadata
// reply lane is quiet, and the discovery resumes when no register request is left (a read or load
// starts its own); no display retry goes while one waits for its answer.
//
// Phases of the discovery around a register request: running -> stopped for it (the quarantine
// armed) -> resumed on a later turn once no register request holds the wire.
// Called by the register requests (through the session), the holds that wait for the quiet lane
// and the scalar transitions; main thread only.
class MetadataReplyLane {
public:
    // All outlive the lane (the session owns them).
    MetadataReplyLane(SessionContext& context, MetadataHost& host, MetadataDiscovery& discovery,
                      MetadataReplyQuarantine& quarantine, const MetadataWireSends& wireSends,
                      ParameterDisplayReads& displays);
    MetadataReplyLane(const MetadataReplyLane&) = delete;
    MetadataReplyLane& operator=(const MetadataReplyLane&) = delete;

    // No metadata or display request can still be answered.
    bool isQuiet() const;
    // A register request is about to wait for the quiet lane: the running discovery stops.
    void stopForUnkeyedRequest();
    // A register request ended: on a later turn, the deferred display retries and a discovery it
    // stopped go again, unless another register request holds the wire by then.
    void resumeAfterUnkeyedRequest();

private:
    SessionContext& context_;
    MetadataHost& host_;
    MetadataDiscovery& discovery_;
    MetadataReplyQuarantine& quarantine_;
    const MetadataWireSends& wireSends_;
    ParameterDisplayReads& displays_;
};

} // namespace ostrel
