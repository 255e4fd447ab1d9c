/*
 * Drives reads of the device's Current Edit Buffer against a fake editor and a clock moved by
 * hand. Arming a read yields a token and asks for verbose replies to be suppressed; once that is
 * answered and metadata replies are quiet, a request lands on the fake wire. The tests then play
 * the output's confirmation, arriving bytes or a changed route, and advance the queue to reach the
 * retries and the timeout. The token ties the steps together: the suppression, the sent request
 * and the end of the read are all checked against it.
 */
#include "editor/session/reading/CurrentEditBufferReads.h"

#include "FakeReadingHost.h"
#include "QuietReadSetup.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

// The reference gives the fake host that the reads already use a shorter name; it is not a second
// host, so what a test sets on it reaches the read under test.
struct Fixture : QuietReadSetup {
    FakeReadingHost& editor = readingEditor;

    // The output confirms a request; the lane takes the answer on the next turn.
    void confirm(size_t sent)
    {
        // at() throws when no such request was sent, so a missing request fails here instead of
        // reading past the end. Calling done only hands in the answer; advancing by zero then runs
        // the queued turn without bringing a retry closer.
        editor.wire.at(sent).done(MIDISendResult{});
        queue.advance(0);
    }
};

TEST(CurrentEditBufferReads, AnAnsweredReadSendsOneRequestAndEndsWithItsToken)
{
    Fixture f;
    // Set before arming, because the read takes its starting totals then. The 500 bytes come back
    // from ingressAtStart below, and later arrivals are counted from there.
    f.editor.totals = {500, 40, 3};
    const UUID token = f.reads.arm(std::nullopt, std::nullopt, false);
    EXPECT_EQ(f.reads.token(), token);
    EXPECT_TRUE(f.editor.reading);
    EXPECT_EQ(f.editor.prepared, 1);
    ASSERT_EQ(f.editor.suppressions.size(), 1u);
    EXPECT_EQ(f.editor.suppressions[0].owner, token);
    ASSERT_EQ(f.editor.wire.size(), 1u);
    EXPECT_EQ(f.editor.wire[0].bytes, PCM91SysEx::requestCurrentEditBuffer(0, pcm91));
    f.confirm(0);
    EXPECT_TRUE(f.context.logged("Sent read attempt 1: route-probe format, configured ID, product 11, ID 0"));
    EXPECT_EQ(f.reads.sentToken(), token);
    EXPECT_EQ(f.reads.routes(), (std::vector<VerboseSuppressionRoute>{{pcm91, 0, "in", "out"}}));
    EXPECT_EQ(f.reads.enqueuedCount(), 1);
    EXPECT_EQ(f.reads.ingressAtStart().bytes, 500);

    // The reply ends the read: its suppression is released and no further attempt follows.
    f.reads.setToken(std::nullopt);
    EXPECT_EQ(f.editor.releases.size(), 1u);
    EXPECT_EQ(f.editor.releases[0].first, token);
    EXPECT_TRUE(f.reads.routes().empty());
    // An unanswered read is over after 10.5 s (see the silent device below), so 30 s would bring
    // out any retry or timeout that outlived the token.
    f.queue.advance(30);
    EXPECT_EQ(f.editor.wire.size(), 1u);
    EXPECT_TRUE(f.context.errors.empty());
}

