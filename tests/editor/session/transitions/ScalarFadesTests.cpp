/*
 * Checks how a scalar fade is planned and run: the frames and duration a link can carry, the slot
 * each frame starts in, the values a frame holds, the logged tally, and the watchdogs that tell
 * whether a sender may still be busy. A timing is computed first; slotStart, nextFrame and
 * nextFrameDelay then work from it. Time comes from the fake context's clock, which the tests move
 * by hand.
 */
#include "editor/session/transitions/ScalarFades.h"

#include "editor/catalog/EditorParameterMetadata.h"

#include "../FakeSessionContext.h"
#include "FakeTransitionsHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace ostrel {
namespace {

struct Fixture {
    FakeSessionContext context;
    FakeTransitionsHost link;
    // Built from the two members above, so it stays below them: members are initialised in
    // declaration order. It reads the context on use, so a test can still change timings or the
    // clock.
    ScalarFades fades{context, link};
};

ComparisonSnapshotMorphMessage message(size_t bytes)
{
    return {std::vector<uint8_t>(bytes, 0xF0), "Type 2 #0"};
}

TEST(ScalarFadeTiming, PlansFramesForTheLinkAsAskedOrAsTheLinkAllows)
{
    Fixture f; // a wired or USB link: the DIN/USB pace
    struct Case {
        int messages;
        double duration;
        std::optional<double> interval;
        int rounds;
        double effective;
        double minimumSmooth;
        bool wireLimited;
    };
    // The smooth minimum is two frames without the pause after the last message: (2 x messages -
    // 1) slots. Ten messages at 5 ms give 19 x 0.005 = 0.095 s. A 12 ms interval takes a 13.2 ms
    // slot, so 40 messages need 79 x 0.0132 = 1.0428 s and the half second asked for is stretched
    // to that. With 86 messages four frames take 4.53 s, and a fifth would pass 5 s.
    const Case cases[] = {
        {10, 0, {}, 1, 0, 0, false},
        {10, -1, {}, 1, 0, 0, false},
        {10, std::numeric_limits<double>::quiet_NaN(), {}, 1, 0, 0, false},
        {10, 1.0, {}, 10, 1.0, 0.095, false},
        {40, 0.5, 0.012, 2, 1.0428, 1.0428, true},
        {86, 5.0, 0.012, 4, 5.0, 2.2572, true},
        {2, 0.015, {}, 2, 0.015, 0.015, false}, // exactly two frames: the tolerance keeps the second
        {1, 31, {}, 30, 30, 0.005, false},
        {3, 1.0, 0.0005, 10, 1.0, 0.010, false}, // raised to one millisecond, a 2 ms slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.messages << " messages, " << c.duration << " s");
        f.context.sessionTimings.comparisonSnapshotMorphMessageIntervalOverride = c.interval;
        const auto timing = f.fades.timing(c.messages, c.duration);
        EXPECT_EQ(timing.rounds, c.rounds);
        EXPECT_NEAR(timing.effectiveDuration, c.effective, 1e-9);
        EXPECT_NEAR(timing.minimumSmoothDuration, c.minimumSmooth, 1e-9);
        EXPECT_EQ(timing.wireLimited, c.wireLimited);
        EXPECT_EQ(timing.linkDescription, "DIN/USB MIDI link");
    }
}

// A frame that went out late skips the slots whose moment has passed, and those that would
// leave the last frame too little time; it says so in the log.
TEST(ScalarFades, ALateFrameSkipsStaleSlotsButNeverTheLast)
{
    Fixture f;
    const ScalarFadeTiming timing = f.fades.timing(1, 1.0);
    ASSERT_EQ(timing.rounds, 10);
    const Seconds start = f.context.now();
    EXPECT_DOUBLE_EQ(ScalarFades::slotStart(timing, 1), 0);
    const double spacing = ScalarFades::slotStart(timing, 2);
    EXPECT_NEAR(ScalarFades::slotStart(timing, 10), 9 * spacing, 1e-12);

    struct Case {
        double late; // seconds after frame 1's slot that frame 1 finished
        int next;
        bool logged;
    };
    // Slots lie evenly, frame n at (n - 1) x spacing. At 2.5 spacings the slots of frames 2 and 3
    // have passed and frame 4, at 3, is next. At 20 all have passed, yet frame 10 is still sent,
    // since it brings the final values.
    for (const Case c : {Case{0.0, 2, false}, Case{2.5 * spacing, 4, true}, Case{20 * spacing, 10, true}}) {
        Fixture g;
        g.context.clock = start + c.late;
        EXPECT_EQ(g.fades.nextFrame(1, timing, start, 0.0), c.next) << c.late;
        EXPECT_EQ(!g.context.logLines.empty(), c.logged) << c.late;
    }
    EXPECT_EQ(f.fades.nextFrame(9, timing, start, 0.0), 10);
    EXPECT_EQ(f.fades.nextFrame(10, timing, start, 0.0), 10);
    // A frame that is due waits for its slot, and never less than one message's slot.
    EXPECT_NEAR(f.fades.nextFrameDelay(timing, start, 3), 2 * spacing, 1e-9);
    f.context.clock = start + 5;
    EXPECT_DOUBLE_EQ(f.fades.nextFrameDelay(timing, start, 3), timing.messageInterval);
}

TEST(ScalarFades, AFrameMovesContinuousAllowedValuesAndHoldsTheRestUntilTheLastFrame)
{
    Fixture f;
    EditorParameterMetadata mode;
    mode.key = {2, 1};
    mode.rowName = "Reverb";
    mode.parameterName = "Reverb Mode";
    // Only type 2 #1 gets metadata; the other keys have none and therefore count as continuous.
    f.context.metadata = {mode};

    PCMEffect from;
    from.type2Parameters = {100, 0, 10, 7};
    from.type1Parameters = {PCMParameterValue::fromAbsoluteValue(0), PCMParameterValue::fromTempo(1, 4)};
    from.customControls.resize(1);
    from.customControls[0].lastValue = 0;
    from.adjust.lastValue = 200;
    PCMEffect to = from;
    to.type2Parameters = {200, 9, 30, 7};
    to.type1Parameters = {PCMParameterValue::fromAbsoluteValue(1000), PCMParameterValue::fromAbsoluteValue(50)};
    to.customControls[0].lastValue = 101;
    to.adjust.lastValue = 100;
    const ParameterKeySet allowed{{2, 0}, {2, 1}, {2, 3}, {1, 0}, {1, 1}}; // type 2 #2 is not allowed

    // Halfway, 100 to 200 gives 150 and 0 to 1000 gives 500, while the custom control's 50.5
    // becomes 51.
    const PCMEffect half = f.fades.frameEffect(0.5, from, to, allowed);
    EXPECT_EQ(half.type2Parameters, (std::vector<uint16_t>{150, 0, 10, 7})) << "#1 is a mode, #2 is not allowed";
    EXPECT_EQ(half.type1Parameters[0], PCMParameterValue::fromAbsoluteValue(500));
    EXPECT_EQ(half.type1Parameters[1], from.type1Parameters[1]) << "a tempo value jumps at the end";
    EXPECT_EQ(half.customControls[0].lastValue, 51) << "halves round away from zero";
    EXPECT_EQ(half.adjust.lastValue, 150);
    // Progress 1.0 returns the target whole, with the mode, the tempo value and even #2, which is
    // not allowed, so no difference is left after the last frame.
    EXPECT_EQ(f.fades.frameEffect(1.0, from, to, allowed), to);
    EXPECT_EQ(f.fades.frameEffect(0.5, from, to, {}).type2Parameters, from.type2Parameters)
        << "nothing allowed: nothing moves";
    EXPECT_FALSE(f.fades.isContinuous(2, 1));
    EXPECT_TRUE(f.fades.isContinuous(1, 0)) << "a parameter the cards do not name moves";
}

TEST(ScalarFades, ATransitionsTallyIsLoggedOnceAndThenForgotten)
{
    Fixture f;
    const UUID fade = f.context.makeToken();
    const UUID single = f.context.makeToken();
    f.fades.recordFrame(fade, {message(10), message(10)});
    f.fades.recordFrame(single, {message(7)});
    f.fades.recordFrame(fade, {message(10)});
    // An empty frame adds nothing: the tally stays at two frames.
    f.fades.recordFrame(fade, {});
    f.fades.logTally(fade, "Snapshot 3");
    f.fades.logTally(single, "Random Parameters");
    f.fades.logTally(fade, "Snapshot 3");
    EXPECT_EQ(f.context.logLines, (std::vector<std::string>{
                                      "Snapshot 3 · sent 3 scalar messages (30 bytes) in 2 Fade frames",
                                      "Random Parameters · sent 1 scalar message (7 bytes)",
                                  }));
}

TEST(ScalarFades, EachSendersWatchdogRunsForTheSendWindowFromItsLastMessage)
{
    using Sender = ScalarFades::Sender;
    Fixture f;
    f.context.sessionTimings.scalarMessageCompletionTimeout = 2.0;
    EXPECT_FALSE(f.fades.anyMayBeSending());
    f.fades.armWatchdog(Sender::knownScalar);
    EXPECT_TRUE(f.fades.mayBeSending(Sender::knownScalar));
    EXPECT_FALSE(f.fades.mayBeSending(Sender::snapshotMorph));
    f.context.advance(1.5);
    f.fades.armWatchdog(Sender::snapshotMorph);
    // The clock is now at 2.0 s: the window armed at 0 has just closed, while the one armed at 1.5
    // s runs until 3.5 s.
    f.context.advance(0.5);
    EXPECT_FALSE(f.fades.mayBeSending(Sender::knownScalar)) << "its window has passed";
    EXPECT_TRUE(f.fades.anyMayBeSending());
    f.fades.endWatchdog(Sender::snapshotMorph);
    EXPECT_FALSE(f.fades.anyMayBeSending());
}

} // namespace
} // namespace ostrel
