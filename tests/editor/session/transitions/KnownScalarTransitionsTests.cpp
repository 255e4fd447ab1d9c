/*
 * Runs KnownScalarTransitions against a clock and a link that move only when a test moves them. A
 * transition shows its start, waits until the device accepts writes, hands over one frame at a
 * time and, after the last one, holds its end back for a quiet interval in which a Failure can
 * still arrive. The tests complete frames with `finishFrame`, advance the context's clock and read
 * the outcome from `ends`, which the transition's callbacks fill. A whole send adds a second pass
 * after the device has described its parameters.
 */
#include "editor/session/transitions/KnownScalarTransitions.h"

#include "../FakeSessionContext.h"
#include "FakeTransitionsHost.h"
#include "editor/session/transitions/ScalarFades.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using Sender = ScalarFades::Sender;

// Both sounds of a transition get the same algorithm, so they can differ only in Type 2 values 0
// and 1.
PCMEffect sound(uint16_t a, uint16_t b)
{
    PCMEffect effect;
    effect.algorithmID = 1;
    effect.type2Parameters = {a, b};
    return effect;
}

const std::vector<PCMProductID> pcm91{PCMProductID::pcm91};

// Members are built in the order they are declared, so the context and the two hosts must stay
// above the objects that take them. The fades have a host of their own, which keeps what they do
// to a link out of the records in `editor`.
struct Fixture {
    FakeSessionContext context;
    FakeTransitionsHost link;
    ScalarFades fades{context, link};
    FakeTransitionsHost editor;
    KnownScalarTransitions transitions{context, editor, editor, fades, editor};
    // One entry for each callback that ran; a transition that is abandoned adds none.
    std::vector<std::string> ends;

    // Gives the transition's id, or nothing when it could not start. Without a fade the values go
    // in a single frame, so one `finishFrame` leaves only the quiet interval to wait for.
    std::optional<UUID> start(const PCMEffect& from, const PCMEffect& to, double fade = 0, bool forceAll = false)
    {
        return transitions.start(
            "Undo", from, to, pcm91, forceAll, false, fade,
            [this](const ScalarFadeTiming&, int sent) { ends.push_back("sent " + std::to_string(sent)); },
            [this](const std::string& error) { ends.push_back("failed: " + error); },
            [this] { ends.push_back("cancelled"); });
    }
};

// An id comes back although nothing is left running: the end is reported inside `start`, with 0
// messages, before the caller has the id in hand.
TEST(KnownScalarTransitions, WithoutDifferingValuesTheTargetIsTheEditorsAtOnceAndOnlyPatchesGo)
{
    Fixture f;
    ASSERT_TRUE(f.start(sound(1, 2), sound(1, 2)));
    EXPECT_FALSE(f.transitions.isRunning());
    EXPECT_EQ(f.context.soundsSet, std::vector<PCMEffect>{sound(1, 2)});
    EXPECT_EQ(f.editor.patchLabels, std::vector<std::string>{"Undo"});
    EXPECT_EQ(f.ends, std::vector<std::string>{"sent 0"});
    EXPECT_TRUE(f.editor.frames.empty());

    // Either a missing destination or an empty product list is enough to keep a transition with
    // differing values from starting.
    f.editor.destination.reset();
    EXPECT_FALSE(f.start(sound(1, 2), sound(3, 4)));
    f.editor.destination = "destination";
    EXPECT_FALSE(f.transitions.start("Undo", sound(1, 2), sound(3, 4), {}, false, false, 0, {}, {}, {}))
        << "no product to send to";
}

