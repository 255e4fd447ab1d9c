#pragma once

#include "editor/session/core/DeviceRequestLane.h"

#include <memory>

namespace ostrel {

class ActionStateReads;
class ArrivalCorrelation;
class CurrentEditBufferAdoption;
class CurrentEditBufferReads;
class CurrentEditBufferReplies;
class DeviceAnswerOrder;
class DeviceLink;
class DevicePresetLoads;
class FailureReplies;
class MainQueue;
class ManualRead;
class MessageDispatch;
class MetadataReplyHolds;
class PresetLoadGenerations;
class ProgramSelection;
class QuietReadOwners;
class ReadQuiescence;
class ReadingHost;
class RejectedReplies;
class ReplyBaseline;
class SessionContext;
class SingleEffectDumpGate;
class StartupRead;
class SysExIngress;
class VerboseMode;
struct ReadingLanes;

// The reading concern: the answer order of the device's replies, verbose mode, the Current Edit
// Buffer reads and their quiet wait, the load generations, the start-up read, the replies'
// decision, the holds for quiet metadata replies, program selection, the SysEx ingress and its
// dispatch, the reply intakes, the loads into the device, Read PCM and the adoption of a reply.
// Built in that order, one instance per session; they reach the rest of the session only through
// the host and the link, and each other by reference.
class Reading {
public:
    // All outlive the reading (the session owns them); `send` puts a read's request on the wire.
    Reading(SessionContext& context, DeviceLink& link, ReadingHost& host, MainQueue& queue,
            DeviceRequestLane::Send send);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    DeviceAnswerOrder& answerOrder();
    VerboseMode& verbose();
    CurrentEditBufferReads& reads();
    ReadQuiescence& quiescence();
    PresetLoadGenerations& generations();
    StartupRead& startupRead();
    CurrentEditBufferReplies& replies();
    MetadataReplyHolds& metadataReplyHolds();
    ProgramSelection& programSelection();
    ArrivalCorrelation& arrivalCorrelation();
    SysExIngress& ingress();
    MessageDispatch& messageDispatch();
    ReadingLanes& lanes();
    QuietReadOwners& quietReadOwners();
    ActionStateReads& actionStateReads();
    DevicePresetLoads& devicePresetLoads();
    SingleEffectDumpGate& singleEffectDumpGate();
    FailureReplies& failureReplies();
    RejectedReplies& rejectedReplies();
    ManualRead& manualRead();
    ReplyBaseline& replyBaseline();
    CurrentEditBufferAdoption& adoption();

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

} // namespace ostrel
