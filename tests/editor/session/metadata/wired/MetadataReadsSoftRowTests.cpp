/*
 * Exercises the discovery stages around the Soft Row: ten slots are read by 0x12, custom control
 * names by 0x1C where a slot calls for one, and then the 0x16 ranges. The harness gives the edited
 * effect its ten bytes and plays the device, routing replies back as requests appear on the wire.
 * One test leaves the discovery and changes a slot from the front panel. Slots are indexed from 0
 * in the calls and counted from 1 in log and status texts, so index 6 is slot 7.
 */
#include "MetadataOf.h"
#include "MetadataReadsTestSupport.h"
#include "identity/wired/SoundIdentityOf.h"

#include <gtest/gtest.h>

#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataReplies.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/wiring/EditorSessionParts.h"
#include "editor/session/wiring/EditorSessionPartsAccess.h"
#include <algorithm>
#include <functional>

namespace ostrel {
namespace {

using namespace sessiontest;

constexpr uint8_t assignmentID = 0x12;
constexpr uint8_t nameID = 0x1C;

// A discovery at its Soft Row stage: the edited effect (also the loaded baseline) holds these
// ten Soft Row bytes.
struct SoftRowHarness : DiscoveryHarness {
    explicit SoftRowHarness(std::vector<uint8_t> slots, uint8_t deviceID = 0) : DiscoveryHarness(1, deviceID)
    {
        auto e = *s().effect();
        e.softRowAssignments = std::move(slots);
        s().setEffect(e);
        // The baseline gets the same bytes as the effect before the dirty state is worked out, so
        // the session starts unchanged and a later isDirty tells only of what the test did.
        SoundIdentityOf(s()).setLoadedEffectBaseline(e);
        SoundIdentityOf(s()).refreshDirtyState();
    }
    void answer(int slot, uint8_t byte, uint8_t deviceID = 0)
    {
        // The reply carries the byte as two halves, high one first: 0x35 travels as 3 and 5.
        partsOf(s()).metadata.replies().route(PCMSoftRowAssignment{header(assignmentID, deviceID), uint8_t(slot),
                                                                   uint8_t(byte >> 4), uint8_t(byte & 15)});
    }
    // Answers each request of the pass with the byte the device holds, as soon as it goes out.
    // Stops when the pass ends; a slot listed in `silent` is never answered.
    void answerEverySlot(const std::vector<uint8_t>& device, std::vector<int> silent = {},
                         const std::function<void(int)>& beforeAnswer = {})
    {
        // requests returns the whole history each time, so this counts the ones already dealt
        // with. A silent slot's request is counted too and is not looked at again; its retry is a
        // new entry.
        size_t handled = 0;
        // The 10 s limit ends the loop if the pass never does. Requests are noticed in steps of 5
        // ms, so an answer can come up to one step after its request.
        for (double t = 0; t < 10 && partsOf(s()).metadata.softRowAssignments().isRunning(); t += 0.005) {
            const auto all = requests(assignmentID);
            for (; handled < all.size(); ++handled) {
                // Byte 6 of the request holds the slot index.
                const int slot = all[handled][6];
                if (std::find(silent.begin(), silent.end(), slot) != silent.end())
                    continue;
                // Runs while the request is still open, so a test can change the wire before the
                // answer sets off the next send.
                if (beforeAnswer)
                    beforeAnswer(slot);
                answer(slot, device[size_t(slot)]);
            }
            advance(0.005);
        }
    }
};

// None of these bytes leads to a 0x1C name request, so a pass over them goes straight on to the
// ranges.
const std::vector<uint8_t> preset{0x10, 0x35, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0xFF, 0xFF};

TEST(SoftRowAssignmentPass, TenAgreeingAnswersConfirmEverySlotAndHandOverToTheRanges)
{
    SoftRowHarness h(preset);
    auto& s = h.s();
    partsOf(s).metadata.softRowAssignments().begin(h.token, {{1, 0}});
    std::vector<double> sentAt;
    h.answerEverySlot(preset, {}, [&](int slot) {
        EXPECT_EQ(slot, int(sentAt.size()));
        sentAt.push_back(h.queue.now());
    });
    ASSERT_EQ(sentAt.size(), 10u);
    // The times are those of the 5 ms steps, so a gap of 0.065 s may be seen as 0.060 or 0.070;
    // the tolerance of 0.0075 takes in both but not a second step.
    for (size_t i = 1; i < sentAt.size(); ++i)
        EXPECT_NEAR(sentAt[i] - sentAt[i - 1], 0.065, 0.0075);
    EXPECT_TRUE(logContains(s, "Confirmed 10 live Soft Row assignments"));
    EXPECT_EQ(s.effect()->softRowAssignments, preset);
    EXPECT_FALSE(s.isDirty());
    EXPECT_EQ(s.softRowPresentation().presetAssignments.get(),
              std::vector<std::optional<uint8_t>>(preset.begin(), preset.end()));
    EXPECT_FALSE(partsOf(s).metadata.softRowAssignments().isRunning());
    // No custom control on a confirmed slot: the ranges are read next, 0.1 s later.
    h.advance(0.11);
    EXPECT_EQ(h.requestCount(0x16), 1u);
    EXPECT_EQ(h.requestCount(nameID), 0u);
}

TEST(SoftRowAssignmentPass, ThePCMsByteCorrectsTheEffectAndItsBaseline)
{
    auto device = preset;
    // Index 1 is Soft 2: the effect holds 0x35 and the device 0x21.
    device[1] = 0x21;
    SoftRowHarness h(preset);
    auto& s = h.s();
    partsOf(s).metadata.softRowAssignments().begin(h.token, {});
    h.answerEverySlot(device);
    EXPECT_EQ(s.effect()->softRowAssignments[1], 0x21);
    // The baseline takes the correction along with the effect. Were only the effect changed, the
    // session would look edited although the user did nothing.
    EXPECT_EQ(SoundIdentityOf(s).loadedEffectBaseline()->softRowAssignments[1], 0x21);
    EXPECT_FALSE(s.isDirty());
    EXPECT_TRUE(logContains(s, "Corrected Soft Row from PCM 0x12: Soft 2 35→21"));
}

TEST(SoftRowAssignmentPass, ASlotUnansweredFourTimesIsHiddenUntilItsLateAnswer)
{
    SoftRowHarness h(preset);
    auto& s = h.s();
    partsOf(s).metadata.softRowAssignments().begin(h.token, {});
    // Slots 1-6 answer, slot 7 never does, 8-10 answer.
    h.answerEverySlot(preset, {6});
    int slot7Requests = 0;
    for (const auto& request : h.requests(assignmentID))
        slot7Requests += request[6] == 6;
    EXPECT_EQ(slot7Requests, 4);
    EXPECT_TRUE(logContains(s, "Soft Row Assignment 0x12 slot 7 attempt 1/4 did not complete (response timed out); "
                               "retrying 2/4 after the reply lane is quiet"));
    EXPECT_TRUE(logContains(s, "Soft Row Assignment 0x12 slot 7 remained unanswered after 4 attempts (response timed "
                               "out); the unconfirmed slot is hidden in Simple"));
    EXPECT_TRUE(logContains(s, "PCM did not confirm Soft Row Assignment 0x12 slot(s) 7; unconfirmed rows are hidden "
                               "in Simple"));
    // A slot without confirmation is an empty optional here, which hides it, even though the
    // effect still holds its byte.
    EXPECT_FALSE(s.softRowPresentation().presetAssignments.get()[6]);
    EXPECT_NE(s.metadataStatus().find("0x12 incomplete · unconfirmed Simple slot(s) 7 hidden"), std::string::npos);

    // The same preset's late answer still confirms the slot.
    h.answer(6, 0x16);
    EXPECT_EQ(s.softRowPresentation().presetAssignments.get()[6], std::optional<uint8_t>(0x16));
    EXPECT_TRUE(partsOf(s).metadata.softRowAssignments().unconfirmedSlots().empty());
    EXPECT_EQ(newestLog(s), "Accepted late Soft Row Assignment 0x12 slot 7 for the current preset");
}

TEST(SoftRowAssignmentPass, AnAnswerWhileARetryWaitsDropsTheRetryAndWaitsForQuietAgain)
{
    SoftRowHarness h(preset);
    auto& s = h.s();
    partsOf(s).metadata.softRowAssignments().begin(h.token, {});
    h.advance(0.3); // attempt 1 timed out at 0.25 s; its retry waits for 0.6 s of quiet
    ASSERT_EQ(partsOf(s).metadata.softRowAssignments().lane().phase(), DeviceRequestLane::Phase::waitingToRetry);
    h.answer(0, 0x10);
    EXPECT_FALSE(partsOf(s).metadata.softRowAssignments().lane().isOpen());
    // The dropped retry was due at 0.25 + 0.6 = 0.85 s. The answer at 0.3 s starts the quiet time
    // afresh, up to 0.90 s, so the wire is still silent at 0.89 s and slot 2 is asked for by 0.91
    // s.
    h.advance(0.59);
    EXPECT_EQ(h.requestCount(assignmentID), 1u) << "no retry, and the next slot waits a fresh quiet lane";
    h.advance(0.02);
    EXPECT_EQ(h.requestCount(assignmentID), 2u);
    EXPECT_EQ(h.lastRequestParameter(assignmentID), 1);
    EXPECT_EQ(partsOf(s).metadata.softRowAssignments().slots()[0], std::optional<uint8_t>(0x10));
}

TEST(SoftRowAssignmentPass, AnAnswerForAnotherSlotLeavesTheAwaitedRequestOpen)
{
    SoftRowHarness h(preset);
    auto& s = h.s();
    partsOf(s).metadata.softRowAssignments().begin(h.token, {});
    h.advance(0.1);
    h.answer(3, 0x13); // slot 4 was never asked for
    EXPECT_EQ(partsOf(s).metadata.softRowAssignments().lane().phase(), DeviceRequestLane::Phase::awaitingAnswer);
    EXPECT_FALSE(partsOf(s).metadata.softRowAssignments().slots()[3]);
    // Time now stands at 0.26 s, just past slot 1's 0.25 s. Had the stray answer restarted the
    // wait, the time-out would come only at 0.35 s.
    h.advance(0.16); // slot 1's own time-out still runs from its confirmed send
    EXPECT_TRUE(logContains(s, "Soft Row Assignment 0x12 slot 1 attempt 1/4 did not complete (response timed out)"));
    EXPECT_EQ(h.requestCount(assignmentID), 1u);
}

TEST(SoftRowAssignmentPass, AnUnconfirmedSendEndsTheDiscovery)
{
    SoftRowHarness h(preset);
    auto& s = h.s();
    h.wire->sendCompletionDelay = 20;
    partsOf(s).metadata.softRowAssignments().begin(h.token, {});
    // Counted right after begin, which has already sent the first request; the last check
    // therefore shows that nothing of any kind followed it.
    const auto sent = h.wire->sentSysEx().size();
    h.advance(3.01);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_FALSE(partsOf(s).metadata.softRowAssignments().isRunning());
    EXPECT_EQ(s.metadataStatus(), "MIDI output did not confirm Soft Row Assignment 0x12 slot 1 within 3.00 s; no later "
                                  "metadata request was sent, and parameters remain read-only. Retry after MIDI output "
                                  "recovers.");
    // Runs past 20 s, when the delayed confirmation falls due, to show that it does not restart
    // the ended pass.
    h.advance(20);
    EXPECT_EQ(h.wire->sentSysEx().size(), sent);
}

TEST(SoftRowAssignmentPass, AllDevicesMatchesEitherWay)
{
    // A pass on 16 takes a reply marked 127, and a pass on 127 takes one marked 16.
    for (const auto& [passDevice, replyDevice] : {std::pair{16, 127}, std::pair{127, 16}}) {
        SoftRowHarness h(preset, uint8_t(passDevice));
        auto& s = h.s();
        partsOf(s).metadata.softRowAssignments().begin(h.token, {});
        h.advance(0);
        h.answer(0, 0x10, uint8_t(replyDevice));
        EXPECT_EQ(partsOf(s).metadata.softRowAssignments().slots()[0], std::optional<uint8_t>(0x10))
            << passDevice << " / " << replyDevice;
    }
}

TEST(SoftRowAssignmentPass, AnEffectWithoutTenSlotsSkipsTheSoftRowStage)
{
    SoftRowHarness h({0x10, 0x11});
    partsOf(h.s()).metadata.softRowAssignments().begin(h.token, {});
    h.advance(0.2);
    EXPECT_EQ(h.requestCount(assignmentID), 0u);
    EXPECT_EQ(h.requestCount(nameID), 0u);
    EXPECT_EQ(h.requestCount(0x16), 0u); // no keys to ask for
    // With two bytes instead of ten, the stage hands over without a 0x12 request. The range pass
    // is active though its key list is empty, which shows that the hand-over took place.
    EXPECT_TRUE(partsOf(h.s()).metadata.specifications().isActive());
}

TEST(SoftRowFollow, AFrontPanelChangeNeedsFollowTheExactDeviceAndNoRecentPass)
{
    SoftRowHarness h(preset, 16);
    auto& s = h.s();
    // Outside a discovery an incoming assignment is no answer to a request, so it can only count
    // as a change made on the device.
    DiscoveryOf(s).setToken(std::nullopt);
    viewOf(s).setFollowHardwareChanges(true);
    // The same pair, 16 and 127, matches during a pass but not here: following wants the exact ID.
    h.answer(2, 0x44, 127); // all-devices is no front panel
    EXPECT_EQ(s.effect()->softRowAssignments[2], 0x12);
    partsOf(s).metadata.softRowAssignments().reset(true);
    h.answer(2, 0x44, 16); // within 0.315 s of a pass reset
    EXPECT_EQ(s.effect()->softRowAssignments[2], 0x12);
    // 0.32 s steps just over the 0.315 s hold-off, so the reply ignored a moment ago is now
    // followed.
    h.advance(0.32);
    h.answer(2, 0x44, 16);
    EXPECT_EQ(s.effect()->softRowAssignments[2], 0x44);
    EXPECT_EQ(s.softRowPresentation().presetAssignments.get()[2], std::optional<uint8_t>(0x44));
    // Following changes the effect and leaves the baseline at 0x12, unlike a correction during a
    // pass, which changes both.
    EXPECT_TRUE(s.isDirty()); // the front panel changed the sound
    EXPECT_EQ(newestLog(s), "Follow PCM · Soft 3 assignment");
}

TEST(CustomControlNamePass, AnUnconfirmedSendEndsTheDiscovery)
{
    // Unlike the preset above, these bytes lead to a single 0x1C request once all ten slots are
    // confirmed.
    const std::vector<uint8_t> slots{0xE1, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
    SoftRowHarness h(slots);
    auto& s = h.s();
    partsOf(s).metadata.softRowAssignments().begin(h.token, {});
    // The delay begins only at the last slot, after the ten 0x12 requests have gone out. Set from
    // the start, it would end the discovery at the first slot, before a name was asked for.
    h.answerEverySlot(slots, {}, [&](int slot) {
        if (slot == 9)
            h.wire->sendCompletionDelay = 20; // the name request is never confirmed
    });
    ASSERT_EQ(h.requestCount(nameID), 1u);
    // The checks at about 2.9 s and 3.1 s close in on the moment the missing confirmation ends the
    // discovery.
    h.advance(2.9);
    EXPECT_TRUE(DiscoveryOf(s).token());
    h.advance(0.2);
    EXPECT_FALSE(DiscoveryOf(s).token());
    EXPECT_EQ(s.metadataStatus(), "MIDI output did not confirm Custom Control Name 0x1C; no later metadata request was "
                                  "sent. Retry after MIDI output recovers.");
    // The failed name read leaves a time still ahead, until which late name replies are ignored.
    EXPECT_GT(partsOf(s).metadata.customNames().ignoresLateRepliesUntil(), h.queue.now());
}

} // namespace
} // namespace ostrel
