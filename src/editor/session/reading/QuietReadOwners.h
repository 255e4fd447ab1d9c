#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/reading/StartupRead.h"
#include "platform/UUID.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class SysExIngress;
class ProgramSelection;
struct ReadingLanes;
class ReadQuiescence;
class PresetLoadGenerations;
class CurrentEditBufferReads;
class QuietReadHost;
struct PendingPresetReadQuiescence;
struct QuietReadFormat;

// What the owners of a read that waits for a quiet input say about it: whether they still want it,
// in which format it asks, who takes the read once it is armed, and what becomes of them when the
// wait expires or is stopped. Also who a read belongs to when a stale reply sends it back to a wait.
//
// Owners: a generated load (its generation and preset), Follow PCM (its follow generation), the
//   start-up read, the Creative start-up question and Random Parameters (their ids), a selected
//   program's read (its preset) and the user's Read PCM.
// Called by the quiet wait (through the reading host) and the reply intake; main thread only.
class QuietReadOwners {
public:
    // All outlive the owners (the session owns them).
    QuietReadOwners(SessionContext& context, DeviceLink& link, QuietReadHost& host, const ReadingLanes& lanes);
    QuietReadOwners(const QuietReadOwners&) = delete;
    QuietReadOwners& operator=(const QuietReadOwners&) = delete;

    // Why the owner of `record` no longer wants its read, if it does not.
    std::optional<std::string> staleReason(const PendingPresetReadQuiescence& record) const;
    // The product, Device ID and retry the read of `record` asks with.
    QuietReadFormat readFormat(const PendingPresetReadQuiescence& record) const;
    // The read made for `owner` is armed with `token`; Random Parameters waiting with no read of its
    // own takes a read of the device's current state too.
    void readArmed(PresetReadQuiescenceOwner owner, const UUID& token);
    // The wait for `record` expired (`incomplete`: a message was still arriving) or was stopped.
    void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason);
    void stopped(PresetReadQuiescenceOwner owner);
    // A Current Edit Buffer arrived that left the device before the read's request: the read
    // starts over for its owner once the input is quiet. With no read armed, the load in flight
    // waits for a quiet input before its read.
    void staleReplyArrived();

private:
    SessionContext& context_;
    DeviceLink& link_;
    QuietReadHost& host_;
    CurrentEditBufferReads& reads_;
    ReadQuiescence& quiescence_;
    PresetLoadGenerations& generations_;
    ProgramSelection& selection_;
    StartupRead& startup_;
    SysExIngress& ingress_;
};

} // namespace ostrel
