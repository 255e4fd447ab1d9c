/*
 * Checks how ParameterFade carries a few changed values from a start sound to a target, and how it
 * backs out. `start` either refuses, passes the values on to the KnownScalarTransitions in
 * `whole`, or sends the first frame of a fade at once. Each finished frame is shown in the editor
 * and schedules the next. A refused value turns the fade round: the start's values go back through
 * `sendMessages`, and the end waits for their quiet interval. The fade and `whole` share one host,
 * so the frames of both land in the same list.
 */
#include "editor/session/transitions/ParameterFade.h"

#include "editor/session/transitions/KnownScalarTransitions.h"

#include "../FakeSessionContext.h"
#include "FakeTransitionsHost.h"
#include "editor/session/transitions/ScalarFades.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

// The algorithm can be set because a fade needs the same one in both sounds and one that the
// device can play.
PCMEffect sound(uint16_t a, uint16_t b, uint8_t algorithm = 1)
{
    PCMEffect effect;
    effect.algorithmID = algorithm;
    effect.type2Parameters = {a, b};
    return effect;
}

struct Fixture {
    FakeSessionContext context;
    FakeTransitionsHost link;
    ScalarFades fades{context, link};
    FakeTransitionsHost editor;
    KnownScalarTransitions whole{context, editor, editor, fades, editor};
    ParameterFade fade{context, editor, editor, fades, editor, whole};

    // The device has described both values: each has its message.
    Fixture() { editor.messages = {FakeTransitionsHost::valueMessage(0, 1), FakeTransitionsHost::valueMessage(1, 1)}; }

    // The last frame sent goes out whole and the device holds it.
    void finishFrame()
    {
        // A copy, since `frameSent` may add a frame and move the list's elements.
        const auto frame = editor.frames.back();
        // The division is done in double: frame 1 of 4 is a share of 0.25, where whole numbers
        // would give 0. The last frame's share is 1, which yields the target.
        const PCMEffect shown = fades.frameEffect(double(frame.frame) / frame.plan.timing.rounds, frame.plan.start,
                                                  frame.plan.target, frame.plan.allowed);
        const ComparisonSnapshotMorphMessage message{{0xF0, 0xF7}, "Type 2 #0"};
        if (frame.on.messageCompleted(message, std::nullopt, false))
            frame.on.frameSent(shown, context.now(), {message});
    }
};

TEST(ParameterFade, NothingGoesWithoutADestinationAChangeOrARouteForTheAlgorithm)
{
    struct Case {
        std::string what;
        std::function<void(Fixture&)> setUp;
        PCMEffect start;
        PCMEffect target;
        // Left empty where `start` must refuse without a word to the user.
        std::optional<std::string> status;
    };
    const std::string local = "Random Parameters · changed locally; this algorithm is not compatible with the "
                              "confirmed PCM route.";
    // Only the algorithm that the proven device cannot play gets a status; a change of algorithm
    // between start and target is refused silently, like a missing destination or an empty change.
    const Case cases[] = {
        {"no destination", [](Fixture& f) { f.editor.destination.reset(); }, sound(1, 2), sound(5, 6), std::nullopt},
        {"another algorithm", [](Fixture&) {}, sound(1, 2), sound(5, 6, 2), std::nullopt},
        {"a VOR 91 algorithm on a PCM 90", [](Fixture& f) { f.editor.proven = PCMProductID::pcm90; }, sound(1, 2, 5),
         sound(5, 6, 5), local},
        {"no change", [](Fixture&) {}, sound(1, 2), sound(1, 2), std::nullopt},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.setUp(f);
        EXPECT_FALSE(f.fade.start(ParameterFadeWork::randomParameters, c.start, c.target, "Random Parameters", 2, 1.0))
            << c.what;
        EXPECT_FALSE(f.fade.isRunning()) << c.what;
        EXPECT_TRUE(f.editor.frames.empty()) << c.what;
        if (c.status) {
            EXPECT_EQ(f.context.statuses, std::vector<std::string>{*c.status}) << c.what;
        } else {
            EXPECT_TRUE(f.context.statuses.empty()) << c.what;
        }
    }
}

// A value the device has not described yet has no message: the fade does not count it as sent,
// the values go as one whole send that waits for the description.
TEST(ParameterFade, ValuesWithoutAMessageGoAsAWholeSendNotAsAFade)
{
    Fixture f;
    // Drops the message for Type 2 value 1. Two values differ and one message remains, which gives
    // the "1 of 2" in the log.
    f.editor.messages.resize(1);
    // True although no fade runs: the values are under way as a whole send.
    ASSERT_TRUE(f.fade.start(ParameterFadeWork::undoRedo, sound(0, 2), sound(100, 7), "Undo Random Parameters", 2, 0));
    EXPECT_FALSE(f.fade.isRunning());
    EXPECT_TRUE(f.whole.isRunning());
    EXPECT_EQ(f.editor.awaitingSend, 1) << "until they go, the device plays another sound";
    EXPECT_EQ(f.context.logLines.back(),
              "Undo Random Parameters: 1 of 2 parameter values cannot go singly before the PCM describes its "
              "parameters");
}

