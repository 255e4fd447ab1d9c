/*
 * Runs the pass that asks the device for the names of the custom controls shown in the Soft Row
 * slots. begin sends the first request, and each later one waits for the previous to be answered,
 * refused or timed out; after the last, the host is told that the stage is finished. The tests
 * play the device and the output by hand: confirm stands for the output's confirmation, name for a
 * reply, and the queue for time. The discovery token ties the pass to one discovery, and a pass
 * whose token is no longer current goes quiet.
 */
#include "editor/session/metadata/CustomControlNameReads.h"

#include "MetadataPasses.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// The name pass in a discovery of algorithm 1, among the discovery's other classes.
struct Fixture : MetadataPasses {
    explicit Fixture(std::vector<uint8_t> slots)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            editor.assignments[i] = slots[i];
        // Makes the fixture's token the current discovery, which begin relies on. The token is a
        // member with an initialiser, so it exists before this body runs.
        runDiscovery(token);
    }
    void name(uint8_t control, std::string text, uint8_t deviceID = 0)
    {
        PCMCustomControlName reply;
        // Device 0 is the default and the one the pass talks to. The refusal test below uses
        // device 5 to stand for a stranger.
        reply.header = {PCMProductID::pcm91, deviceID, 0x1C};
        reply.controlID = control;
        reply.name = std::move(text);
        reads.handleReply(reply);
    }
    FakeMetadataHost& editor = namesEditor;
    CustomControlNameReads& reads = names;
    UUID token = context.makeToken();
};

TEST(CustomControlNameReads, AsksForEachShownCustomControlOnceInOrderThenEndsTheSoftRowStage)
{
    // Slots from 0xE0 up show custom controls, numbered by the low digit: 0xE2 is control 2. It
    // appears twice but is asked for once, and the requests go by number, 0, 2, 3, not by slot.
    Fixture f({0xE2, 0x10, 0xE2, 0xE0, 0xE3, 0x11, 0x12, 0x13, 0x14, 0x15});
    const std::vector<PCMParameterKey> keys{{1, 0}};
    f.reads.begin(f.token, keys);
    ASSERT_EQ(f.editor.requested(), (std::vector<int>{0}));
    f.editor.confirm();
    f.name(0, "Swell");
    EXPECT_EQ(f.editor.names, (std::map<uint8_t, std::string>{{0, "Swell"}}));
    EXPECT_TRUE(f.context.logged("Loaded Custom Control 1 name \"Swell\""));
    // 0.06 s and then 0.07 s after the answer bracket the pause before the next request.
    f.queue.advance(0.06);
    EXPECT_EQ(f.editor.sends.size(), 1u);
    f.queue.advance(0.01); // the request interval after the answer
    ASSERT_EQ(f.editor.requested(), (std::vector<int>{0, 2}));
    f.editor.confirm();
    // An empty reply still counts as an answer, so control 3 follows, but no name is stored for
    // control 2.
    f.name(2, "");
    EXPECT_EQ(f.context.logLines.back(), "Custom Control Name 0x1C was empty; retaining the 0x24 name");
    f.queue.advance(0.07);
    ASSERT_EQ(f.editor.requested(), (std::vector<int>{0, 2, 3}));
    f.editor.confirm();
    EXPECT_FALSE(f.editor.finished);
    f.name(3, "Tail");
    f.name(3, "Tail"); // a duplicate inside the interval sends nothing more
    f.queue.advance(0.2);
    EXPECT_EQ(f.editor.sends.size(), 3u);
    ASSERT_TRUE(f.editor.finished);
    EXPECT_EQ(f.editor.finished->first, f.token);
    // The keys given to begin are not used for the names; they come back unchanged for the next
    // stage.
    EXPECT_EQ(f.editor.finished->second, keys);
    // Controls 0 and 3 have names, and the empty reply for 2 added none.
    EXPECT_EQ(f.editor.names.size(), 2u);
    EXPECT_FALSE(f.reads.isRunning());
}

TEST(CustomControlNameReads, WithoutAShownCustomControlTheStageEndsAtOnceAndAStaleDiscoveryAsksNothing)
{
    Fixture none({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});
    none.reads.begin(none.token, {{1, 2}});
    // With no slot at 0xE0 or above there is nothing to ask, so the stage finishes inside begin
    // without any queue time.
    EXPECT_TRUE(none.editor.sends.empty());
    ASSERT_TRUE(none.editor.finished);
    EXPECT_FALSE(none.reads.isRunning());

    Fixture stale({0xE0, 0xE1, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19});
    stale.reads.begin(stale.token, {});
    stale.editor.confirm();
    // A new token replaces the one begin was given. From here the old pass may neither send,
    // finish nor log.
    stale.runDiscovery(stale.context.makeToken()); // another discovery took over
    stale.queue.advance(1);                        // the unanswered request ends without a word
    EXPECT_EQ(stale.editor.sends.size(), 1u);
    EXPECT_TRUE(stale.editor.quietWaits.empty());
    EXPECT_FALSE(stale.editor.finished);
    EXPECT_TRUE(stale.context.logLines.empty());
}

