/*
 * Drives the 0x16 parameter specification reads through time and checks what they ask, keep and
 * report. A test starts a pass with schedule or begin, moves time on with advance, feeds answers
 * in through replies().route, and then looks at request counts, status, log and failures. The keys
 * go out one at a time, so the checks bracket each wait from both sides: 0.045 s after an answer,
 * 0.35 s for a missing one, 0.6 s of quiet after a failed request, and 3.00 s for a send the
 * output does not confirm.
 */
#include "MetadataOf.h"
#include "MetadataReadsTestSupport.h"

#include "midi/MIDITransportError.h"

#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataRefusals.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace sessiontest;

constexpr uint8_t specID = 0x16;

// The offsets run from 0 without gaps, so a key's place in the list is also its offset; the first
// test's loop relies on that when it compares request and index.
std::vector<PCMParameterKey> type1Keys(int count)
{
    std::vector<PCMParameterKey> keys;
    for (int offset = 0; offset < count; ++offset)
        keys.push_back({1, offset});
    return keys;
}

TEST(ParameterSpecificationPass, AsksOneKeyAtATimeAndEndsWithRangesAwaitingSynchronization)
{
    DiscoveryHarness h;
    auto& s = h.s();
    std::vector<double> progress;
    auto sink = s.metadataDiscoveryPresentation().progress.sink([&](double p) { progress.push_back(p); });

    // schedule delays the start by 0.1 s, while begin, used by the other tests, starts the pass
    // without that delay.
    partsOf(s).metadata.specifications().schedule(h.token, type1Keys(10));
    h.advance(0.09);
    EXPECT_EQ(h.requestCount(specID), 0u); // the pass starts 0.1 s after it is scheduled
    h.advance(0.02);
    for (int offset = 0; offset < 10; ++offset) {
        ASSERT_EQ(h.requestCount(specID), size_t(offset + 1));
        EXPECT_EQ(h.lastRequestParameter(specID, 1), offset);
        partsOf(s).metadata.replies().route(specification(h.header(specID), 1, uint8_t(offset)));
        // 0.04 s and then 0.01 s step over the 0.045 s pause, so the next request must go out in
        // the second step and not before.
        h.advance(0.04);
        EXPECT_EQ(h.requestCount(specID), size_t(offset + 1)) << "the next key waits 0.045 s after an answer";
        h.advance(0.01);
    }
    EXPECT_EQ(partsOf(s).metadata.catalog().specifications().size(), 10u);
    // Ten answers give just two progress values: 8/10 of this stage's 0.58 share, which is 0.464,
    // and the full 0.58 once the last key is done.
    EXPECT_EQ(progress, (std::vector<double>{8.0 / 10 * 0.58, 0.58}));
    EXPECT_TRUE(partsOf(s).metadata.specifications().isActive()); // draining before the end-of-pass check

    // This outlasts the drain after the last answer. The harness has not marked the values as the
    // device's own, so the discovery ends here and no 0x17 request follows.
    h.advance(0.6);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_FALSE(partsOf(s).metadata.specifications().isActive());
    EXPECT_EQ(s.metadataProgress(), 1.0);
    EXPECT_EQ(s.metadataStatus(), "Parameter ranges loaded; display values wait for PCM synchronization");
    EXPECT_TRUE(logContains(s, "Loaded 0x16/0x24 metadata without querying value-dependent 0x17 labels"));
    EXPECT_EQ(h.requestCount(0x17), 0u);
}