TEST(ParameterFade, EachFrameGoesAfterThePreviousAtItsMomentAndTheEndAsksForTheDisplays)
{
    Fixture f;
    // The count passed is 5, but only values 0 and 1 differ, so the fade takes 2.
    ASSERT_TRUE(f.fade.start(ParameterFadeWork::randomParameters, sound(0, 2), sound(100, 7),
                             "Random Parameters · Medium", 5, 0.5));
    ASSERT_TRUE(f.fade.isRunning());
    EXPECT_EQ(f.fade.pending()->changedCount, 2) << "no more than the values that differ";
    const ScalarFadeTiming timing = f.fade.pending()->timing;
    ASSERT_GT(timing.rounds, 2);
    EXPECT_EQ(f.context.statuses.back(), "Random Parameters · Medium · fading 2 parameter values over 0.50 s…");
    // Feedback stays ignored for one second beyond the fade's effective duration.
    EXPECT_EQ(f.editor.feedbackIgnoredUntil, f.context.now() + timing.effectiveDuration + 1.0);
    EXPECT_EQ(f.context.deviceBusyChanges, 1) << "Undo is held while the fade runs";

    // Each frame's moment is worked out from this start and the frame's number, not from when the
    // previous frame finished.
    const Seconds startedAt = f.fade.pending()->startedAt;
    ASSERT_EQ(f.editor.frames.size(), 1u) << "the first frame goes at once";
    for (int frame = 1; frame < timing.rounds; ++frame) {
        // The newest frame must carry the loop's number, so no frame is skipped or sent twice.
        ASSERT_EQ(f.editor.frames.back().frame, frame);
        f.finishFrame();
        EXPECT_EQ(f.editor.frames.size(), size_t(frame)) << "the next frame waits for its moment";
        const double wait = f.fades.nextFrameDelay(timing, startedAt, frame + 1);
        EXPECT_GT(wait, timing.messageInterval / 2);
        f.context.advance(wait);
        ASSERT_EQ(f.editor.frames.size(), size_t(frame + 1));
    }
    // One frame is still open, so one sound fewer than the rounds has been shown; finishing it
    // shows the target itself.
    EXPECT_EQ(f.editor.shown.size(), size_t(timing.rounds - 1));
    f.finishFrame();
    EXPECT_FALSE(f.fade.isRunning());
    EXPECT_EQ(f.editor.shown.back(), sound(100, 7));
    // A single request at the end names both changed keys; the frames before it ask for nothing.
    EXPECT_EQ(f.editor.refreshed, (std::vector<std::vector<PCMParameterKey>>{{{2, 0}, {2, 1}}}));
    EXPECT_EQ(f.context.statuses.back(), "Random Parameters · Medium · 2 parameter values complete; preset unchanged.");
    // `finishFrame` reports one message of 2 bytes per frame, so 5 rounds would read 5 messages,
    // 10 bytes and 5 frames.
    const std::string rounds = std::to_string(timing.rounds);
    EXPECT_EQ(f.context.logLines.back(), "Random Parameters · Medium · sent " + rounds + " scalar messages (" +
                                             std::to_string(2 * timing.rounds) + " bytes) in " + rounds +
                                             " Fade frames");
    EXPECT_EQ(f.context.deviceBusyChanges, 2);
}

TEST(ParameterFade, AMessageTheDeviceDidNotTakeOrCannotBeEncodedEndsTheFade)
{
    struct Case {
        ParameterFadeWork work;
        std::string label;
        std::function<void(const ScalarFadeFrameHandlers&)> fail;
        std::string error;
    };
    // The handler has to answer false, or the sender would carry on with the frame's other
    // messages.
    const auto timesOut = [](const ScalarFadeFrameHandlers& on) {
        EXPECT_FALSE(on.messageCompleted({{}, "Type 2 #1"}, std::string("timed out"), true));
    };
    // The two failures are worded differently: a message that was not taken is named in the alert,
    // while an encoding error follows the label directly.
    const Case cases[] = {
        {ParameterFadeWork::randomParameters, "Random Parameters", timesOut,
         "Random Parameters could not send Type 2 #1: timed out"},
        // An Undo speaks in its own words.
        {ParameterFadeWork::undoRedo, "Undo Mix", timesOut, "Undo Mix could not send Type 2 #1: timed out"},
        {ParameterFadeWork::randomParameters, "Random Parameters",
         [](const ScalarFadeFrameHandlers& on) { on.unencodable("value out of range"); },
         "Random Parameters: value out of range"},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.fade.start(c.work, sound(0, 2), sound(100, 7), c.label, 2, 0));
        c.fail(f.editor.frames.back().on);
        EXPECT_FALSE(f.fade.isRunning());
        EXPECT_EQ(f.context.alert, c.error);
        // The device is released on failure too: one change at the start, one at the end.
        EXPECT_EQ(f.context.deviceBusyChanges, 2);
        EXPECT_FALSE(f.editor.frames.back().on.isCurrent());
    }
}

