/*
 * Exercises the 0x12 pass that asks the device for its ten Soft Row assignments, and the handling
 * of answers that come outside it. The fixture stores a preset in the sound and runs a discovery,
 * so begin() has a current token. A pass sends one request at a time, retries an unanswered slot
 * after a quiet lane, and finally passes the bytes to the name pass. Slots without an answer stay
 * in a set of unconfirmed ones, and a late record lets some of them be confirmed afterwards. With
 * no pass running, a reply may instead be a change made on the front panel.
 */
#include "editor/session/metadata/SoftRowAssignmentReads.h"

#include "MetadataPasses.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

// Holds one byte for each of the ten slots. It is what the sound has stored, against which the
// device's answers can differ.
const std::vector<uint8_t> preset{0x10, 0x35, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};

// The assignment pass in a discovery of algorithm 1, among the discovery's other classes.
struct Fixture : MetadataPasses {
    // The members, token among them, are initialised before this body runs, so runDiscovery()
    // receives a finished token.
    Fixture()
    {
        context.sound->softRowAssignments = preset;
        runDiscovery(token);
    }
    bool answer(int slot, uint8_t byte, uint8_t deviceID = 0)
    {
        // The message carries the assignment as two nibbles: 0x21 is sent as 2 and 1, and the pass
        // has to join them again.
        return reads.handleReply(PCMSoftRowAssignment{
            {PCMProductID::pcm91, deviceID, 0x12}, uint8_t(slot), uint8_t(byte >> 4), uint8_t(byte & 15)});
    }
    // Runs the newest quiet wait the pass asked for.
    void quietLaneOver() { std::exchange(editor.quietWaits.back().then, nullptr)(); }

    FakeMetadataHost& editor = softRowEditor;
    SoftRowAssignmentReads& reads = softRows;
    // namesEditor shows no custom control: the name pass ends the stage at once
    UUID token = context.makeToken();
};

TEST(SoftRowAssignmentReads, AsksForTheTenSlotsInTurnAndHandsTheirBytesToTheNamePass)
{
    Fixture f;
    const std::vector<PCMParameterKey> keys{{1, 0}};
    f.reads.begin(f.token, keys);
    EXPECT_EQ(f.editor.namesCleared, 1);
    auto device = preset;
    // One byte differs from the stored preset, so the applied list can be told apart from a copy
    // of the preset.
    device[1] = 0x21;
    for (int slot = 0; slot < 10; ++slot) {
        ASSERT_EQ(f.editor.sends.size(), size_t(slot + 1));
        EXPECT_EQ(f.editor.requested().back(), slot);
        f.editor.confirm();
        EXPECT_TRUE(f.answer(slot, device[size_t(slot)]));
        // After 0.06 s the next request is still held back, and 0.01 s later it is due. After the
        // tenth slot the same step ends the pass instead of sending an eleventh request.
        f.queue.advance(0.06);
        EXPECT_EQ(f.editor.sends.size(), size_t(slot + 1)) << "the request interval";
        f.queue.advance(0.01);
    }
    ASSERT_TRUE(f.editor.applied);
    // The applied list holds optionals because a slot can stay unanswered. Here all ten are
    // engaged.
    EXPECT_EQ(*f.editor.applied, std::vector<std::optional<uint8_t>>(device.begin(), device.end()));
    EXPECT_TRUE(f.reads.unconfirmedSlots().empty());
    ASSERT_TRUE(f.namesEditor.finished) << "the name pass took over";
    EXPECT_EQ(f.namesEditor.finished->first, f.token);
    EXPECT_EQ(f.namesEditor.finished->second, keys);
    EXPECT_TRUE(f.context.logged("Confirmed 10 live Soft Row assignments"));
    EXPECT_FALSE(f.reads.isRunning());
    EXPECT_FALSE(f.answer(3, 0x44)) << "no pass and no late record: a front-panel change for the session";
}

