/*
 * Answers each question with a preset value, whatever header, product or token comes with it.
 * Every answer starts out as a no, so a test switches on just the lane it means. Answers are not
 * used up: a flag left on gives the same answer for the next Failure as well.
 */
#pragma once

#include "FakeReplyIntake.h"
#include "editor/session/reading/FailureReplies.h"

namespace ostrel {

// The lanes outside reading as a test sets them: which of them take a Failure.
class FakeFailureRepliesEditor : public FakeReplyIntake<FailureReplies::Editor> {
public:
    bool scalarTransition = false;
    bool nameProbe = false;
    bool libraryScan = false;
    bool registerHeldBack = false;
    bool quarantineDiscards = false;
    bool registerWrite = false;
    bool snapshotRecall = false;
    // Not a plain flag like the others, since the bank replies with a BankAnswer; by default it
    // lays no claim to the Failure.
    BankAnswer bank = BankAnswer::notOurs;
    bool metadataRefusal = false;

    bool scalarTransitionTakesFailure(const PCMSysExHeader&) override { return scalarTransition; }
    bool nameProbeTakesFailure(const PCMSysExHeader&) override { return nameProbe; }
    bool libraryScanTakesEmptySlotFailure(PCMProductID) override { return libraryScan; }
    bool registerRequestIsHeldBack() const override { return registerHeldBack; }
    bool metadataQuarantineDiscards(const PCMSysExHeader&) override { return quarantineDiscards; }
    bool registerWriteTakesFailure() override { return registerWrite; }
    bool snapshotRecallTakesFailure(const PCMSysExHeader&) override { return snapshotRecall; }
    BankAnswer registerBankTakesFailure(const PCMSysExHeader&, const std::optional<UUID>&) override { return bank; }
    bool metadataRefusalTakesFailure(const PCMSysExHeader&) override { return metadataRefusal; }
};

} // namespace ostrel
