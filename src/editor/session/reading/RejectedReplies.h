#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/SessionContext.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct ReceivedSysExCorrelation;
class ReplyIntakeHost;
class ActionStateReads;
class CurrentEditBufferReads;
class DevicePresetLoads;
class PresetLoadGenerations;
class QuietReadOwners;
class SysExIngress;

// A complete SysEx message that did not decode. The tail of a read that expired mid-message only
// lifts the ingress quarantine. Otherwise the message goes to the one request it can answer: the
// Library preset load (its bank and program), a short Single Effect Dump the read retries on its
// own, a register bank request, a metadata request, or the Current Edit Buffer read, which ends
// failed unless the start-up actions or a Creative recovery waiting for it take it over. Anything
// else is only logged.
//
// No phases of its own. Called by the SysEx ingress for every message it could not decode; main
// thread only.
class RejectedReplies {
public:
    // The reading lanes a broken message may end.
    struct Reading {
        CurrentEditBufferReads& reads;
        PresetLoadGenerations& generations;
        SysExIngress& ingress;
        QuietReadOwners& quietReadOwners;
        DevicePresetLoads& loads;
        // The start-up actions' reads, which take a failed read over first.
        ActionStateReads& actionReads;
    };

    // All outlive it (the session owns them).
    RejectedReplies(SessionContext& context, DeviceLink& link, ReplyIntakeHost& host, Reading reading);
    RejectedReplies(const RejectedReplies&) = delete;
    RejectedReplies& operator=(const RejectedReplies&) = delete;

    // `error` is what decoding threw; `correlation` the request state when the message arrived.
    void arrived(const std::exception& error, const std::vector<uint8_t>& bytes,
                 const ReceivedSysExCorrelation& correlation);

private:
    // A Single Effect Dump the Library load waits for: true when the load took it.
    bool libraryLoadTakes(const std::string& description, const std::vector<uint8_t>& bytes,
                          const ReceivedSysExCorrelation& correlation);
    void readTakes(const std::string& description, const std::vector<uint8_t>& bytes, bool isSingleEffect,
                   const ReceivedSysExCorrelation& correlation);

    SessionContext& context_;
    DeviceLink& link_;
    ReplyIntakeHost& host_;
    Reading reading_;
};

} // namespace ostrel