// A slot the device does not answer is asked four times, each retry after the metadata quiet
// lane; then it stays unconfirmed until a late answer of the same preset confirms it. A refused
// slot is not asked again.
TEST(SoftRowAssignmentReads, AnUnansweredSlotIsRetriedThenHiddenUntilItsLateAnswer)
{
    Fixture f;
    f.reads.begin(f.token, {});
    for (int attempt = 1; attempt <= 4; ++attempt) {
        ASSERT_EQ(f.editor.sends.size(), size_t(attempt));
        f.editor.confirm();
        // The response wait starts with the confirmation and has run out after 0.26 s. The pass
        // then asks for a quiet lane, even after the fourth attempt, before it moves on to the
        // next slot.
        f.queue.advance(0.26);
        ASSERT_EQ(f.editor.quietWaits.size(), size_t(attempt));
        EXPECT_EQ(f.editor.quietWaits.back().owner, f.token);
        f.quietLaneOver();
    }
    EXPECT_EQ(f.editor.requested(), (std::vector<int>{0, 0, 0, 0, 1}));
    // The texts count slots from 1, so index 0 in the requests is slot 1 in the log.
    EXPECT_TRUE(f.context.logged("Soft Row Assignment 0x12 slot 1 attempt 1/4 did not complete (response timed out); "
                                 "retrying 2/4 after the reply lane is quiet"));
    EXPECT_TRUE(f.context.logged("Soft Row Assignment 0x12 slot 1 remained unanswered after 4 attempts (response timed "
                                 "out); the unconfirmed slot is hidden in Simple"));
    EXPECT_EQ(f.reads.unconfirmedSlots(), std::set<int>{0});
    f.editor.confirm();
    // The refusal settles slot 1 in one attempt. It becomes unconfirmed like slot 0, which took
    // four, but leaves no late record behind.
    EXPECT_TRUE(f.reads.takeRefusal({PCMProductID::pcm91, 0, 0x7C}));
    EXPECT_EQ(f.reads.unconfirmedSlots(), (std::set<int>{0, 1}));
    EXPECT_FALSE(f.reads.takeRefusal({PCMProductID::pcm91, 0, 0x7C})) << "nothing in flight while the lane is quiet";

    // The pass is still waiting to go on when this answer for an earlier slot arrives. It is
    // matched by the late record, fills the slot and takes it off the unconfirmed set.
    EXPECT_TRUE(f.answer(0, 0x10));
    EXPECT_EQ(f.editor.lateSlots, (std::vector<std::pair<int, uint8_t>>{{0, 0x10}}));
    EXPECT_EQ(f.reads.unconfirmedSlots(), std::set<int>{1});
    EXPECT_EQ(f.editor.statuses.back(), "Accepted late Soft Row Assignment 0x12 slot 1");
    EXPECT_EQ(f.reads.slots()[0], std::optional<uint8_t>(0x10));
    EXPECT_FALSE(f.answer(1, 0x11)) << "a refused slot has no late record";
}

TEST(SoftRowAssignmentReads, ANewPresetGenerationRefusesTheOldPresetsLateAnswers)
{
    Fixture f;
    f.reads.begin(f.token, {});
    f.editor.confirm();
    f.queue.advance(0.26); // the first attempt went unanswered; its late record stays
    // Forgetting the preset ends the pass and raises the generation from 0 to 1. The late record
    // belongs to generation 0, so an answer for the old preset can't be written into the new one.
    f.reads.forgetPreset(true);
    EXPECT_FALSE(f.reads.isRunning());
    EXPECT_EQ(f.reads.presetGeneration(), 1u);
    EXPECT_FALSE(f.answer(0, 0x10));
    EXPECT_TRUE(f.editor.lateSlots.empty());
    // For a while after the pass, replies are ignored, so an answer still on its way is not
    // mistaken for a front-panel change.
    EXPECT_GT(f.reads.ignoresRepliesUntil(), f.queue.now());
    // Letting the clock run on shows that no timer of the ended pass sends another request.
    f.queue.advance(10);
    EXPECT_EQ(f.editor.sends.size(), 1u);
}