TEST(CurrentEditBufferReads, ASilentDeviceGetsEveryFormatThenTheDiagnosisOfTheWire)
{
    struct Case {
        const char* name;
        bool confirms;
        // The first number is the raw bytes and the last the complete SysEx messages, as the
        // expected texts show: {20, 2, 1} reads "20 raw bytes and 1 complete". The middle one does
        // not appear in the texts.
        IngressCounts arrived; // after the first request
        const char* status;
    };
    const Case cases[] = {
        {"never confirmed", false, {}, "Timed out after 4 unconfirmed Current Edit Buffer request attempt(s)."},
        {"confirmed, silent", true, {},
         "Timed out: 4 Current Edit Buffer request(s) were confirmed sent; exactly 0 MIDI bytes arrived after the "
         "first request was enqueued."},
        {"bytes, no SysEx", true, {12, 2, 0},
         "After the first Current Edit Buffer request was enqueued, 12 raw bytes arrived but SysEx is incomplete (0 "
         "buffered)."},
        {"SysEx, no dump", true, {20, 2, 1},
         "After the first Current Edit Buffer request was enqueued, 20 raw bytes and 1 complete SysEx message(s) "
         "arrived, but no Single Effect Dump."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The proven product decides which format leads. Without it the first request goes out in
        // the VOR 91 format, as in the test above.
        f.editor.provenPCM90 = true;
        // The generation noted here is the one the host must get back in endedReads when the read
        // gives up.
        f.generations.readStarted(4);
        f.reads.arm(std::nullopt, std::nullopt, false);
        // The requests go out at 0, 1.75, 3.5 and 5.25 s. The size check at the top of each turn
        // shows that each wait brings exactly one more, confirmed or not.
        for (size_t sent = 0; sent < 4; ++sent) {
            ASSERT_EQ(f.editor.wire.size(), sent + 1);
            if (c.confirms)
                f.confirm(sent);
            f.queue.advance(1.75);
        }
        namespace SysEx = PCM91SysEx;
        EXPECT_EQ(f.editor.wire[0].bytes, SysEx::requestCurrentEditBuffer(0, pcm90)); // the proven format first
        EXPECT_EQ(f.editor.wire[1].bytes, SysEx::requestCurrentEditBuffer(0, pcm91));
        EXPECT_EQ(f.editor.wire[2].bytes, SysEx::requestCurrentEditBuffer(127, pcm90));
        EXPECT_EQ(f.editor.wire[3].bytes, SysEx::requestCurrentEditBuffer(127, pcm91));
        // The counts change only after the read took its starting totals, so the difference from
        // the start is what the diagnosis reports.
        f.editor.totals = c.arrived;
        // The loop left the clock at 7 s. This step takes it to 10.49 s and the next to 10.51 s,
        // which pins the end of the read at 10.5 s, or 5.25 s after the fourth request.
        f.queue.advance(3.49);
        EXPECT_TRUE(f.reads.token());
        f.queue.advance(0.02);
        EXPECT_FALSE(f.reads.token());
        EXPECT_EQ(f.context.statuses.back(), c.status);
        EXPECT_TRUE(f.context.alert);
        EXPECT_FALSE(f.editor.reading);
        EXPECT_EQ(f.editor.endedReads, (std::vector<std::optional<uint64_t>>{4}));
        EXPECT_EQ(f.editor.waitersDropped, 1);
        // Only a confirmed request that brought back nothing at all blames the route.
        const bool dead = c.confirms && c.arrived.bytes == 0;
        EXPECT_EQ(f.editor.deadRoutes, dead ? std::vector<uint64_t>{7} : std::vector<uint64_t>{});
        EXPECT_EQ(f.editor.wire.size(), 4u);
    }
}

// Each refusing case breaks just one of the conditions in the first case, so a failure points at
// the condition that was dropped.
TEST(CurrentEditBufferReads, AnActionsStateReadGoesAtOnceOnlyWhenNothingElseReadsOrWaits)
{
    using Owner = PresetReadQuiescenceOwner;
    struct Case {
        const char* name;
        bool mayReadNow;
        bool inputQuiet;
        bool quietReadWaits;
        bool readRuns;
        bool armsNow;
    };
    const Case cases[] = {
        {"quiet input, nothing else reading", true, true, false, false, true},
        {"bytes still arriving", true, false, false, false, false},
        {"another read waits for quiet", true, true, true, false, false},
        {"a read runs", true, true, false, true, false},
        {"asked to wait for quiet", false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.ingressEditor.receiving = !c.inputQuiet;
        if (c.quietReadWaits)
            f.quiescence.begin({.owner = Owner::followSelection, .ownerID = f.context.makeToken()});
        std::optional<UUID> running;
        if (c.readRuns)
            running = f.reads.arm(std::nullopt, std::nullopt, false);
        // Counted after the set-up, so a quiet wait or a read that the case itself began is not
        // taken for the action's own.
        const size_t waiting = f.editor.quietReads.size();
        const UUID action = f.context.makeToken();

        const auto token = f.reads.readForAction(Owner::startupRandomParametersRead, action, c.mayReadNow);
        EXPECT_EQ(token.has_value(), c.armsNow);
        if (c.armsNow) {
            EXPECT_EQ(f.reads.token(), token);
            EXPECT_EQ(f.editor.quietReads.size(), waiting);
        } else {
            // With no read running, this expects no token at all; with one running, it expects
            // that read's token, so the waiting action must not replace it.
            EXPECT_EQ(f.reads.token(), running); // no read of its own is armed
            ASSERT_EQ(f.editor.quietReads.size(), waiting + 1);
            EXPECT_EQ(f.editor.quietReads.back(), std::pair(Owner::startupRandomParametersRead, action));
        }
    }
}

TEST(CurrentEditBufferReads, AQualifiedReadAsksOneFormatAndADumpOnItsWayHoldsTheRetry)
{
    Fixture f;
    // Giving both product and device ID removes the search through formats: the first request and
    // its retry are the same bytes, for ID 3. The last argument is what retriesQualifiedFollowOnce
    // reports.
    f.reads.arm(pcm91, 3, true);
    EXPECT_TRUE(f.reads.retriesQualifiedFollowOnce());
    ASSERT_EQ(f.editor.wire.size(), 1u);
    EXPECT_EQ(f.editor.wire[0].bytes, PCM91SysEx::requestCurrentEditBuffer(3, pcm91));
    f.confirm(0);
    f.editor.dumpArriving = true;
    f.editor.buffered = 64;
    // The retry falls due at 1.75 s. The 5 s on top show that it is held as long as the dump is
    // arriving, not merely put off once.
    f.queue.advance(1.75 + 5);
    EXPECT_EQ(f.editor.wire.size(), 1u); // the retry would cross the dump
    EXPECT_EQ(f.context.statuses.back(), "Receiving PCM dump… 64 bytes buffered");
    f.editor.dumpArriving = false;
    // The held retry goes out within half a second of the dump flag clearing; it does not start
    // another full 1.75 s wait.
    f.queue.advance(0.5);
    ASSERT_EQ(f.editor.wire.size(), 2u);
    EXPECT_EQ(f.editor.wire[1].bytes, PCM91SysEx::requestCurrentEditBuffer(3, pcm91));
    EXPECT_EQ(f.reads.enqueuedCount(), 2);
}

TEST(CurrentEditBufferReads, ASupersededReadSendsNothingLate)
{
    Fixture f;
    // The fake now keeps each verbose answer for the test to give, which lets a second read be
    // armed while the first is still being prepared.
    f.editor.holdsVerboseAnswers = true;
    const UUID first = f.reads.arm(std::nullopt, std::nullopt, false);
    // Set before the verbose answer, so the first read gets past that step and stops at the next
    // one with its request held.
    f.editor.metadataBusy = true;
    f.editor.suppressions[0].done(VerboseSuppressionOutcome{f.editor.suppressions[0].route, {}});
    EXPECT_EQ(f.editor.held.size(), 1u); // waits for quiet metadata replies
    const UUID second = f.reads.arm(pcm91, 0, false);
    EXPECT_EQ(f.editor.releases.size(), 1u);
    EXPECT_EQ(f.editor.releases[0].first, first);
    // The release names the new owner as well, so the suppression passes from the first read to
    // the second.
    EXPECT_EQ(f.editor.releases[0].second, second);

    // The first read's late verbose answer and its held request go nowhere; the second's goes out.
    f.editor.suppressions[0].done(VerboseSuppressionOutcome{f.editor.suppressions[0].route, {}});
    f.editor.suppressions[1].done(VerboseSuppressionOutcome{f.editor.suppressions[1].route, {}});
    // Quiet metadata replies would let out any held request. One request with the second token,
    // and a count of one, prove that the first read's was dropped and not counted.
    f.editor.metadataQuiet();
    ASSERT_EQ(f.editor.wire.size(), 1u);
    EXPECT_EQ(f.reads.sentToken(), second);
    EXPECT_EQ(f.reads.enqueuedCount(), 1);
}

TEST(CurrentEditBufferReads, ARouteChangeDuringVerbosePreparationEndsTheReadUnsent)
{
    Fixture f;
    f.editor.holdsVerboseAnswers = true;
    f.reads.arm(std::nullopt, std::nullopt, false);
    // The destination changes after arming but before the verbose answer, so a route check made
    // only while arming would miss it.
    f.editor.destination = std::string("elsewhere");
    f.editor.suppressions[0].done(VerboseSuppressionOutcome{std::nullopt, {}});
    EXPECT_TRUE(f.editor.wire.empty());
    EXPECT_FALSE(f.reads.token());
    EXPECT_EQ(f.context.alert, "Read PCM request was not sent because the MIDI route changed.");
    EXPECT_EQ(f.editor.waitersDropped, 1);
}

TEST(CurrentEditBufferReads, StartUpActionsTakeOverAFailedReadUntouched)
{
    Fixture f;
    // The host says that start-up actions handle the failure. The read then only logs it: clearing
    // the token here would end a read that those actions still own.
    f.editor.startupTakesOver = true;
    const UUID token = f.reads.arm(std::nullopt, std::nullopt, false);
    // Called directly instead of waiting for the clock. No confirmation was played, hence the log
    // line about an unconfirmed request.
    f.reads.timedOut(token);
    EXPECT_EQ(f.reads.token(), token); // theirs to end
    EXPECT_TRUE(f.context.errors.empty());
    EXPECT_TRUE(f.context.logged("Startup-dependent read timed out: the MIDI transport did not confirm any enqueued Current "
                         "Edit Buffer request"));
}

} // namespace
} // namespace ostrel
