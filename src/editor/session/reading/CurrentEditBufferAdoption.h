#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "editor/session/core/SessionRouteRecords.h"
#include "platform/UUID.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCMParameterType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class SysExIngress;
class ProgramSelection;
class StartupRead;
class ReplyBaseline;
class PresetLoadGenerations;
struct CurrentEditBufferReplyFacts;
class CurrentEditBufferReplies;
class CurrentEditBufferReads;
class ReadingHost;

// Makes a Current Edit Buffer reply the edited sound, in one pass on the main thread: it closes
// the read and the Library load the reply answers, adopts the sound (a locked Controls Mix kept),
// says which preset and program it is, sets its baseline (ReplyBaseline), moves the live metadata
// to the reply's context, and starts what waited for the device's state: the load's completion, a
// Creative start and Random Parameters, a register copy, and the metadata read of the new sound.
//
// Phases: none of its own between replies; a metadata refresh it plans a moment after the reply
//   is dropped when another load or sound has come since.
// Called by the session's reply intake, for the device's replies and the device map's factory
// buffers; main thread only.
class CurrentEditBufferAdoption {
public:
    // The reading classes a reply closes and settles; all outlive the adoption (the session owns them).
    struct Reading {
        CurrentEditBufferReplies& replies;
        CurrentEditBufferReads& reads;
        StartupRead& startupRead;
        PresetLoadGenerations& generations;
        ProgramSelection& programSelection;
        SysExIngress& ingress;
        ReplyBaseline& baseline;
    };

    CurrentEditBufferAdoption(SessionContext& context, DeviceLink& link, ReadingHost& host, Reading reading);
    CurrentEditBufferAdoption(const CurrentEditBufferAdoption&) = delete;
    CurrentEditBufferAdoption& operator=(const CurrentEditBufferAdoption&) = delete;

    // Adopts the dump the dispatcher let through (`byteCount` bytes on the wire, `readTokenAtArrival`
    // the read in flight when it arrived), or the device map's factory buffer (`fromDeviceMap`).
    void adopt(const PCMSingleEffectDump& dump, size_t byteCount, const std::optional<UUID>& readTokenAtArrival,
               bool fromDeviceMap);

private:
    void takeActiveReadFacts(CurrentEditBufferReplyFacts& reply);
    void takeHistory(CurrentEditBufferReplyFacts& reply);
    void closeLanes(const CurrentEditBufferReplyFacts& reply);
    void adoptIdentity(CurrentEditBufferReplyFacts& reply);
    void adoptMetadataContext(const CurrentEditBufferReplyFacts& reply);
    void adoptDirtyState(const CurrentEditBufferReplyFacts& reply);
    void startFollowUps(const CurrentEditBufferReplyFacts& reply);
    void finishWildFXMetadata(bool liveMetadata, const UUID& transaction, const std::function<void()>& completion);
    void planMetadataRefresh(const CurrentEditBufferReplyFacts& reply);
    void refreshMetadataAfterReply(uint64_t generation, const PCMEffect& sound);

    SessionContext& context_;
    DeviceLink& link_;
    ReadingHost& host_;
    Reading reading_;
};

} // namespace ostrel
