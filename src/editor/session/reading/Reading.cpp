/*
 * Builds the objects that read the device's state, connects them to each other and hands out
 * references to them. They live together in one heap-allocated Members struct and hold references
 * to one another, some of them in a circle, so declaration order and a fixed address both matter.
 * The device side supplies the ingress, program selection and metadata holds, which are borrowed
 * rather than owned. After construction nothing here takes part in a read: callers fetch an object
 * through its accessor and work with it directly.
 */
#include "editor/session/reading/Reading.h"

#include "editor/session/link/ArrivalCorrelation.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/MetadataReplyHolds.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/CurrentEditBufferReplies.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/FailureReplies.h"
#include "editor/session/reading/ManualRead.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/QuietReadOwners.h"
#include "editor/session/reading/ReadQuiescence.h"
#include "editor/session/reading/ReadingHost.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/RejectedReplies.h"
#include "editor/session/reading/ReplyBaseline.h"
#include "editor/session/reading/SingleEffectDumpGate.h"
#include "editor/session/reading/StartupRead.h"

#include <utility>

namespace ostrel {

// Built in the order written; a class may name a later one, but none calls another while they
// are built.
struct Reading::Members {
    // C++ initialises members in the order of their declarations below, whatever the order of this
    // list. `reads` therefore receives `quiescence` and `generations` before they exist; binding a
    // reference is allowed, but a constructor that called through it would use an unbuilt object.
    // Keep both orders equal when adding a member.
    Members(SessionContext& context, DeviceLink& link, ReadingHost& host, Link& deviceSide, MainQueue& queue,
            DeviceRequestLane::Send send)
        : ingress(deviceSide.ingress()), programSelection(deviceSide.programSelection()),
          metadataReplyHolds(deviceSide.metadataReplyHolds()), answerOrder(context),
          reads(context, link, host, queue, std::move(send), quiescence, generations),
          quiescence(context, link, host, reads, ingress, generations), generations(quiescence),
          startupRead(context, link, host, reads, quiescence, ingress),
          replies(context, link, host, reads, generations, startupRead), lanes{reads,       quiescence,
                                                                               generations, programSelection,
                                                                               startupRead, ingress},
          quietReadOwners(context, link, host, lanes), actionStateReads(context, host, lanes),
          devicePresetLoads(context, link, host, lanes),
          singleEffectDumpGate(context, link, host,
                               {reads, quiescence, generations, programSelection, quietReadOwners, ingress, adoption}),
          failureReplies(context, host,
                         {reads, quiescence, generations, programSelection, metadataReplyHolds, devicePresetLoads,
                          actionStateReads, answerOrder}),
          rejectedReplies(context, link, host,
                          {reads, generations, ingress, quietReadOwners, devicePresetLoads, actionStateReads}),
          manualRead(context, link, host, reads, quiescence, programSelection, startupRead, replies),
          replyBaseline(context, host, startupRead, replies),
          adoption(context, link, host,
                   {replies, reads, startupRead, generations, programSelection, ingress, replyBaseline})
    {
    }

    // The device side's ingress, program selection and holds, built before the reading.
    SysExIngress& ingress;
    // These three are references into the Link passed to the constructor, so that Link must
    // outlive the reading.
    ProgramSelection& programSelection;
    MetadataReplyHolds& metadataReplyHolds;
    // Which request each answer of the device belongs to, in send order across the lanes.
    DeviceAnswerOrder answerOrder;
    // The send function is moved in here and is empty for anything built later, so no other member
    // can be given it.
    CurrentEditBufferReads reads;
    // This and `generations` each hold a reference to the other, so no order would have both built
    // first.
    ReadQuiescence quiescence;
    PresetLoadGenerations generations;
    StartupRead startupRead;
    CurrentEditBufferReplies replies;
    // Must stay ahead of the classes that take it: QuietReadOwners, for one, copies the references
    // out of it in its constructor, so it has to be filled by then.
    ReadingLanes lanes;
    QuietReadOwners quietReadOwners;
    ActionStateReads actionStateReads;
    DevicePresetLoads devicePresetLoads;
    // Is given `adoption`, which is declared last, and so may not use it until construction is
    // complete.
    SingleEffectDumpGate singleEffectDumpGate;
    FailureReplies failureReplies;
    RejectedReplies rejectedReplies;
    ManualRead manualRead;
    ReplyBaseline replyBaseline;
    // Being last, it is built when all the objects it is given exist, and it is destroyed first,
    // while they are still there.
    CurrentEditBufferAdoption adoption;
};

// Members is allocated once and stays at that address, which keeps the references between its
// parts valid.
Reading::Reading(SessionContext& context, DeviceLink& link, ReadingHost& host, Link& deviceSide, MainQueue& queue,
                 DeviceRequestLane::Send send)
    : members_(std::make_unique<Members>(context, link, host, deviceSide, queue, std::move(send)))
{
}

// Defined here because destroying the unique_ptr needs the complete Members type, which exists
// only above.
Reading::~Reading() = default;

// Like the accessors below, this gives a reference into Members that is valid as long as the
// Reading lives; callers must not keep it longer.
DeviceAnswerOrder& Reading::answerOrder()
{
    return members_->answerOrder;
}

CurrentEditBufferReads& Reading::reads()
{
    return members_->reads;
}

ReadQuiescence& Reading::quiescence()
{
    return members_->quiescence;
}

PresetLoadGenerations& Reading::generations()
{
    return members_->generations;
}

StartupRead& Reading::startupRead()
{
    return members_->startupRead;
}

CurrentEditBufferReplies& Reading::replies()
{
    return members_->replies;
}

// Refers to the same objects that the single accessors return, so a change made through one route
// is seen through the other.
ReadingLanes& Reading::lanes()
{
    return members_->lanes;
}

QuietReadOwners& Reading::quietReadOwners()
{
    return members_->quietReadOwners;
}

ActionStateReads& Reading::actionStateReads()
{
    return members_->actionStateReads;
}

DevicePresetLoads& Reading::devicePresetLoads()
{
    return members_->devicePresetLoads;
}

SingleEffectDumpGate& Reading::singleEffectDumpGate()
{
    return members_->singleEffectDumpGate;
}

FailureReplies& Reading::failureReplies()
{
    return members_->failureReplies;
}

RejectedReplies& Reading::rejectedReplies()
{
    return members_->rejectedReplies;
}

ManualRead& Reading::manualRead()
{
    return members_->manualRead;
}

ReplyBaseline& Reading::replyBaseline()
{
    return members_->replyBaseline;
}

CurrentEditBufferAdoption& Reading::adoption()
{
    return members_->adoption;
}

} // namespace ostrel