TEST(KnownScalarTransitions, TheFramesGoAfterTheDeviceAcceptsWritesAndTheEndCountsWhatWent)
{
    Fixture f;
    f.editor.writesWait = 0.4;
    const auto id = f.start(sound(0, 0), sound(10, 20), 0.5);
    ASSERT_TRUE(id);
    ASSERT_TRUE(f.transitions.isRunning());
    EXPECT_EQ(f.editor.sounds, std::vector<PCMEffect>{sound(0, 0)}) << "the editor shows the start";
    EXPECT_EQ(f.context.deviceBusyChanges, 1);
    EXPECT_EQ(f.context.logLines.back(), "Undo · waiting 0.40 s until the PCM accepts writes after the Program Change");
    // 0.39 s is just short of the 0.40 s wait and the next 0.02 s takes the clock to 0.41 s, so
    // the first frame must go between the two.
    f.context.advance(0.39);
    EXPECT_TRUE(f.editor.frames.empty());
    f.context.advance(0.02);
    ASSERT_EQ(f.editor.frames.size(), 1u);
    const ScalarFadeTiming timing = f.transitions.pending()->timing;
    ASSERT_GT(timing.rounds, 1);
    // Completes each frame but the last and advances to the moment of the next. With 3 rounds the
    // loop finishes frames 1 and 2 and leaves frame 3 open for the call below.
    for (int frame = 1; frame < timing.rounds; ++frame) {
        f.editor.finishFrame(2, f.context.now());
        f.context.advance(f.fades.nextFrameDelay(timing, f.transitions.pending()->startedAt, frame + 1));
        ASSERT_EQ(f.editor.frames.size(), size_t(frame + 1));
    }
    // The earlier frames had 2 messages and this one has 1, so the "sent 1" below can only be the
    // last frame's count, not a sum over the frames.
    f.editor.finishFrame(1, f.context.now());
    // The device answers a refused value with a Failure and a taken one with nothing: the
    // transition ends, and its patches go, once the reply lane's quiet interval has passed.
    EXPECT_TRUE(f.transitions.isRunning());
    EXPECT_TRUE(f.ends.empty());
    EXPECT_TRUE(f.editor.patchLabels.empty());
    f.context.advance(metadataReplyQuietInterval(f.context.timings()));
    EXPECT_FALSE(f.transitions.isRunning());
    EXPECT_EQ(f.ends, std::vector<std::string>{"sent 1"}) << "the last frame's messages are every value that went";
    EXPECT_EQ(f.editor.patchLabels, std::vector<std::string>{"Undo"});
    EXPECT_EQ(f.editor.displayRefreshes, 1);
    // One change when the transition began and one when it ended.
    EXPECT_EQ(f.context.deviceBusyChanges, 2);
    // The start plus one sound per frame: 4 rounds would give 5.
    EXPECT_EQ(f.editor.sounds.size(), size_t(timing.rounds + 1));
}

// The output confirmed the last value at once, and the device refuses it: the transition has
// failed, whatever the output said, and nothing after it goes.
TEST(KnownScalarTransitions, AFailureAfterTheLastValueWasConfirmedStillEndsItAsFailed)
{
    // The moments are compared with the quiet interval below instead of being sorted by hand, so
    // the expectations follow the session's timings.
    for (const Seconds after : {0.0, 0.5, 0.61}) {
        SCOPED_TRACE(after);
        Fixture f;
        f.start(sound(0, 0), sound(1, 1));
        ASSERT_EQ(f.editor.frames.size(), 1u);
        f.editor.finishFrame(1, f.context.now());
        f.context.advance(after);
        const bool inWindow = after < metadataReplyQuietInterval(f.context.timings());
        // Once the interval has passed the transition is over and no longer claims the Failure,
        // hence false.
        EXPECT_EQ(f.transitions.failureReplyArrived(PCMProductID::pcm91, true), inWindow);
        f.context.advance(1);
        EXPECT_EQ(f.ends, std::vector<std::string>{
                              inWindow ? "failed: PCM returned Failure for one of the scalar values" : "sent 1"});
        // The patches follow only a transition that succeeded; a Failure inside the interval keeps
        // them back.
        EXPECT_EQ(f.editor.patchLabels.size(), inWindow ? 0u : 1u);
        EXPECT_FALSE(f.transitions.isRunning());
    }
}