TEST(ParameterSpecificationPass, ATimedOutKeyWaitsOutTheQuietLaneAndItsLateReplyIsStillTaken)
{
    DiscoveryHarness h;
    auto& s = h.s();
    h.wire->sendCompletionDelay = 0.1; // the response wait starts at the confirmed send
    partsOf(s).metadata.specifications().begin(h.token, type1Keys(2));
    // The send is confirmed at 0.1 s and the 0.35 s wait runs from there, so the key fails at 0.45
    // s: nothing is logged at 0.44 s, and the failure is there at 0.46 s.
    h.advance(0.44);
    EXPECT_FALSE(logContains(s, "unavailable"));
    h.advance(0.02);
    EXPECT_TRUE(logContains(s, "Parameter Specification 0x16 1:0 unavailable: response did not arrive within 0.35 s"));
    EXPECT_EQ(s.metadataStatus(), "PCM did not answer Parameter Specification 0x16 for Type 1, offset 0 within 0.35 s. "
                                  "This parameter remains read-only; metadata discovery will continue.");
    // The quiet lane runs from the time-out at 0.45 s to 1.05 s; the checks fall at 1.01 s and
    // 1.11 s.
    h.advance(0.55);
    EXPECT_EQ(h.requestCount(specID), 1u);
    h.advance(0.1);
    ASSERT_EQ(h.requestCount(specID), 2u); // after the 0.6 s quiet lane
    // The second request left after 1.01 s and its confirmation takes 0.1 s, so this answer comes
    // ahead of the confirmation. It still counts: the failures stay at one.
    partsOf(s).metadata.replies().route(specification(h.header(specID), 1, 1));
    // Small steps stop at most 0.01 s after the discovery ends, so the late answer below comes
    // while the first key's lane still takes it. The limit of 200 steps, 2 s, keeps a stuck pass
    // from looping forever.
    for (int step = 0; step < 200 && DiscoveryOf(s).token(); ++step)
        h.advance(0.01);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_EQ(partsOf(s).metadata.specifications().failures().size(), 1u);

    // Right after the discovery, the first key's answer arrives: still taken while its context holds
    // and its reply lane has not yet gone quiet.
    partsOf(s).metadata.replies().route(specification(h.header(specID), 1, 0));
    EXPECT_TRUE(partsOf(s).metadata.catalog().specifications().count({1, 0}));
    // Taking the late answer also removes the key's failure, so the parameter no longer counts as
    // unread.
    EXPECT_TRUE(partsOf(s).metadata.specifications().failures().empty());
    EXPECT_EQ(s.metadataStatus(), "Accepted a late Parameter Specification 0x16 · live range updated");
    EXPECT_TRUE(logContains(s, "Accepted late Parameter Specification 0x16 for 1:0"));

    // A key never asked for since the last reset is not taken, even from the right device.
    partsOf(s).metadata.replies().route(specification(h.header(specID), 1, 9));
    EXPECT_FALSE(partsOf(s).metadata.catalog().specifications().count({1, 9}));
    EXPECT_EQ(newestLog(s), "Ignored Parameter Specification 0x16 outside its algorithm/device/route request context");
}

TEST(ParameterSpecificationPass, ALateReplyIsRefusedOnceTheDeviceIDChanged)
{
    DiscoveryHarness h;
    auto& s = h.s();
    partsOf(s).metadata.specifications().begin(h.token, type1Keys(1));
    // Far longer than the 0.35 s wait, so the only key has failed before the device ID changes.
    h.advance(5);
    ASSERT_EQ(partsOf(s).metadata.specifications().failures().size(), 1u);
    viewOf(s).setDeviceID(5);
    partsOf(s).metadata.replies().route(specification(h.header(specID, 127), 1, 0));
    EXPECT_FALSE(partsOf(s).metadata.catalog().specifications().count({1, 0}));
}

TEST(ParameterSpecificationPass, AnUnconfirmedSendStopsTheWholeDiscovery)
{
    DiscoveryHarness h;
    auto& s = h.s();
    // The confirmation would come at 10 s, well past the 3.00 s limit. Unlike a missing answer,
    // which costs one key, a missing confirmation ends the discovery with two keys still unasked.
    h.wire->sendCompletionDelay = 10;
    partsOf(s).metadata.specifications().begin(h.token, type1Keys(3));
    h.advance(2.99);
    EXPECT_TRUE(DiscoveryOf(s).token());
    h.advance(0.02);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_EQ(s.metadataStatus(),
              "MIDI output did not confirm Parameter Specification 0x16 for Type 1, offset 0 within "
              "3.00 s; no PCM response timeout was claimed. This parameter remains read-only; no "
              "later metadata request was sent. Retry after MIDI output recovers.");
    EXPECT_TRUE(logContains(s, "Parameter Specification send completion timed out; stopped before the next ambiguous "
                               "metadata lane"));
    // The held-back confirmation falls due within these 10 s, at a time when the discovery is
    // already over; it must not set the remaining keys going.
    h.advance(10);
    EXPECT_EQ(h.requestCount(specID), 1u);
}

TEST(ParameterSpecificationPass, SendErrorsAndUnencodableKeysAreCountedAsReadOnly)
{
    DiscoveryHarness h;
    auto& s = h.s();
    // The rejection stays in force while 1:300 is tried too, yet that key is recorded as
    // encodingFailed, because encoding fails before anything reaches the output.
    h.wire->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotSelected());
    // Offset 300 does not fit the request's one offset byte.
    partsOf(s).metadata.specifications().begin(h.token, {{1, 0}, {1, 300}, {1, 2}});
    h.advance(0);
    EXPECT_TRUE(logContains(s, "Parameter metadata request failed: "));
    EXPECT_NE(s.metadataStatus().find("MIDI output rejected Parameter Specification 0x16 for Type 1, offset 0 ("),
              std::string::npos);
    // A rejected send is followed by the full 0.6 s quiet lane, just like a time-out, before the
    // next key is tried.
    h.advance(0.6);
    EXPECT_TRUE(logContains(s, "Parameter metadata request was not encoded for 1:300: "));
    EXPECT_NE(s.metadataStatus().find("2 parameters remain read-only; metadata discovery will continue."),
              std::string::npos);
    // Sending works again before the third key is due, so 1:2 goes out as a normal request.
    h.wire->sendResult = MIDISendResult();
    h.advance(0.05);
    EXPECT_EQ(h.lastRequestParameter(specID, 1), 2); // 0.045 s after the encoding failure
    using Kind = MetadataSpecificationRequestFailure::Kind;
    EXPECT_EQ(partsOf(s).metadata.specifications().failures().at({1, 0}).kind, Kind::sendFailed);
    EXPECT_EQ(partsOf(s).metadata.specifications().failures().at({1, 300}).kind, Kind::encodingFailed);
}

