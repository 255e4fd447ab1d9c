#pragma once

#include "editor/session/core/DeviceRequestLane.h"

#include <memory>

namespace ostrel {

class ActionStateReads;
class CurrentEditBufferAdoption;
class CurrentEditBufferReads;
class CurrentEditBufferReplies;
class DeviceAnswerOrder;
class DeviceLink;
class DevicePresetLoads;
class FailureReplies;
class Link;
class MainQueue;
class ManualRead;
class PresetLoadGenerations;
class QuietReadOwners;
class ReadQuiescence;
class ReadingHost;
class RejectedReplies;
class ReplyBaseline;
class SessionContext;
class SingleEffectDumpGate;
class StartupRead;
struct ReadingLanes;

// The reading concern: the answer order of the device's replies, the Current Edit Buffer reads and
// their quiet wait, the load generations, the start-up read, the replies' decision, the reply
// intakes, the loads into the device, Read PCM and the adoption of a reply.
// Built in that order, one instance per session, after the Link whose ingress, program selection
// and holds they take by reference; they reach the rest of the session only through the host and
// the device link, and each other by reference.
class Reading {
public:
    // All outlive the reading (the session owns them); `send` puts a read's request on the wire.
    Reading(SessionContext& context, DeviceLink& link, ReadingHost& host, Link& deviceSide, MainQueue& queue,
            DeviceRequestLane::Send send);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    DeviceAnswerOrder& answerOrder();
    CurrentEditBufferReads& reads();
    ReadQuiescence& quiescence();
    PresetLoadGenerations& generations();
    StartupRead& startupRead();
    CurrentEditBufferReplies& replies();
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
