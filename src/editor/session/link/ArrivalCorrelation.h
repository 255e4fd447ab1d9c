#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/link/ReceivedSysExCorrelation.h"
#include "protocol/PCMSysExHeader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

class LinkHost;
class ProgramSelection;

// The request state a SysEx message is judged by, taken the moment it arrives (its decoding
// finishes later): the route's product proof it may give, the read whose request went out on the
// endpoints selected now and the route among the read's that the reply's product and Device ID
// fit, the Library scan and preset load, the register bank request, and whether a front-panel
// selection waits for its read.
//
// No phases of its own. Called by the SysEx ingress for every message as it arrives; main thread
// only.
class ArrivalCorrelation {
public:
    // All outlive it (the session owns them).
    ArrivalCorrelation(const SessionContext& context, LinkHost& host, const ProgramSelection& selection);
    ArrivalCorrelation(const ArrivalCorrelation&) = delete;
    ArrivalCorrelation& operator=(const ArrivalCorrelation&) = delete;

    ReceivedSysExCorrelation at(const std::vector<uint8_t>& bytes);

private:
    const SessionContext& context_;
    LinkHost& host_;
    const ProgramSelection& selection_;
};

} // namespace ostrel