// A name the device does not give in time, or refuses, keeps the catalogue's name; the next
// control waits for the metadata quiet lane. A late answer still names its control, a stranger
// does not.
TEST(CustomControlNameReads, AMissingNameWaitsForTheQuietLaneAndALateOneIsStillTaken)
{
    Fixture f({0xE0, 0xE3, 0xE1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
    f.reads.begin(f.token, {});
    f.editor.confirm();
    // Control 2 is in none of the slots and control 0 is the one awaited, so the reply is logged
    // and dropped.
    f.name(2, "Stranger");
    EXPECT_EQ(f.context.logLines.back(), "Ignored stale or out-of-order Custom Control Name 0x1C");
    f.queue.advance(0.36);
    EXPECT_TRUE(f.context.logged("Custom Control Name 0x1C 0 timed out; retaining the 0x24 name"));
    ASSERT_EQ(f.editor.quietWaits.size(), 1u);
    EXPECT_EQ(f.editor.quietWaits[0].owner, f.token);
    EXPECT_EQ(f.editor.quietWaits[0].delay, f.context.sessionTimings.parameterSpecificationResponseDrainDelay);
    // Control 0 timed out but is still remembered as a late request. The late name is stored and
    // the entry removed, so it is accepted once.
    f.name(0, "Late");
    EXPECT_EQ(f.editor.names.at(0), "Late");
    EXPECT_FALSE(f.reads.lateRequests().count(0));
    EXPECT_EQ(f.context.logLines.back(), "Accepted late Custom Control Name 0x1C for the current preset");
    // The late name does not move the pass on. Only the quiet wait's callback, called by hand
    // below, sends the next request.
    EXPECT_EQ(f.editor.sends.size(), 1u);
    f.editor.quietWaits[0].then();
    ASSERT_EQ(f.editor.requested(), (std::vector<int>{0, 1}));
    f.editor.confirm();
    EXPECT_FALSE(f.reads.takeRefusal({PCMProductID::pcm91, 5, 0x1C})); // another device
    // A refusal carries no control number, so it is taken for the request now open, control 1,
    // provided that the device matches.
    EXPECT_TRUE(f.reads.takeRefusal({PCMProductID::pcm91, 0, 0x1C}));
    EXPECT_TRUE(f.context.logged("PCM declined Custom Control Name 0x1C 1; retaining the 0x24 name"));
    ASSERT_EQ(f.editor.quietWaits.size(), 2u);
    f.editor.quietWaits[1].then();
    EXPECT_EQ(f.editor.requested(), (std::vector<int>{0, 1, 3}));
}

// The names belong to the preset the Soft Row slots were read for: once its Soft Row metadata is
// forgotten, a late name is a stranger.
TEST(CustomControlNameReads, ALateNameOfAForgottenPresetIsIgnored)
{
    Fixture f({0xE0, 0xE3, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18});
    f.reads.begin(f.token, {});
    f.editor.confirm();
    f.queue.advance(0.36);
    ASSERT_TRUE(f.reads.lateRequests().count(0));
    // Without this call the late name would be accepted, as in the test above.
    f.softRows.forgetPreset(false);
    f.name(0, "Late");
    EXPECT_TRUE(f.editor.names.empty());
    EXPECT_EQ(f.context.logLines.back(), "Ignored stale or out-of-order Custom Control Name 0x1C");
}

TEST(CustomControlNameReads, AnUnconfirmedSendStopsTheDiscoveryAndRefusesLateNamesForAWhile)
{
    Fixture f({0xE1, 0xE2, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18});
    f.reads.begin(f.token, {});
    // The send is never confirmed. 2.9 s and then 3.1 s bracket the 3 s limit after which the
    // whole discovery stops.
    f.queue.advance(2.9);
    EXPECT_FALSE(f.editor.stopped);
    f.queue.advance(0.2);
    ASSERT_TRUE(f.editor.stopped);
    EXPECT_EQ(f.editor.stopped->first, "MIDI output did not confirm Custom Control Name 0x1C; no later metadata "
                                       "request was sent. Retry after MIDI output recovers.");
    EXPECT_FALSE(f.reads.isRunning());
    EXPECT_GT(f.reads.ignoresLateRepliesUntil(), f.queue.now());
    // The request may have reached the device even without a confirmation, so an answer to it is
    // still reckoned with.
    EXPECT_TRUE(f.reads.mayStillBeAnswered(f.queue.now()));
    f.queue.advance(10);
    EXPECT_EQ(f.editor.sends.size(), 1u);
    EXPECT_FALSE(f.editor.finished);
    // Ends that waiting explicitly, and afterwards no answer is expected any more.
    f.reads.releaseLateReplies();
    EXPECT_FALSE(f.reads.mayStillBeAnswered(f.queue.now()));
}

} // namespace
} // namespace ostrel