TEST(KnownScalarTransitions, ItEndsWhenReplacedCancelledFailedOrRefusedByTheDevice)
{
    struct Case {
        std::string what;
        std::function<void(Fixture&)> end;
        std::vector<std::string> ends;
        // For the replaced case this is about the new transition, since the old one has already
        // reported "cancelled".
        bool stillRunning;
    };
    // A Failure reply meant for another device or product is still answered with true while a
    // message is on the wire, but it neither ends the transition nor calls back.
    const Case cases[] = {
        {"replaced", [](Fixture& f) { f.start(sound(5, 5), sound(6, 6)); }, {"cancelled"}, true},
        {"cancelled",
         [](Fixture& f) { EXPECT_TRUE(f.transitions.cancel()) << "a message is on the wire"; },
         {"cancelled"},
         false},
        {"abandoned", [](Fixture& f) { f.transitions.abandon(); }, {}, false},
        {"a message not taken",
         [](Fixture& f) {
             // The last argument marks the message as failed, and the error text becomes the
             // reason given to the failure callback.
             f.editor.frames.back().on.messageCompleted({{}, "Type 2 #1"}, std::string("timeout"), true);
         },
         {"failed: timeout"},
         false},
        {"a Failure reply for its product",
         [](Fixture& f) { EXPECT_TRUE(f.transitions.failureReplyArrived(PCMProductID::pcm91, true)); },
         {"failed: PCM returned Failure for one of the scalar values"},
         false},
        {"a Failure reply for another device",
         [](Fixture& f) { EXPECT_TRUE(f.transitions.failureReplyArrived(PCMProductID::pcm91, false)); },
         {},
         true},
        {"a Failure reply for another product",
         [](Fixture& f) { EXPECT_TRUE(f.transitions.failureReplyArrived(PCMProductID::pcm90, true)); },
         {},
         true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.start(sound(0, 0), sound(1, 1));
        ASSERT_EQ(f.editor.frames.size(), 1u);
        // Together with the next line this puts a message on the wire. Without it `cancel` and
        // `failureReplyArrived` would answer false, as the quiet fixture below shows.
        f.fades.armWatchdog(Sender::knownScalar);
        f.editor.putOnTheWire(0, 1);
        c.end(f);
        EXPECT_EQ(f.ends, c.ends) << c.what;
        EXPECT_EQ(f.transitions.isRunning(), c.stillRunning) << c.what;
    }

    Fixture quiet;
    quiet.start(sound(0, 0), sound(1, 1));
    EXPECT_FALSE(quiet.transitions.failureReplyArrived(PCMProductID::pcm91, true))
        << "no message on the wire: the Failure is not the transition's";
    EXPECT_FALSE(quiet.transitions.cancel()) << "nothing on the wire";
    // The cancelled transition's handlers can still be called by a late completion. They answer
    // false, so the sender stops, and the editor is told once that the wire has been left.
    EXPECT_FALSE(quiet.editor.frames.back().on.messageCompleted({{}, "Type 2 #0"}, std::nullopt, false));
    EXPECT_EQ(quiet.editor.wireLeftByEndedTransition, 1);
}

TEST(KnownScalarTransitions, AWholeSendAsksTheDeviceToDescribeItsParametersAndSendsWhatWasLeftOnce)
{
    Fixture f;
    std::vector<std::string> told;
    WholeScalarSend send;
    send.subject = "Native Preset Warm";
    send.inEditor = "Native Preset Warm is in the editor";
    send.location = "P2 1.5";
    send.isCurrent = [] { return true; };
    // `finished` and `leftValues` are alternatives: with a value still unsent after the second
    // pass only `leftValues` runs.
    send.finished = [&](const ScalarFadeTiming&, int sent) { told.push_back("finished " + std::to_string(sent)); };
    send.leftValues = [&] { told.push_back("left values"); };
    ASSERT_TRUE(f.transitions.startWhole("Native Preset Warm", sound(0, 0), sound(1, 1), pcm91, false, true, 0,
                                         std::move(send)));
    // Two values differ but one message goes, which leaves 1 of 2 for the second pass.
    f.editor.finishFrame(1, f.context.now());
    f.context.advance(metadataReplyQuietInterval(f.context.timings())); // no Failure: the values were taken
    EXPECT_EQ(f.context.statuses.back(), "Native Preset Warm · sent 1 of 2 scalar values; asking the PCM to describe "
                                         "its parameters before sending the other 1…");
    ASSERT_EQ(f.editor.descriptions.size(), 1u);

    // The description has arrived while discovery is still busy, so the second pass must hold
    // until a later check finds it idle; 0.1 s is enough for that check.
    f.editor.discoveryBusy = true;
    f.editor.descriptions[0](true);
    EXPECT_EQ(f.editor.frames.size(), 1u) << "the values wait for the discovery's replies to stop";
    f.editor.discoveryBusy = false;
    f.context.advance(0.1);
    ASSERT_EQ(f.editor.frames.size(), 2u);
    EXPECT_EQ(f.editor.frames[1].plan.timing.requestedDuration, 0) << "the second pass goes without a fade";

    // `finishFrame` uses the message for Type 2 value 0 both times, so value 1 has still not gone:
    // the status says 1 of 2 again, not 2 of 2.
    f.editor.finishFrame(1, f.context.now());
    f.context.advance(metadataReplyQuietInterval(f.context.timings()));
    EXPECT_EQ(f.editor.descriptions.size(), 1u) << "the device is asked once";
    EXPECT_EQ(f.context.statuses.back(),
              "Native Preset Warm is in the editor, but the PCM did not take it: sent 1 of 2 scalar values to P2 1.5; "
              "the PCM has not described the parameters of the other 1. Send to PCM puts the whole sound into the "
              "PCM.");
    EXPECT_EQ(told, std::vector<std::string>{"left values"});
    EXPECT_EQ(f.editor.awaitingSend, 1);
}

} // namespace
} // namespace ostrel
