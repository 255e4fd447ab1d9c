/*
 * Sends one frame through PacedScalarSend and checks when its messages reach the link. The send
 * asks the link for the frame's messages, posts the first on the next turn and lets each later one
 * go once the previous has completed and its slot has come. The handlers decide whether to go on:
 * a false `isCurrent` or a failed message ends the frame without `frameSent`. While a message may
 * be out, the sender is marked in ScalarFades, and the tests check that the mark is gone at the
 * end.
 */
#include "editor/session/transitions/PacedScalarSend.h"

#include "../FakeSessionContext.h"
#include "FakeTransitionsHost.h"
#include "editor/session/transitions/ScalarFades.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace ostrel {
namespace {

using Sender = ScalarFades::Sender;

struct Fixture {
    Fixture()
    {
        // The index is the middle byte and part of the label, so the three messages can be told
        // apart in the records.
        for (uint8_t i = 0; i < 3; ++i)
            link.messages.push_back({{0xF0, i, 0xF7}, "Type 2 #" + std::to_string(i)});
        plan.timing = fades.timing(3, 0);
        plan.target.name = "Target";
    }

    // Handlers that record what the frame told, for a transition that is current while `current`.
    ScalarFadeFrameHandlers handlers()
    {
        // The handlers hold `this`, so the fixture has to outlive the frame. `isCurrent` reads the
        // flag at each call, which lets a test supersede the transition between two messages.
        ScalarFadeFrameHandlers on;
        on.isCurrent = [this] { return current; };
        on.sender = Sender::snapshotMorph;
        on.unencodable = [this](const std::string& error) { errors.push_back("unencodable: " + error); };
        on.messageCompleted = [this](const ComparisonSnapshotMorphMessage& message,
                                     const std::optional<std::string>& error, bool failed) {
            if (failed)
                errors.push_back(message.label + ": " + error.value_or(""));
            // False tells the send to stop after a failure.
            return !failed;
        };
        on.frameSent = [this](const PCMEffect& effect, Seconds, const std::vector<ComparisonSnapshotMorphMessage>& m) {
            framesSent.push_back(effect.name + " · " + std::to_string(m.size()));
        };
        return on;
    }

