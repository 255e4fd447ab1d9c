/*
 * Checks which lane claims an incoming Failure and what that claim leaves behind in the log, the
 * error list, the read token and the hosts' recorded calls. The tests run from tables: a row's
 * setUp puts a fresh Fixture into some waiting state, then arrived() hands the header and arrival
 * record to the failure handling. State has to be in place before arrived() runs. Between them the
 * tests cover precedence among lanes, claims that only ignore, handing a failed read or load
 * onward, and requests that are held back.
 */
#include "editor/session/reading/FailureReplies.h"

#include "FakeReadingHost.h"
#include "ReplyIntakeSetup.h"
#include "editor/session/link/MetadataReplyHolds.h"
#include "editor/session/reading/ActionStateReads.h"
#include "editor/session/reading/DevicePresetLoads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using Lane = FailureLane;
using Calls = std::vector<std::string>;
using BankAnswer = ReadingHost::BankAnswer;

constexpr auto pcm91 = PCMProductID::pcm91;
// Its presence in the log separates a Failure accepted as an answer from one that was ignored,
// handed over or kept for somebody else.
const std::string closingLine = "PCM Failure response";

// Members are initialised in declaration order, so failures stays below the objects its
// initialiser names. Loads, action reads and the failure handling each get their own host, so a
// test can tell from the calls list which of them was asked.
struct Fixture : ReplyIntakeSetup {
    FakeLinkHost holdsEditor; // the metadata reply lane is never quiet
    MetadataReplyHolds holds{context, holdsEditor};
    FakeReadingHost loadsEditor{context};
    // The name lanes in these initialisers is not the table of cases, which is declared only after
    // this struct.
    DevicePresetLoads loads{context, loadsEditor, loadsEditor, lanes};
    FakeReadingHost actionEditor{context};
    ActionStateReads actionReads{context, actionEditor, lanes};
    FakeReadingHost editor{context};
    DeviceAnswerOrder order{context};
    FailureReplies failures{context, editor,
                            {reads, quiescence, generations, selection, holds, loads, actionReads, order}};
    // Rows that need a foreign reply overwrite deviceID with 5 before calling arrived().
    PCMSysExHeader header{pcm91, 0, 0x00};

    // The load goes on editor, the host given to failures, not on loadsEditor. Tests turn it into
    // an unsent load by resetting its sentToken afterwards.
    void loadAwaited() { editor.load = awaitedLoad(); }
    // Header and arrival are read at the time of the call, so whatever a setUp changed in either
    // one counts.
    Lane arrived() { return failures.arrived(header, arrival); }
};

// A setUp works on the fixture it is given and must stay combinable, because the precedence test
// runs several of them on the same fixture.
struct Case {
    const char* what;
    std::function<void(Fixture&)> setUp;
    Lane lane;
    bool closingLine; // the Failure is logged as the device's answer
};

// Each lane alone, in the order the lanes are asked.
const std::vector<Case> lanes = {
    {"an exact Follow read waits for another Device ID",
     [](Fixture& f) {
         f.selection.frontPanelChanged(1, 5, 1, false, pcm91, 5, "0x15 bank 1 program 5");
         f.selection.awaitReadback();
     },
     Lane::followRead, false},
    {"a known scalar transition", [](Fixture& f) { f.editor.scalarTransition = true; }, Lane::scalarTransition, false},
    {"a value written live", [](Fixture& f) { f.editor.liveValueWrite = true; }, Lane::liveValueWrite, true},
    {"a read waits for a quiet input",
     [](Fixture& f) {
         PendingPresetReadQuiescence record{f.context.makeToken()};
         // The deadline lies 10 past the queue's present time and nothing moves the clock before
         // arrived(), so the wait is still open when the Failure comes in.
         record.expiresAt = f.queue.now() + 10;
         f.quiescence.begin(std::move(record));
     },
     Lane::quietWait, false},
    {"a register name probe", [](Fixture& f) { f.editor.nameProbe = true; }, Lane::nameProbe, false},
    {"a Library scan's empty slot", [](Fixture& f) { f.editor.libraryScan = true; }, Lane::libraryScan, false},
    {"a register request held back for the metadata replies",
     [](Fixture& f) {
         // This flag makes the request count as held back; the last test likewise adds
         // quarantineDiscards before it expects the lane to claim the Failure.
         f.editor.registerHeldBack = true;
         f.editor.quarantineDiscards = true;
     },
     Lane::heldBackRequest, false},
    {"a register write", [](Fixture& f) { f.editor.registerWrite = true; }, Lane::registerWrite, true},
    {"a snapshot recall", [](Fixture& f) { f.editor.snapshotRecall = true; }, Lane::snapshotRecall, true},
    {"a register bank request", [](Fixture& f) { f.editor.bank = BankAnswer::taken; }, Lane::registerBank, true},
    {"the Current Edit Buffer read", [](Fixture& f) { f.readAnswered(); }, Lane::currentEditBufferRead, true},
    {"a Library preset load", [](Fixture& f) { f.loadAwaited(); }, Lane::libraryPresetLoad, true},
    // Nothing of a write waiting to go out is on the wire: the Failure answers nothing it sent.
    {"a register write not yet sent", [](Fixture& f) { f.editor.registerWriteWaiting = "R0 1.2"; },
     Lane::registerWrite, true},
    {"a metadata request", [](Fixture& f) { f.editor.metadataRefusal = true; }, Lane::metadataRefusal, false},
    {"nobody", [](Fixture&) {}, Lane::none, true},
};

