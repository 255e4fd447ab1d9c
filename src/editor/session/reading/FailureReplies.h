#pragma once

#include "editor/session/core/SessionContext.h"
#include "editor/session/reading/DeviceAnswerOrder.h"
#include "protocol/PCMSysExHeader.h"

#include <optional>

namespace ostrel {

struct ReceivedSysExCorrelation;
class ReplyIntakeHost;
class ActionStateReads;
class DeviceAnswerOrder;
class CurrentEditBufferReads;
class DevicePresetLoads;
class MetadataReplyHolds;
class PresetLoadGenerations;
class ProgramSelection;
class ReadQuiescence;

// The lanes a Failure from the device may belong to, in the order they are asked.
enum class FailureLane {
    followRead,       // an exact Follow read is waiting: a Failure from elsewhere is ignored
    scalarTransition, // a known scalar transition's or a parameter fade's value
    liveValueWrite,   // a value written live
    quietWait,        // a read waiting for a quiet input drains again
    nameProbe,        // a register name probe
    libraryScan,      // a Library scan's empty slot
    heldBackRequest,  // a request held back for the metadata replies: the Failure is a metadata one
    registerWrite,
    snapshotRecall,
    registerBank,
    currentEditBufferRead,
    libraryPresetLoad,
    metadataRefusal,
    none, // nobody owns it: only logged
};

// A Failure names no request: the device sends only its product and Device ID. The device answers
// in the order the requests reached it, so the Failure goes to the lane whose request is the oldest
// one still open (the answer order); that lane alone sees it, with its own checks. When no tracked
// request is open, the lanes that may own it are asked in a fixed order; the first that takes it
// owns it, and a lane may take it only to ignore it as stale. The Current Edit Buffer read it ends
// hands it first to the start-up actions and Creative recovery waiting for that read.
//
// No phases of its own. Called by the message dispatch for every Failure; main thread only.
class FailureReplies {
public:
    // The reading lanes a Failure may end or extend.
    struct Reading {
        CurrentEditBufferReads& reads;
        ReadQuiescence& quiescence;
        const PresetLoadGenerations& generations;
        const ProgramSelection& selection;
        const MetadataReplyHolds& holds;
        DevicePresetLoads& loads;
        // The start-up actions' reads, which take a failed read over first.
        ActionStateReads& actionReads;
        // Which request each answer of the device belongs to.
        DeviceAnswerOrder& order;
    };

    // All outlive it (the session owns them).
    FailureReplies(SessionContext& context, ReplyIntakeHost& host, Reading reading);
    FailureReplies(const FailureReplies&) = delete;
    FailureReplies& operator=(const FailureReplies&) = delete;

    // `correlation` is the request state when the Failure arrived; the lane that took it is returned.
    FailureLane arrived(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation);

    // A register write, bank request, edit-buffer read or Library preset request held back for the
    // metadata reply lane: a Failure now is that lane's.
    bool unkeyedRequestIsHeldBack() const;

private:
    // The steps of the lane whose request the Failure answers.
    FailureLane ownerTakes(AnswerLane owner, const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation);
    bool followReadIgnores(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation);
    bool registerWriteTakes();
    // A register write waits to go out and nobody else speaks for the Failure: it answers no request.
    bool heldRegisterWriteIgnores();
    bool liveValueWriteTakes(const PCMSysExHeader& header);
    bool snapshotRecallTakes(const PCMSysExHeader& header);
    bool registerBankTakes(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation);
    bool readTakes(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation);
    bool libraryLoadTakes(const PCMSysExHeader& header, const ReceivedSysExCorrelation& correlation);
    // The line that tells the Failure was taken, or that nobody owned it.
    void closingLine();

    SessionContext& context_;
    ReplyIntakeHost& host_;
    Reading reading_;
};

} // namespace ostrel
