/*
 * Runs Current Edit Buffer reads against a simulated device on a hand-driven clock and checks
 * requests, status, error text and log. A read started by arm() first suspends verbose traffic,
 * then sends its planned attempts 1.75 s apart until an answer, a timeout, a route change, an
 * unbuildable request or a newer read ends it. Its token names it throughout, and work still
 * queued for an ended read must find that token gone. The closing tests exercise verbose
 * suppression and route matching directly, without a read. The times given to advance() are
 * relative, so they add up within a test.
 */
#include "ReadingTestSupport.h"
#include "identity/wired/SoundIdentityOf.h"
#include "link/wired/LinkOf.h"
#include "metadata/wired/MetadataOf.h"

#include "midi/MIDITransportError.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "editor/session/core/DistantPast.h"
#include "editor/session/link/Link.h"
#include "editor/session/link/ProductProof.h"
#include "editor/session/link/VerboseMode.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <functional>

namespace ostrel {
namespace {
using namespace sessiontest;

using Attempts = std::vector<CurrentBufferReadAttempt>;
using Pairs = std::vector<std::pair<int, int>>;
// On the wire, and in the request and verbose-command pairs below, pcm90 appears as 0x08 and pcm91
// as 0x11.
constexpr auto pcm90 = PCMProductID::pcm90;
constexpr auto pcm91 = PCMProductID::pcm91;

TEST(CurrentEditBufferRead, ReadsTheDeviceAndReleasesVerboseMode)
{
    ReadingHarness h;
    h.device.currentEditBuffer = effectNamed("Hall Of Fame", 2);
    // With neither product nor device ID given, the read plans four attempts instead of one, hence
    // the "1/4" in the status.
    const UUID token = partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    EXPECT_EQ(partsOf(h.s()).reading.reads().token(), token);
    EXPECT_TRUE(h.s().isReadingCurrentBuffer());
    // The status is already there before the clock moves. It prints the product as two hex digits
    // but the device ID in decimal, so All Devices later reads as "ID 127".
    EXPECT_EQ(h.s().readStatus(), "Read attempt 1/4: product 11, ID 0…");
    // Five seconds go well past the 1.75 s at which a second attempt would be due, so the single
    // request expected below shows that the answer stopped the chain.
    h.advance(5);

    ASSERT_TRUE(h.s().effect());
    EXPECT_EQ(h.s().effect()->name, "Hall Of Fame");
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
    EXPECT_FALSE(partsOf(h.s()).reading.reads().token());
    EXPECT_EQ(h.s().readStatus(), "Loaded Hall Of Fame from VOR 91 (2345 bytes).");
    // The answer came during the first attempt's delay: no second request followed.
    EXPECT_EQ(h.bufferRequests(), (Pairs{{0x11, 0}}));
    // Verbose traffic is suspended before the request and restored once the read has ended; the
    // metadata discovery that the adopted sound starts then suspends it for its own requests.
    EXPECT_EQ(h.verboseCommands(), (Pairs{{0, 0x11}, {1, 0x11}, {0, 0x11}}));
    // A live discovery token accounts for the third verbose command: the read itself has already
    // given up its token and restored the display.
    EXPECT_TRUE(DiscoveryOf(h.s()).token());
    EXPECT_TRUE(logContains(h.s(), "Sent read attempt 1: route-probe format, configured ID, product 11, ID 0"));
    EXPECT_TRUE(logContains(h.s(), "Received Current Edit Buffer"));
    EXPECT_TRUE(logContains(h.s(), "Accepted Current Edit Buffer ingress · packets=1, MIDI-bytes=2345, "
                                   "complete-SysEx=1, decoded-message=2345; route=unspecified"));
    EXPECT_TRUE(logContains(h.s(), "Confirmed PCM91 route identity from received 0x02 (Device ID 0)"));
    // The adopted dump also becomes the baseline for edits, which is why the session is not dirty
    // straight after loading.
    EXPECT_EQ(SoundIdentityOf(h.s()).loadedEffectBaseline(), h.device.currentEditBuffer);
    EXPECT_FALSE(h.s().isDirty());
    EXPECT_EQ(h.s().sourceProduct(), pcm91);
}

TEST(CurrentEditBufferRead, AttemptFormatsFollowTheRouteProof)
{
    // proof is what the session has learned about the route, and proofOnOtherRoute files it under
    // a key that is not the selected one. The next three fields go unchanged to both attempts()
    // and arm().
    struct Case {
        std::optional<PCMProductID> proof;
        bool proofOnOtherRoute;
        std::optional<PCMProductID> product;
        std::optional<uint8_t> deviceID;
        bool followRetry;
        Attempts expected;
    };
    // Without a product, both formats are tried at the configured ID and then both at 127. A proof
    // for the selected route decides only which format leads: pcm90 proven gives 90, 91, 90, 91,
    // while the same proof filed elsewhere is ignored and pcm91 leads again. With a product the
    // other format is never tried: there is one attempt, or two identical ones when a Follow retry
    // is asked for. A given ID, such as 16, replaces the configured one.
    const Case cases[] = {
        {std::nullopt,
         false,
         std::nullopt,
         std::nullopt,
         false,
         {{pcm91, 5, "route-probe format, configured ID"},
          {pcm90, 5, "alternate format, configured ID"},
          {pcm91, 127, "route-probe format, All Devices"},
          {pcm90, 127, "alternate format, All Devices"}}},
        {pcm90,
         false,
         std::nullopt,
         std::nullopt,
         true,
         {{pcm90, 5, "route-probe format, configured ID"},
          {pcm91, 5, "alternate format, configured ID"},
          {pcm90, 127, "route-probe format, All Devices"},
          {pcm91, 127, "alternate format, All Devices"}}},
        {pcm90,
         true,
         std::nullopt,
         std::nullopt,
         false,
         {{pcm91, 5, "route-probe format, configured ID"},
          {pcm90, 5, "alternate format, configured ID"},
          {pcm91, 127, "route-probe format, All Devices"},
          {pcm90, 127, "alternate format, All Devices"}}},
        {pcm91,
         false,
         pcm91,
         16,
         true,
         {{pcm91, 16, "quiesced target, configured ID"}, {pcm91, 16, "settled external Follow retry"}}},
        {std::nullopt, false, pcm90, std::nullopt, false, {{pcm90, 5, "quiesced target, configured ID"}}},
    };
    for (const auto& c : cases) {
        ReadingHarness h;
        // The configured ID is neither 0 nor 16, so an expected 5 can only have come from this
        // setting.
        viewOf(h.s()).setDeviceID(5);
        if (c.proof) {
            // The proof has to be in place before attempts() is called, because the plan is worked
            // out from it.
            partsOf(h.s()).link.productProof().setProof(
                c.proof,
                c.proofOnOtherRoute ? std::string("elsewhere")
                                    : *partsOf(h.s()).link.productProof().selectedRouteKey(),
                std::nullopt);
        }
        EXPECT_EQ(partsOf(h.s()).reading.reads().attempts(c.product, c.deviceID, c.followRetry), c.expected);
        // A silent device keeps the read in flight, so the flag below is checked on a live read.
        h.device.dropNextReplies(10);
        // The second row asks for the retry without naming a product and expects the flag to be
        // off: arm() does not simply store what it is given.
        partsOf(h.s()).reading.reads().arm(c.product, c.deviceID, c.followRetry);
        // The duplicate-tail guard belongs only to a read with a known product and its Follow retry.
        EXPECT_EQ(partsOf(h.s()).reading.reads().retriesQualifiedFollowOnce(), c.followRetry && c.product.has_value());
    }
}

TEST(CurrentEditBufferRead, ASilentDeviceGetsFourAttemptsThenTheZeroBytesDiagnosis)
{
    ReadingHarness h;
    h.device.dropNextReplies(10);
    partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    // Attempts fall at 0, 1.75, 3.5 and 5.25 s, so at 5.3 s the fourth has just gone out and its
    // status is showing.
    h.advance(5.3);
    EXPECT_EQ(h.s().readStatus(), "Read attempt 4/4: product 08, ID 127…");
    // These two steps stop at 10.49 s and 10.51 s, on either side of the end of the read at 10.5
    // s, which is 5.25 s after the last request was enqueued.
    h.advance(10.49 - 5.3);
    EXPECT_TRUE(h.s().isReadingCurrentBuffer());
    h.advance(0.02);
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
    EXPECT_FALSE(partsOf(h.s()).reading.reads().token());

    EXPECT_EQ(h.bufferRequests(), (Pairs{{0x11, 0}, {0x08, 0}, {0x11, 127}, {0x08, 127}}));
    std::vector<double> enqueued;
    // The same wire also carries the verbose-mode commands. Byte 4, the one after the product and
    // device ID, keeps only the buffer requests.
    for (size_t i = 0; i < h.wire->sentSysEx().size(); ++i)
        if (h.wire->sentSysEx()[i][4] == 0x7F)
            enqueued.push_back(double(h.wire->sentSysExEnqueueNanoseconds()[i]) / 1e9);
    // Multiples of 1.75 s are exact both as nanoseconds and as doubles, so they can be compared
    // without a tolerance.
    EXPECT_EQ(enqueued, (std::vector<double>{0, 1.75, 3.5, 5.25}));
    EXPECT_EQ(h.s().readStatus(), "Timed out: 4 Current Edit Buffer request(s) were confirmed sent; exactly 0 MIDI "
                                  "bytes arrived after the first request was enqueued.");
    EXPECT_EQ(h.s().errorText(), "VOR 91 did not return MIDI data after a confirmed Current Edit Buffer request (0 "
                                 "bytes received after the first request was enqueued). Check Device → Input, both "
                                 "MD-BT01 plugs, and VOR 91 Control 3.7: SysEx Receive On.");
    EXPECT_TRUE(logContains(h.s(), "Current Edit Buffer ingress timeout · packets=0, MIDI-bytes=0, complete-SysEx=0, "
                                   "buffered=0; route=unspecified"));
    // The route is reported dead once, and the late tail of the read is quarantined.
    EXPECT_EQ(h.wire->confirmedRouteNoDataReports(), 1);
    // The clock stands 0.01 s past the end of the read. Taking that off gives the end itself, and
    // late dumps are ignored for 3.5 s counted from there.
    EXPECT_DOUBLE_EQ(IngressOf(h.s()).unsolicitedEffectsIgnoredUntil(), h.queue.now() - 0.01 + 3.5);
    EXPECT_TRUE(logContains(h.s(), "Cancelled a Current Edit Buffer reply lane and quarantined its late tail"));
}

TEST(CurrentEditBufferRead, TheTimeoutSaysWhatReallyHappenedOnTheWire)
{
    // setup prepares the harness before the read is armed, and run is how many seconds the clock
    // then advances. It must be long enough for the read to have ended.
    struct Case {
        const char* name;
        std::function<void(ReadingHarness&)> setup;
        double run;
        std::string status;
        std::string error;
    };
    const std::string notBlamed =
        " VOR 91 is not being blamed for a response that may never have been requested on the wire.";
    const std::string unconfirmed =
        "The application enqueued the Read PCM request, but could not confirm that it left the MIDI output.";
    // The first two rows share their status and differ only in the middle sentence of the error:
    // refused sends are counted as failures, while sends without an answer are reported as missing
    // confirmations. The last two rows had confirmed sends, so their texts speak of the bytes that
    // arrived and of what was lacking in them.
    const Case cases[] = {
        {"failed sends",
         [](ReadingHarness& h) {
             h.device.dropNextReplies(10); // nothing left the output
             h.wire->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotFound());
         },
         11, "Timed out after 4 unconfirmed Current Edit Buffer request attempt(s).",
         unconfirmed + " The MIDI transport reported 4 failed send attempt(s)." + notBlamed},
        {"confirmations later than the attempt delay",
         [](ReadingHarness& h) {
             // A confirmation after 2.0 s comes later than the 1.75 s an attempt lasts, so the
             // next attempt is already due when it arrives. The longer run also covers the
             // verbose-mode command, which waits for its own confirmation before the first
             // request.
             h.device.dropNextReplies(10);
             h.wire->sendCompletionDelay = 2.0;
         },
         30, "Timed out after 4 unconfirmed Current Edit Buffer request attempt(s).",
         unconfirmed + " The MIDI transport returned no send confirmation." + notBlamed},
        // Each half answer is dropped once it has been silent a drain interval: nothing is held at the end.
        {"cut-off replies", [](ReadingHarness& h) { h.device.truncateNextReplies(10); }, 60,
         "After the first Current Edit Buffer request was enqueued, 2344 raw bytes arrived but SysEx is incomplete "
         "(0 buffered).",
         "MIDI data arrived (2344 bytes after the first request was enqueued), but no complete F0…F7 SysEx was "
         "assembled. At least one Current Edit Buffer request was later confirmed sent. Keep MD-BT01 connected and "
         "try VOR 91 Dump Speed = Slow."},
        {"complete SysEx but no dump",
         [](ReadingHarness& h) {
             // The device's own answers are dropped, so the frame queued for 1 s is all that
             // arrives. With an empty payload it is six bytes long, the number both texts report.
             h.device.dropNextReplies(10);
             h.queue.asyncAfter(1.0, [&h] { h.fromDevice(frame(0x40, {})); });
         },
         11,
         "After the first Current Edit Buffer request was enqueued, 6 raw bytes and 1 complete SysEx message(s) "
         "arrived, but no Single Effect Dump.",
         "The MIDI input delivered 6 bytes after the first Read PCM request was enqueued, and at least one request was "
         "later confirmed sent, but VOR 91 did not return a compatible Single Effect Dump. Check the diagnostic log "
         "for "
         "the received command or parser error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        c.setup(h);
        // The read starts only after setup, so even its verbose-mode command meets the altered
        // transport.
        partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
        h.advance(c.run);
        EXPECT_FALSE(partsOf(h.s()).reading.reads().token());
        EXPECT_EQ(h.s().readStatus(), c.status);
        EXPECT_EQ(h.s().errorText(), c.error);
        // Only confirmed sends are logged as sent; bytes came back, so the route is not reported dead.
        EXPECT_EQ(logCount(h.s(), "Sent read attempt") > 0, c.status.find("unconfirmed") == std::string::npos);
        // In the first two rows nothing came back either, but no send was confirmed. The
        // silent-device test, with four confirmed sends, expects one report instead.
        EXPECT_EQ(h.wire->confirmedRouteNoDataReports(), 0);
        // A refused or late send does not cut its attempt short: every attempt keeps its 1.75 s.
        std::vector<double> enqueued;
        for (size_t i = 0; i < h.wire->sentSysEx().size(); ++i)
            if (h.wire->sentSysEx()[i][4] == 0x7F)
                enqueued.push_back(double(h.wire->sentSysExEnqueueNanoseconds()[i]) / 1e9);
        // All four requests are enqueued in each row, including the one where the transport
        // refuses them.
        EXPECT_EQ(enqueued.size(), 4u);
        // Only a lower bound is checked, because a partly received dump may push the next attempt
        // further back. The small allowance absorbs rounding in the subtraction.
        for (size_t i = 1; i < enqueued.size(); ++i)
            EXPECT_GE(enqueued[i] - enqueued[i - 1], 1.75 - 1e-6) << "attempt " << i + 1;
    }
}

TEST(CurrentEditBufferRead, ATimeoutBeforeAnyRequestBlamesNothingOnTheDevice)
{
    ReadingHarness h;
    // The first request waits for this confirmation, so the read is armed but has nothing on the
    // wire that could be answered.
    h.wire->sendCompletionDelay = 100; // verbose mode 0 not yet confirmed
    const UUID token = partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    // The timeout is called by hand with the live token. Advancing the clock instead would let the
    // verbose preparation give up first and send the request after all.
    partsOf(h.s()).reading.reads().timedOut(token);
    EXPECT_EQ(h.s().readStatus(), "Read PCM ended before a Current Edit Buffer request was sent.");
    EXPECT_EQ(h.s().errorText(), "The application did not send a Current Edit Buffer request, so no missing response "
                                 "is attributed to VOR 91. Check the diagnostic log for the output-side preparation "
                                 "failure.");
    EXPECT_TRUE(h.bufferRequests().empty());
    // Ten seconds reach past the point where the preparation stops waiting. Its continuation still
    // runs, and without the token check it would send a request for a read that has ended.
    h.advance(10);
    EXPECT_TRUE(h.bufferRequests().empty()); // the verbose-mode continuation finds the read gone
}

TEST(CurrentEditBufferRead, AWiderGapWhileADumpStillArrivesButNotForOneThatStopped)
{
    // Both rows hold back the second attempt while bytes are buffered; they differ in what ends
    // the hold: a limit on the number of waits, or silence.
    struct Case {
        const char* name;
        bool keepsArriving; // a byte a second, or the answer stops half way and nothing follows
        double heldUntil;   // the next request waits this long after the first
        int64_t bufferedAt1_8;
    };
    // For the first row, four bytes arrive at 0.5 s and one more at 1.5 s, so five are buffered at
    // 1.8 s. For the second, 1172 is half of the 2345-byte dump, rounded down, and 3.75 s is the
    // first 0.5 s step after 1.75 s at which the silent half is gone: 1.75 + 4 × 0.5.
    const Case cases[] = {
        {"still arriving", true, 13.75, 5}, // 1.75 s + 24 waits of 0.5 s
        {"stopped", false, 3.75, 1172},     // dropped once silent for the read timeout
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingHarness h;
        if (c.keepsArriving) {
            // The reply to the first request is dropped so that the buffer holds nothing but the
            // hand-fed fragments.
            h.device.dropNextReplies(1);
            h.queue.asyncAfter(0.5, [&h] { h.wire->receiveFragment({0xF0, 0x06, 0x11, 0x00}); });
            // Bytes keep coming until 20.5 s, well past 13.75 s, so the second request cannot be
            // explained by the stream having stopped.
            for (int second = 1; second <= 20; ++second)
                h.queue.asyncAfter(0.5 + second * 1.0, [&h] { h.wire->receiveFragment({0x01}); });
        } else {
            h.device.truncateNextReplies(1);
        }
        partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
        // The second attempt was due at 1.75 s. Just after that the status shows the buffered
        // bytes instead of a new attempt.
        h.advance(1.8);
        EXPECT_EQ(h.s().readStatus(), fmt::format("Receiving PCM dump… {} bytes buffered", c.bufferedAt1_8));
        // This lands 0.05 s before the expected end of the hold, and the next step 0.05 s after
        // it, so the request is pinned to a tenth of a second.
        h.advance(c.heldUntil - 1.8 - 0.05);
        EXPECT_EQ(h.bufferRequests().size(), 1u);
        h.advance(0.1);
        EXPECT_EQ(h.bufferRequests().size(), 2u);
        // In the first row the dump is still growing when the next request goes out, so it is not
        // logged as discarded.
        EXPECT_EQ(logContains(h.s(), "Discarded an incomplete SysEx message of 1172 bytes"), !c.keepsArriving);
    }
}

TEST(CurrentEditBufferRead, VerboseModeTroubleAndARouteChangeStopTheReadBeforeItsRequest)
{
    ReadingHarness h;
    // The verbose-mode command stays unconfirmed for the whole test, which leaves the read waiting
    // in its preparation.
    h.wire->sendCompletionDelay = 100;
    partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    h.advance(1);
    // The destination changes while that wait is still on. Compare the next test, where the
    // confirmation is missing too but the route stays the same and the request is sent.
    h.wire->selectDestination(std::string("another-output"));
    h.advance(3);
    EXPECT_TRUE(h.bufferRequests().empty());
    EXPECT_FALSE(partsOf(h.s()).reading.reads().token());
    // Status and error carry the same short sentence; the detail about the pending preparation
    // goes to the log alone.
    EXPECT_EQ(h.s().readStatus(), "Read PCM request was not sent because the MIDI route changed.");
    EXPECT_EQ(h.s().errorText(), "Read PCM request was not sent because the MIDI route changed.");
    EXPECT_TRUE(logContains(h.s(), "Read start failed: the Current Edit Buffer request was not sent because the MIDI "
                                   "route changed while verbose-mode preparation was pending: The MIDI route changed "
                                   "while verbose-mode preparation was pending."));
}

TEST(CurrentEditBufferRead, AnUnconfirmedVerboseModeStillLetsTheRequestGoOnTheSameRoute)
{
    ReadingHarness h;
    // The confirmation would come at 3.5 s, but the preparation has stopped waiting by 3.0 s and
    // goes on without it.
    h.wire->sendCompletionDelay = 3.5;
    partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    h.advance(3.0);
    EXPECT_EQ(h.s().readStatus(), "Verbose display traffic could not be suspended; sending the Read PCM request "
                                  "anyway…");
    EXPECT_TRUE(logContains(h.s(), "Verbose mode 0 was not confirmed (The MIDI transport did not confirm the "
                                   "verbose-mode command in time.); continuing with the Current Edit Buffer request "
                                   "on the unchanged MIDI route"));
    // At 3.1 s the request's own send cannot be confirmed yet, as that also takes 3.5 s. The dump
    // is adopted all the same: an answer does not have to wait for the confirmation.
    h.advance(0.1);
    ASSERT_TRUE(h.s().effect()); // the device answered the request
    EXPECT_EQ(h.bufferRequests().size(), 1u);
}

TEST(CurrentEditBufferRead, BytesBeforeTheFirstRequestAreNotCountedForIt)
{
    ReadingHarness h;
    h.wire->sendCompletionDelay = 1.0; // verbose mode 0 is confirmed after a second
    partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    h.advance(0.5);
    // These six bytes arrive at 0.5 s, while the first request waits for the verbose confirmation
    // due at 1 s. If they counted, the log below would show 2 packets and 2351 bytes.
    h.fromDevice(frame(0x40, {}));
    h.advance(2);
    ASSERT_TRUE(h.s().effect());
    EXPECT_TRUE(logContains(h.s(), "Accepted Current Edit Buffer ingress · packets=1, MIDI-bytes=2345, "
                                   "complete-SysEx=1, decoded-message=2345"));
}

TEST(CurrentEditBufferRead, ADeviceIDTheHeaderCannotCarryEndsTheReadAtOnce)
{
    ReadingHarness h;
    // A SysEx data byte holds at most 127, so 200 cannot stand as a device ID in the request
    // header.
    viewOf(h.s()).setDeviceID(200);
    partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    // The token is checked without moving the clock: arm() still returns, but the read has already
    // ended inside the call.
    EXPECT_FALSE(partsOf(h.s()).reading.reads().token());
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
    EXPECT_EQ(h.s().readStatus(), "Read PCM request was not sent because it could not be built.");
    EXPECT_EQ(h.s().errorText(), "Read PCM request was not sent because it could not be built.");
    EXPECT_TRUE(logContains(h.s(), "Read start failed: the Current Edit Buffer request was not sent because it could "
                                   "not be built: "));
    // The wire stays entirely empty. Not even a verbose-mode command goes out for a request that
    // cannot be built.
    h.advance(20);
    EXPECT_TRUE(h.wire->sentSysEx().empty());
}

TEST(CurrentEditBufferRead, ANewReadEndsTheOldOneAndItsSuppression)
{
    ReadingHarness h;
    // Silence keeps the first read alive, so the second arm() really has something to end.
    h.device.dropNextReplies(10);
    const UUID first = partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    h.advance(0.1);
    EXPECT_EQ(partsOf(h.s()).reading.reads().enqueuedCount(), 1);
    const UUID second = partsOf(h.s()).reading.reads().arm(pcm91, 3, false);
    EXPECT_NE(first, second);
    // The count is one and not two, so the request sent by the first read is not carried over into
    // the second.
    EXPECT_EQ(partsOf(h.s()).reading.reads().enqueuedCount(), 1);
    EXPECT_EQ(partsOf(h.s()).reading.reads().routes().size(), 1u);
    // The first read suspends verbose traffic and has it restored when it is replaced; only then
    // does the second suspend it again. Without that release the middle command would be missing.
    EXPECT_EQ(h.verboseCommands(), (Pairs{{0, 0x11}, {1, 0x11}, {0, 0x11}}));
    // Two seconds pass the point at which the first read's second attempt was due. The new read
    // names a product and asks for no retry, so it has a single request of its own.
    h.advance(2);
    // The old read's attempt chain finds another token and stops.
    EXPECT_EQ(h.bufferRequests(), (Pairs{{0x11, 0}, {0x11, 3}}));
}

TEST(CurrentEditBufferRead, SupersedingQuarantinesOnlyALiveLane)
{
    ReadingHarness h;
    // The generation moves on even when no read is running, whereas the quarantine needs one: the
    // ignore time stays at distantPast here.
    const auto generation = partsOf(h.s()).reading.generations().current();
    h.s().supersedePresetOperations({});
    EXPECT_EQ(partsOf(h.s()).reading.generations().current(), generation + 1);
    EXPECT_EQ(IngressOf(h.s()).unsolicitedEffectsIgnoredUntil(), distantPast);
    EXPECT_FALSE(logContains(h.s(), "quarantined its late tail"));

    h.device.dropNextReplies(10);
    partsOf(h.s()).reading.reads().arm(std::nullopt, std::nullopt, false);
    // Even with a read timeout of zero the quarantine lasts 0.05 s, so a reply already on its way
    // is still ignored.
    h.s().timings().readTimeoutDelay = 0;
    h.s().supersedePresetOperations({});
    EXPECT_DOUBLE_EQ(IngressOf(h.s()).unsolicitedEffectsIgnoredUntil(), h.queue.now() + 0.05);
    EXPECT_FALSE(partsOf(h.s()).reading.reads().token());
    EXPECT_FALSE(h.s().isReadingCurrentBuffer());
}

// ---- Verbose display mode

VerboseSuppressionRoute routeOf(EditorSession& s, PCMProductID product, uint8_t deviceID)
{
    // The source and destination are those selected at the moment of the call, so a route built
    // before a switch goes on naming the earlier destination.
    return {product, deviceID, s.transport().selectedSourceID(), s.transport().selectedDestinationID()};
}

TEST(VerboseDisplayMode, RestoresGoOutInRouteOrderAndSkipAnotherDestination)
{
    ReadingHarness h;
    auto& s = h.s();
    const UUID a = s.makeToken();
    // One token holds all four routes, given out of order on purpose, so that a single release has
    // to sort them: by product byte first, then by device ID.
    for (const auto& route : {routeOf(s, pcm91, 5), routeOf(s, pcm90, 5), routeOf(s, pcm91, 3), routeOf(s, pcm90, 127)})
        partsOf(s).link.verbose().suppress(a, route, [](const auto&) {});
    // This drops the recorded suspend commands, leaving just the restores to be read back.
    h.wire->resetSentMessages();
    partsOf(s).link.verbose().release(a, std::nullopt);
    std::vector<std::pair<int, int>> order;
    for (const auto& m : h.wire->sentSysEx())
        order.emplace_back(m[2], m[3]);
    EXPECT_EQ(order, (Pairs{{0x08, 5}, {0x08, 127}, {0x11, 3}, {0x11, 5}}));

    // A restore owed to a destination no longer selected waits for it.
    const UUID b = s.makeToken();
    // The route is suppressed while the first destination is still selected, which makes the
    // restore owed to that one.
    partsOf(s).link.verbose().suppress(b, routeOf(s, pcm91, 0), [](const auto&) {});
    h.wire->selectDestination(std::string("another-output"));
    // The switch has to be handled before the release, so that the release finds another
    // destination selected.
    h.advance(0.1);
    partsOf(s).link.verbose().release(b, std::nullopt);
    EXPECT_TRUE(logContains(s, "Skipped verbose mode 1 because the MIDI destination changed after the read"));
    // With the record cleared, the one command seen after switching back must be the postponed
    // restore.
    h.wire->resetSentMessages();
    h.wire->selectDestination(std::string("fake-output"));
    h.advance(0.1); // the route-change handling flushes what this destination is owed
    EXPECT_EQ(h.verboseCommands(), (Pairs{{1, 0x11}}));
}

TEST(VerboseDisplayMode, RouteMatchingAndAllDevices)
{
    ReadingHarness h;
    auto& s = h.s();
    struct Case {
        PCMProductID routeProduct;
        uint8_t routeID;
        PCMProductID messageProduct;
        uint8_t messageID;
        bool matches;
    };
    // The ID 127 matches any device ID, whether it stands in the route or in the message. The
    // product must still be equal.
    const Case cases[] = {
        {pcm91, 5, pcm91, 5, true},  {pcm91, 5, pcm91, 127, true}, {pcm91, 127, pcm91, 9, true},
        {pcm91, 5, pcm91, 6, false}, {pcm91, 5, pcm90, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.messageMatchesRoute(c.messageProduct, c.messageID, routeOf(s, c.routeProduct, c.routeID)),
                  c.matches);
    // Product and device ID both match here, so the differing input alone makes the route fail.
    auto elsewhere = routeOf(s, pcm91, 5);
    elsewhere.sourceID = "another-input";
    EXPECT_FALSE(s.messageMatchesRoute(pcm91, 5, elsewhere));
}

} // namespace
} // namespace ostrel