// A new lane needs a row at its place in the asking order, since the row's index is what the
// precedence check relies on.
TEST(FailureReplies, EachLaneTakesAFailureOnlyWhenNoLaneAskedBeforeItDoes)
{
    for (size_t i = 0; i < lanes.size(); ++i) {
        SCOPED_TRACE(lanes[i].what);
        Fixture alone;
        lanes[i].setUp(alone);
        EXPECT_EQ(alone.arrived(), lanes[i].lane);
        EXPECT_EQ(alone.context.logged(closingLine), lanes[i].closingLine);

        // With every later lane wanting it too, the first asked still owns it.
        Fixture all;
        // Counts down and stops after i itself: with 15 rows and i = 12 it applies 14, 13 and 12.
        // The row under test goes last, so no later row can overwrite state it set. The comparison
        // happens before the decrement, which also ends the loop properly at i = 0 despite the
        // unsigned index.
        for (size_t j = lanes.size(); j-- > i;)
            lanes[j].setUp(all);
        // Only the owner is compared here; the log result belongs to the fixture with a single
        // lane set up.
        EXPECT_EQ(all.arrived(), lanes[i].lane);
    }
}

TEST(FailureReplies, ALaneTakesAStaleOrForeignFailureOnlyToIgnoreIt)
{
    struct Ignored {
        const char* what;
        std::function<void(Fixture&)> setUp;
        Lane lane;
        // Left empty when no particular log line is expected; the other checks still apply.
        std::string line;
    };
    const Ignored cases[] = {
        {"a read's Failure that arrived before its request went out",
         [](Fixture& f) {
             f.readAnswered();
             // The read is active now, but the arrival record says none was when the Failure came
             // in, which makes the reply older than the request.
             f.arrival.activeReadTokenAtArrival.reset();
         },
         Lane::currentEditBufferRead, "Ignored a stale Failure outside the active Current Edit Buffer request route"},
        {"a read's Failure from another Device ID",
         [](Fixture& f) {
             f.readAnswered();
             f.header.deviceID = 5;
         },
         Lane::currentEditBufferRead, "Ignored a stale Failure outside the active Current Edit Buffer request route"},
        {"a read's Failure after its endpoints changed",
         [](Fixture& f) {
             f.readAnswered();
             // Changed after the read was set up, so the read and the current endpoints no longer
             // agree.
             f.editor.endpoints.destinationID = "other";
         },
         Lane::currentEditBufferRead, "Ignored a stale Failure outside the active Current Edit Buffer request route"},
        {"a load's Failure that arrived before its request",
         [](Fixture& f) {
             f.loadAwaited();
             f.arrival.libraryLoadTokenAtArrival.reset();
         },
         Lane::libraryPresetLoad, "Ignored a stale Failure which arrived before the active Library preset request"},
        {"a load's Failure from another Device ID",
         [](Fixture& f) {
             f.loadAwaited();
             f.header.deviceID = 5;
         },
         Lane::libraryPresetLoad, "Ignored Library preset Failure from another product/Device ID"},
        {"a register bank request that is not answered by it", [](Fixture& f) { f.editor.bank = BankAnswer::ignored; },
         Lane::registerBank, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        // Taken after setUp and before the Failure, so the later comparison shows that ignoring it
        // neither ended nor replaced the read.
        const auto token = f.reads.token();
        EXPECT_EQ(f.arrived(), c.lane);
        if (!c.line.empty()) {
            EXPECT_TRUE(f.context.logged(c.line));
        }
        EXPECT_FALSE(f.context.logged(closingLine));
        EXPECT_TRUE(f.context.errors.empty());
        EXPECT_TRUE(f.editor.calls.empty());
        EXPECT_EQ(f.reads.token(), token) << "the read goes on";
    }
}

TEST(FailureReplies, TheFailedReadIsHandedToWhatWaitedForItBeforeTheUserIsTold)
{
    struct HandOver {
        const char* what;
        bool startup;
        bool creative;
        Calls startupCalls;
        Calls creativeCalls;
        bool told; // the read ends failed and the user is told
    };
    // The last two rows expect the same creative call: the host is asked both times, and its
    // answer decides whether the user is told. In the first row the start-up actions take the
    // Failure, so that host is not asked at all.
    const HandOver cases[] = {
        {"start-up actions wait for it",
         true,
         false,
         {"creative start: PCM returned Failure"},
         {},
         false},
        {"a Creative action waits for it", false, true, {}, {"creative: PCM returned Failure"}, false},
        {"nothing waits for it", false, false, {}, {"creative: PCM returned Failure"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const UUID token = f.readAnswered();
        if (c.startup) {
            // Needs the token from readAnswered(), because the start-up action is matched to the
            // read by its token.
            f.actionEditor.creativeStartWaitsOn = token;
            f.actionEditor.creativeTakesFailure = true;
        }
        f.editor.creativeTakesOver = c.creative;
        const Seconds ignoredBefore = f.ingress.unsolicitedEffectsIgnoredUntil();
        EXPECT_EQ(f.arrived(), Lane::currentEditBufferRead);
        EXPECT_EQ(f.actionEditor.calls, c.startupCalls);
        // The retired read's late replies are kept out when the start-up actions take it.
        EXPECT_EQ(f.ingress.unsolicitedEffectsIgnoredUntil(),
                  c.startup ? f.queue.now() + f.reads.drainInterval() : ignoredBefore);
        EXPECT_EQ(f.editor.calls, c.creativeCalls);
        EXPECT_EQ(f.reads.token().has_value(), c.creative) << "only the Creative recovery keeps the read";
        EXPECT_EQ(f.context.logged(closingLine), c.told);
        EXPECT_EQ(f.context.errors,
                  c.told ? Calls{"VOR 91 returned a Failure response. Check SysEx enable, Device ID, and algorithm "
                                 "availability."}
                         : Calls{});
    }

    // A failed Library load has no such takers here: it is closed and the user is told directly.
    Fixture load;
    load.loadAwaited();
    EXPECT_EQ(load.arrived(), Lane::libraryPresetLoad);
    EXPECT_EQ(load.editor.calls, Calls{"close library load"});
    EXPECT_EQ(load.context.errors,
              Calls{"VOR 91 could not load that preset. It may require an unavailable algorithm card."});
}

TEST(FailureReplies, ARequestHeldBackForTheMetadataRepliesLeavesTheFailureToThem)
{
    struct Held {
        const char* what;
        std::function<void(Fixture&)> setUp;
        bool heldBack;
    };
    const Held cases[] = {
        {"nothing waits", [](Fixture&) {}, false},
        {"a register request waits", [](Fixture& f) { f.editor.registerHeldBack = true; }, true},
        {"a read not yet sent", [](Fixture& f) { f.reads.setToken(f.context.makeToken()); }, true},
        {"a read sent", [](Fixture& f) { f.readAnswered(); }, false},
        {"a read sent whose retry waits again",
         [](Fixture& f) {
             f.readAnswered();
             // The hold carries the token of the read already sent, so a waiting retry makes the
             // request count as held back again.
             f.holds.hold(
                 "Current Edit Buffer read", *f.reads.token(), [] { return true; }, [] {});
         },
         true},
        {"a Library load not yet sent",
         [](Fixture& f) {
             f.loadAwaited();
             f.editor.load.sentToken.reset();
         },
         true},
        {"a Library load sent", [](Fixture& f) { f.loadAwaited(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.setUp(f);
        // Asked before quarantineDiscards is set and before arrived() can change anything, so the
        // answer rests on the waiting requests alone.
        EXPECT_EQ(f.failures.unkeyedRequestIsHeldBack(), c.heldBack);
        f.editor.quarantineDiscards = true;
        // Compares both ways: a held-back request must get this lane, and in the other rows the
        // Failure must go elsewhere.
        EXPECT_EQ(f.arrived() == Lane::heldBackRequest, c.heldBack);
    }
}

} // namespace
} // namespace ostrel
