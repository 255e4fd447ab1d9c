#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct ReceivedSysExCorrelation;
class LinkHost;
class SysExIngress;

// Where a decoded message from the device goes. Offline, nothing is taken. The tail of a read
// that expired mid-message ends the ingress quarantine first; a message from the selected route
// proves its product. Then each kind goes to the concern that asked for it: Library replies,
// register banks, the Current Edit Buffer's gate, the metadata passes, the Failure intake, the
// front panel's program selection. The device's own parameter and control changes are followed
// only when the user follows the device and no echo of the session's own sends may still come.
//
// No phases of its own. Called by the SysEx ingress for every decoded message; main thread only.
class MessageDispatch {
public:
    // Both outlive the dispatch (the session owns them).
    MessageDispatch(SessionContext& context, DeviceLink& link, LinkHost& host, SysExIngress& ingress);
    MessageDispatch(const MessageDispatch&) = delete;
    MessageDispatch& operator=(const MessageDispatch&) = delete;

    // `byteCount` is the message's size on the wire; `correlation` the request state at its
    // arrival.
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation);

private:
    void takeProductProof(const ReceivedSysExCorrelation& correlation);
    void programChangeArrived(const PCMProgramChange& change);
    // The device's own change is followed: not an echo of the session's sends.
    bool followsEcho() const;

    SessionContext& context_;
    DeviceLink& link_;
    LinkHost& host_;
    SysExIngress& ingress_;
};

} // namespace ostrel