TEST(SoftRowAssignmentReads, OnlySlotsThePassHoldsCanBeUnresolved)
{
    Fixture f;
    // Without a pass there are no slots to wait for, so even the full range gives an empty list.
    EXPECT_TRUE(f.reads.unresolvedSlots(0, 10).empty());
    f.reads.begin(f.token, {});
    f.editor.confirm();
    ASSERT_TRUE(f.answer(0, 0x10));
    struct Case {
        // The range includes lower and excludes upper, and is cut to the ten slots. With slot 0
        // answered, 0 to 3 gives 1 and 2, and -2 to 12 gives 1 to 9.
        int lower, upper;
        std::vector<int> unresolved;
    };
    for (const auto& c :
         {Case{0, 3, {1, 2}}, Case{-2, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{5, 9, {5, 6, 7, 8}}, Case{0, 1, {}}})
        EXPECT_EQ(f.reads.unresolvedSlots(c.lower, c.upper), c.unresolved) << c.lower << ".." << c.upper;
}

TEST(SoftRowAssignmentReads, AnAnswerNobodyAskedForIsAFrontPanelChangeOfExactlyThisDevice)
{
    struct Case {
        const char* name;
        bool following;
        PCMProductID product;
        uint8_t deviceID;
        int slot;
        bool hasSound;
        bool justEnded;
        bool followed;
    };
    // The first row meets all the conditions, and each row after it breaks one, so a failure
    // points to the check concerned.
    const Case cases[] = {
        {"followed", true, PCMProductID::pcm91, 0, 1, true, false, true},
        {"Follow PCM is off or an echo is due", false, PCMProductID::pcm91, 0, 1, true, false, false},
        {"another product", true, PCMProductID::pcm90, 0, 1, true, false, false},
        {"another Device ID", true, PCMProductID::pcm91, 3, 1, true, false, false},
        {"a slot the preset does not have", true, PCMProductID::pcm91, 0, 10, true, false, false},
        {"no sound", true, PCMProductID::pcm91, 0, 1, false, false, false},
        {"right after a pass ended", true, PCMProductID::pcm91, 0, 1, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.following = c.following;
        if (!c.hasSound)
            f.context.sound.reset();
        // The reset stands for a pass that has just ended, after which an unexpected reply is more
        // likely a leftover than a change at the device.
        if (c.justEnded)
            f.reads.reset(true);
        // No pass was begun, so nothing is in flight that could claim this reply. The nibbles 2
        // and 1 make the byte 0x21 expected below.
        f.reads.replyArrived(PCMSoftRowAssignment{{c.product, c.deviceID, 0x12}, uint8_t(c.slot), 2, 1});
        using Slots = std::vector<std::pair<int, uint8_t>>;
        const Slots followed = c.followed ? Slots{{1, 0x21}} : Slots{};
        EXPECT_EQ(f.editor.frontPanelSlots, followed);
        EXPECT_EQ(f.context.logged("Follow PCM · Soft 2 assignment"), c.followed);
        EXPECT_TRUE(f.editor.sends.empty());
    }
}

TEST(SoftRowAssignmentReads, TheChangesNameEachSlotTheDeviceReportedOtherwise)
{
    struct Case {
        std::vector<uint8_t> stored;
        std::vector<std::optional<uint8_t>> reported;
        std::vector<std::string> texts;
    };
    // Slots are compared where both lists have one. The first row skips an equal slot and an
    // unanswered one; the second ignores the third reported slot, which has no stored partner.
    // Values are written as two hexadecimal digits, such as 0A.
    const Case cases[] = {
        {{0x1A, 0x22, 0x30}, {0x1A, 0x23, std::nullopt}, {"Soft 2 22→23"}},
        {{0x00, 0x01}, {0xFF, 0x0A, 0x0B}, {"Soft 1 00→FF", "Soft 2 01→0A"}},
        {{0x10}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoftRowAssignmentReads::changeTexts(c.stored, c.reported), c.texts);
}

} // namespace
} // namespace ostrel