    FakeSessionContext context;
    FakeTransitionsHost fadesLink;
    ScalarFades fades{context, fadesLink};
    // Only this host gets the clock, so the `at` times of its messages can be compared.
    FakeTransitionsHost link{&context};
    PacedScalarSend send{context, link, fades};
    ComparisonSnapshotMorphPlan plan;
    bool current = true;
    std::vector<std::string> errors;
    std::vector<std::string> framesSent;
};

TEST(PacedScalarSend, EachMessageWaitsForThePreviousOnesCompletionAndItsSlotOnTheLink)
{
    Fixture f;
    const double slot = f.plan.timing.messageInterval;
    const Seconds start = f.context.now();
    f.send.sendFrame(f.plan, f.plan.start, 1, f.handlers());
    EXPECT_TRUE(f.link.sent.empty()) << "the first message goes on the next turn";
    // Runs what is due now without moving the time.
    f.context.advance(0);
    ASSERT_EQ(f.link.sent.size(), 1u);
    EXPECT_TRUE(f.fades.mayBeSending(Sender::snapshotMorph));

    // Three slots pass in vain: an elapsed slot does not replace a completion.
    f.context.advance(3 * slot);
    EXPECT_EQ(f.link.sent.size(), 1u) << "the first message has not completed";
    f.link.sent[0].completed(std::nullopt);
    ASSERT_EQ(f.link.sent.size(), 2u) << "its slot has passed: the next goes at once";
    EXPECT_EQ(f.link.sent[1].at, start + 3 * slot);

    f.link.sent[1].completed(std::nullopt);
    EXPECT_EQ(f.link.sent.size(), 2u) << "the next waits for its slot";
    f.context.advance(slot);
    ASSERT_EQ(f.link.sent.size(), 3u);
    // The slot counts from when the second message really went. With slots of 10 ms the messages
    // go at 0, 30 and 40 ms; the third does not catch up with its place at 20 ms.
    EXPECT_NEAR(f.link.sent[2].at, start + 4 * slot, 1e-9);
    EXPECT_TRUE(f.link.sent[2].last);
    EXPECT_FALSE(f.link.sent[1].last);
    EXPECT_TRUE(f.framesSent.empty());
    f.link.sent[2].completed(std::nullopt);
    EXPECT_EQ(f.framesSent, std::vector<std::string>{"Target · 3"});
    EXPECT_FALSE(f.fades.mayBeSending(Sender::snapshotMorph));
    EXPECT_TRUE(f.errors.empty());
}

TEST(PacedScalarSend, MessagesThatCompleteInsideTheSendGoOnePerSlot)
{
    Fixture f;
    // The completion now runs before `sendScalarMessage` has returned, so the send must not answer
    // it by putting the next message out at once.
    f.link.completesAtOnce = true;
    f.send.sendFrame(f.plan, f.plan.start, 1, f.handlers());
    f.context.advance(1);
    ASSERT_EQ(f.link.sent.size(), 3u);
    const double slot = f.plan.timing.messageInterval;
    EXPECT_NEAR(f.link.sent[1].at - f.link.sent[0].at, slot, 1e-9);
    EXPECT_NEAR(f.link.sent[2].at - f.link.sent[1].at, slot, 1e-9);
    EXPECT_EQ(f.framesSent.size(), 1u);
}

TEST(PacedScalarSend, AFrameEndsEarlyWhenAMessageFailsNeverCompletesOrTheTransitionIsOver)
{
    struct Case {
        std::string what;
        std::function<void(Fixture&)> during;
        std::vector<std::string> errors;
    };
    // The superseded case completes without an error: the frame stops because `isCurrent` is
    // false, and nothing is reported.
    const Case cases[] = {
        {"a failed message",
         [](Fixture& f) { f.link.sent[0].completed(std::string("port closed")); },
         {"Type 2 #0: port closed"}},
        {"a message that never completes",
         [](Fixture& f) { f.context.advance(f.context.sessionTimings.scalarMessageCompletionTimeout); },
         {"Type 2 #0: MIDI did not complete Type 2 #0 within the scalar send window"}},
        {"a superseded transition",
         [](Fixture& f) {
             f.current = false;
             f.link.sent[0].completed(std::nullopt);
         },
         {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.send.sendFrame(f.plan, f.plan.start, 1, f.handlers());
        f.context.advance(0);
        ASSERT_EQ(f.link.sent.size(), 1u);
        c.during(f);
        // For the message that timed out this is its first completion, for the other cases a
        // second one.
        f.link.sent[0].completed(std::nullopt); // a late completion changes nothing
        // Long enough for a message that was still scheduled to show up.
        f.context.advance(10);
        EXPECT_EQ(f.link.sent.size(), 1u) << c.what;
        EXPECT_EQ(f.errors, c.errors) << c.what;
        EXPECT_TRUE(f.framesSent.empty()) << c.what;
        EXPECT_FALSE(f.fades.mayBeSending(Sender::snapshotMorph)) << c.what;
    }
}

TEST(PacedScalarSend, AFrameThatCannotBeEncodedOrIsNoLongerWantedSendsNothing)
{
    Fixture f;
    // The host throws this text from `frameMessages`. It reaches `unencodable` inside `sendFrame`,
    // so the clock need not move.
    f.link.unencodable = "value out of range";
    f.send.sendFrame(f.plan, f.plan.start, 1, f.handlers());
    EXPECT_EQ(f.errors, std::vector<std::string>{"unencodable: value out of range"});

    Fixture g;
    // A frame that is not wanted from the outset ends silently, unlike one that cannot be encoded.
    g.current = false;
    g.send.sendFrame(g.plan, g.plan.start, 1, g.handlers());
    g.context.advance(1);
    EXPECT_TRUE(g.link.sent.empty());
    EXPECT_TRUE(g.errors.empty());

    Fixture h;
    h.link.messages.clear();
    h.send.sendFrame(h.plan, h.plan.start, 1, h.handlers());
    EXPECT_EQ(h.framesSent, std::vector<std::string>{"Target · 0"}) << "a frame without changes is sent at once";
}

} // namespace
} // namespace ostrel