// The device refuses one of the fade's values, up to the quiet interval after the last: the fade
// stops, the device gets the start's values back (unless the one refused was the only one open)
// and the fade ends refused with the editor at the start; a value sent back that is refused too
// leaves the sound not known.
TEST(ParameterFade, ARefusedValueEndsTheFadeWithTheDeviceBackAtTheStart)
{
    struct Case {
        const char* name;
        // Pairs of Type 2 offset and value, passed through `willSend` and a completion before the
        // Failure comes.
        std::vector<std::pair<int, uint16_t>> open; // the values out when the Failure comes
        bool backRefused;
        size_t sentBack;
    };
    // The Failure does not say which value it refuses. With one value out it must be that one, so
    // the device still holds the start's value and nothing goes back. With two out either may have
    // been taken, so both go back.
    const Case cases[] = {
        {"its only value", {{1, 7}}, false, 0},
        {"one of two values", {{0, 100}, {1, 7}}, false, 2},
        {"one of two values, and a value sent back", {{0, 100}, {1, 7}}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int refusals = 0;
        ASSERT_TRUE(f.fade.start(ParameterFadeWork::undoRedo, sound(0, 2), sound(100, 7), "Undo Mix", 2, 0,
                                 [&] { ++refusals; }));
        // A reference into `frames`, valid only while no frame is added; the fade stops at its
        // first frame here, so the list does not grow.
        const auto& on = f.editor.frames.back().on;
        // A Failure is the fade's only after `willSend` has announced a message.
        EXPECT_FALSE(f.fade.failureReplyArrived(PCMProductID::pcm91, true)) << "nothing of the fade is out yet";
        for (const auto& [offset, value] : c.open) {
            const auto message = FakeTransitionsHost::valueMessage(offset, value);
            on.willSend(message);
            ASSERT_TRUE(on.messageCompleted(message, std::nullopt, false));
        }
        EXPECT_TRUE(f.fade.failureReplyArrived(PCMProductID::pcm90, true)) << "another product's is ignored";
        EXPECT_TRUE(f.fade.isRunning());

        ASSERT_TRUE(f.fade.failureReplyArrived(PCMProductID::pcm91, true));
        EXPECT_FALSE(on.isCurrent()) << "the frames stop";
        // An empty list counts as 0 messages, because `back()` needs an element.
        ASSERT_EQ(f.editor.sentBack.empty() ? 0u : f.editor.sentBack.back().messages.size(), c.sentBack);
        if (c.sentBack) {
            EXPECT_TRUE(f.fade.isRunning()) << "the device is busy until the values are back";
            const auto& back = f.editor.sentBack.back();
            // The start is (0, 2), so value 0 returns to 0 and value 1 to 2, in the order of their
            // offsets.
            EXPECT_EQ(back.messages[0].data, FakeTransitionsHost::valueMessage(0, 0).data);
            EXPECT_EQ(back.messages[1].data, FakeTransitionsHost::valueMessage(1, 2).data);
            for (const auto& message : back.messages) {
                // The values sent back are announced and completed like those of a frame, so a
                // Failure that follows can be matched to them.
                back.on.willSend(message);
                back.on.messageCompleted(message, std::nullopt, false);
            }
            // The batch is out, but the fade is not over: the device can still refuse one of these
            // values until the quiet interval below has passed.
            back.finished();
            if (c.backRefused)
                EXPECT_TRUE(f.fade.failureReplyArrived(PCMProductID::pcm91, true));
            f.context.advance(metadataReplyQuietInterval(f.context.timings()));
        }
        EXPECT_FALSE(f.fade.isRunning());
        // The caller hears of one refusal, even when a value sent back is refused as well.
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(f.editor.shown.back(), sound(0, 2)) << "the editor shows the start, which the device holds";
        EXPECT_EQ(f.context.alert,
                  "Undo Mix could not send every value: PCM returned Failure for one of the scalar values");
        // Only a second refusal leaves the device's sound unknown, so only then is the sound
        // marked as awaiting a send. The editor shows the start in either case.
        EXPECT_EQ(f.editor.awaitingSend, c.backRefused ? 1 : 0);
        EXPECT_EQ(f.context.statuses.back(),
                  c.backRefused ? "Undo Mix was refused by the PCM · the values it holds are not known; Send to PCM "
                                  "puts the whole sound into the PCM."
                                : "Undo Mix was refused by the PCM · the editor shows the values the PCM holds.");
    }
}

} // namespace
} // namespace ostrel