TEST(ParameterSpecificationPass, ADeclinedRequiredSlotStaysReadOnlyAndTheNextKeyWaitsForQuiet)
{
    DiscoveryHarness h;
    auto& s = h.s();
    partsOf(s).metadata.specifications().begin(h.token, type1Keys(2));
    h.advance(0);
    // The call returns false and still records the refusal against the open key, as the log and
    // the failure below show; the return value alone does not tell whether a read was affected.
    EXPECT_TRUE(partsOf(s).metadata.refusals().failureArrived(h.header(0x7C)) == false);
    EXPECT_TRUE(logContains(s, "PCM declined required Parameter Specification 0x16 1:0; it was not cached or skipped"));
    EXPECT_EQ(partsOf(s).metadata.specifications().failures().at({1, 0}).message,
              "PCM declined a required mapped parameter slot");
    // A refusal costs the 0.6 s quiet lane and not the 0.045 s pause of an answered key, hence one
    // request at 0.59 s and two at 0.61 s.
    h.advance(0.59);
    EXPECT_EQ(h.requestCount(specID), 1u);
    h.advance(0.02);
    EXPECT_EQ(h.requestCount(specID), 2u);
}

TEST(ParameterSpecificationPass, KeysAnsweredBeforeAreNotAskedAgainButFailedOnesAre)
{
    DiscoveryHarness h;
    auto& s = h.s();
    const auto& reads = partsOf(s).metadata.specifications();
    partsOf(s).metadata.specifications().begin(h.token, type1Keys(2));
    h.advance(0);
    partsOf(s).metadata.replies().route(specification(h.header(specID), 1, 0));
    h.advance(0.05);
    ASSERT_EQ(h.lastRequestParameter(specID, 1), 1);
    h.advance(0.4); // offset 1 is not answered
    ASSERT_EQ(reads.failures().size(), 1u);
    // The second pass is given 1:0, 1:1 and 1:2. The answered 1:0 drops out, the failed 1:1 is
    // asked for again, and 1:2 is new.
    partsOf(s).metadata.specifications().begin(h.token, type1Keys(3));
    EXPECT_EQ(reads.keys(), (std::vector<PCMParameterKey>{{1, 1}, {1, 2}}));
}

// The Soft Row summary comes before what the 0x16 pass left read-only.
TEST(ParameterSpecificationFailureSummary, FollowsTheUnconfirmedSoftRowSlots)
{
    DiscoveryHarness h;
    auto& s = h.s();
    // With no failures there is no summary, and withIncompleteReads hands the text back unchanged.
    EXPECT_FALSE(partsOf(s).metadata.specifications().failureSummary());
    EXPECT_EQ(partsOf(s).metadata.specifications().withIncompleteReads("Text"), "Text");
    partsOf(s).metadata.specifications().begin(h.token, {{1, 3}});
    h.advance(0.4); // no answer
    const std::string summary = "0x16 incomplete · 1 read-only parameter(s): Type 1:3 · PCM response wait 0.35 s · "
                                "metadata discovery continued; late replies remain accepted";
    EXPECT_EQ(partsOf(s).metadata.specifications().failureSummary(), summary);
    // The device refuses the first two Soft Row slots.
    auto& rows = partsOf(s).metadata.softRowAssignments();
    // The first slot's request is open as soon as begin returns, so the refusal can be taken
    // without moving time.
    rows.begin(h.token, {});
    ASSERT_TRUE(rows.takeRefusal(h.header(0x7C)));
    h.advance(0.61); // the quiet lane before the next slot
    // Each refusal settles its slot without a retry, so two refusals leave slots 1 and 2
    // unconfirmed. The text counts slots from 1.
    ASSERT_TRUE(rows.takeRefusal(h.header(0x7C)));
    EXPECT_EQ(partsOf(s).metadata.specifications().withIncompleteReads("Text"),
              "Text · 0x12 incomplete · unconfirmed Simple slot(s) 1, 2 hidden · " + summary);
}

} // namespace
} // namespace ostrel
