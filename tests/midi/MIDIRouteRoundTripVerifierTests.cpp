/*
 * Runs the route verifier with a virtual clock and a send function that only stores the probe, so
 * each test plays the other end itself: it answers with a reply, a send result or silence. Binding
 * opens a generation, start sends at most one probe in it, and the outcome moves the state to
 * verified or unresponsive. What belongs to an older generation has no effect. Callbacks are
 * logged as text in one list, which checks their order as well as their content.
 */
#include "midi/MIDIRouteRoundTripVerifier.h"
#include "midi/MIDITransportError.h"
#include "platform/ManualMainQueue.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;

// Builds a complete reply around the four bytes the cases vary. 0x1A is the same code that the
// probe carries after 0x7F, and bank and program must repeat those of the probe to match. The two
// names are fixed, and no test compares them.
Bytes effectInformation(uint8_t product, uint8_t device, uint8_t bank, uint8_t program)
{
    Bytes m{0xF0, 0x06, product, device, 0x1A, bank, program};
    PCM91SysEx::appendLexiconASCII(m, "Concert Hall", 16);
    PCM91SysEx::appendLexiconASCII(m, "Deep Blue", 12);
    m.push_back(0xF7);
    return m;
}

// The scheduler made for the verifier works on the queue, and the send function fills both
// vectors, so these members must be declared before the verifier. The callbacks hold this, so a
// fixture must not be moved.
struct Fixture {
    ManualMainQueue queue;
    std::vector<Bytes> probes;
    std::vector<MIDISendCompletion> completions;
    std::vector<std::string> events;
    std::shared_ptr<MIDIRouteRoundTripVerifier> verifier = MIDIRouteRoundTripVerifier::create(
        3.5,
        [this](Bytes probe, MIDISendCompletion done) {
            // Nothing leaves the fixture. The completion is kept beside its probe at the same
            // index, and a test that never calls it leaves the send unreported.
            probes.push_back(std::move(probe));
            completions.push_back(std::move(done));
        },
        MIDIRouteRoundTripVerifier::mainQueueScheduler(queue));

    Fixture()
    {
        verifier->onStateChange = [this](MIDIRouteVerificationState s) {
            events.push_back("state " + std::to_string(int(s)));
        };
        verifier->onVerified = [this](uint64_t g) { events.push_back("verified " + std::to_string(g)); };
        verifier->onFailure = [this](uint64_t g, const MIDIRouteVerificationFailure& f) {
            // The text holds the generation, the kind as a number and the message; the seconds
            // follow for a time-out alone. "failed 1 1 3.500000" is generation 1, kind 1, an empty
            // message and the time-out with the six decimals of std::to_string.
            events.push_back("failed " + std::to_string(g) + " " + std::to_string(int(f.kind)) + " " + f.message +
                             (f.kind == MIDIRouteVerificationFailure::Kind::timedOut ? std::to_string(f.seconds) : ""));
        };
    }
    // Binds until the verifier reaches the generation.
    void bindAt(uint64_t generation)
    {
        // The first binding of a fresh verifier gives generation 1. After that the pair is the
        // same, so each further step has to be forced; unforced, the loop would never end.
        verifier->bind("in", "out", false);
        while (verifier->generation() < generation)
            verifier->bind("in", "out", true);
        // The tests compare the whole event list, so the state change caused by binding has to go.
        events.clear();
    }
};
constexpr int awaiting = int(MIDIRouteVerificationState::awaitingRoundTrip);
constexpr int verified = int(MIDIRouteVerificationState::verified);
constexpr int unresponsive = int(MIDIRouteVerificationState::unresponsive);
} // namespace

TEST(MIDIRouteRoundTripVerifierDeathTest, ATimeOutOfZeroIsAProgrammingError)
{
    // The death test runs the statement in a child process, so the test run survives the abort;
    // the empty pattern accepts whatever is printed.
    EXPECT_DEATH(MIDIRouteRoundTripVerifier::create(0, {}, {}), "");
}

TEST(MIDIRouteRoundTripVerifier, BindingTheSamePairAgainChangesNothingUnlessForced)
{
    Fixture f;
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::unbound);
    EXPECT_EQ(f.verifier->bind("in", "out", false), 1u);
    EXPECT_EQ(f.verifier->bind("in", "out", false), 1u);
    EXPECT_EQ(f.verifier->bind("in", "out", true), 2u);
    EXPECT_EQ(f.events, std::vector<std::string>{"state " + std::to_string(awaiting)}); // told once
    // Unbinding raises the generation as well, from 2 to 3, which makes late events of the old
    // binding stale.
    f.verifier->unbind();
    EXPECT_EQ(f.verifier->generation(), 3u);
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::unbound);
}

TEST(MIDIRouteRoundTripVerifier, SuccessiveBindingsWalkThroughTheFactorySlots)
{
    // The slot is (generation - 1) modulo 450, with 50 programs to a bank. Generation 99 gives
    // slot 98, so bank 1, program 48; 450 gives the last slot, bank 8, program 49; and 451 wraps
    // round to 0, 0.
    struct Case { uint64_t generation; uint8_t bank, program; };
    for (auto c : {Case{1, 0, 0}, Case{50, 0, 49}, Case{51, 1, 0}, Case{99, 1, 48}, Case{450, 8, 49}, Case{451, 0, 0}}) {
        Fixture f;
        f.bindAt(c.generation);
        EXPECT_TRUE(f.verifier->start(0x21));
        ASSERT_EQ(f.probes.size(), 1u);
        EXPECT_EQ(f.probes[0], (Bytes{0xF0, 0x06, 0x11, 0x21, 0x7F, 0x1A, c.bank, c.program, 0, 0, 0, 0xF7}))
            << "generation " << c.generation;
        EXPECT_FALSE(f.verifier->start(0x21)); // one probe per generation
        EXPECT_EQ(f.probes.size(), 1u);
    }
}

TEST(MIDIRouteRoundTripVerifier, OnlyTheMatchingReplyFromTheAskedDeviceProvesTheRoute)
{
    struct Case {
        std::string what;
        uint8_t requested;
        Bytes reply;
        bool proves;
    };
    // Generation 1 asks for bank 0, program 0, so a reply naming program 1 cannot count. Device
    // 127 matches both ways: as the sender of a reply and as the device asked.
    const Case cases[] = {
        {"the asked device", 5, effectInformation(0x11, 5, 0, 0), true},
        {"a device answering as 127", 5, effectInformation(0x11, 127, 0, 0), true},
        {"another device", 5, effectInformation(0x11, 6, 0, 0), false},
        {"any device when asked as 127", 127, effectInformation(0x11, 9, 0, 0), true},
        {"a PCM 90", 5, effectInformation(0x08, 5, 0, 0), false},
        {"another program", 5, effectInformation(0x11, 5, 0, 1), false},
        {"a parameter message", 5, {0xF0, 0x06, 0x11, 0x05, 0x0B, 1, 5, 0, 3, 0, 0, 1, 0xF7}, false},
        {"undecodable bytes", 5, {0xF0, 0x06, 0x11, 0x05, 0x1A, 0x00, 0xF7}, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.bindAt(1);
        ASSERT_TRUE(f.verifier->start(c.requested));
        // The return value says whether the bytes proved the route. A reply that does not match
        // leaves the state awaiting instead of failing it.
        EXPECT_EQ(f.verifier->receive(c.reply), c.proves) << c.what;
        EXPECT_EQ(f.verifier->state(),
                  c.proves ? MIDIRouteVerificationState::verified : MIDIRouteVerificationState::awaitingRoundTrip)
            << c.what;
        if (c.proves) {
            EXPECT_EQ(f.events, (std::vector<std::string>{"state " + std::to_string(verified), "verified 1"}));
        }
    }
}

TEST(MIDIRouteRoundTripVerifier, SilenceFailsTheRouteAfterTheTimeOut)
{
    Fixture f;
    f.bindAt(1);
    ASSERT_TRUE(f.verifier->start(5));
    f.queue.advance(3.49);
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::awaitingRoundTrip);
    // 3.49 and 0.01 seconds together reach the limit of 3.5.
    f.queue.advance(0.01);
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::unresponsive);
    EXPECT_EQ(f.events, (std::vector<std::string>{"state " + std::to_string(unresponsive), "failed 1 1 3.500000"}));
    EXPECT_FALSE(f.verifier->receive(effectInformation(0x11, 5, 0, 0))); // too late
}

TEST(MIDIRouteRoundTripVerifier, AFailedSendFailsAtOnceAndTheTimerThenFindsNothing)
{
    Fixture f;
    f.bindAt(1);
    ASSERT_TRUE(f.verifier->start(5));
    // The clock has not moved, so the failure comes from the completion alone. Its kind is 0, with
    // the text of the send error.
    f.completions[0](MIDISendResult::failure(MIDITransportError::destinationNotSelected()));
    EXPECT_EQ(f.events, (std::vector<std::string>{"state " + std::to_string(unresponsive),
                                                  "failed 1 0 Select a MIDI output endpoint first."}));
    // This passes the 3.5 seconds of the probe's timer. The route has failed already, so no second
    // failure is reported.
    f.queue.advance(5);
    EXPECT_EQ(f.events.size(), 2u);
}

TEST(MIDIRouteRoundTripVerifier, EventsOfAnOlderBindingDoNothing)
{
    Fixture f;
    f.bindAt(1);
    ASSERT_TRUE(f.verifier->start(5));
    // No force is needed, because a different pair always opens a new generation. The state was
    // awaiting and stays so, which is why even this binding logs no event.
    f.verifier->bind("in", "other out", false); // generation 2, the old probe orphaned
    f.completions[0](MIDISendResult::failure(MIDITransportError::destinationNotSelected()));
    f.queue.advance(5);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::awaitingRoundTrip);
}

TEST(MIDIRouteRoundTripVerifier, ABadBuildFailsTheRouteWithTheBuildersText)
{
    Fixture f;
    f.bindAt(1);
    // A device ID has to fit in seven bits. The probe cannot be built for 128, so start returns
    // false, nothing is sent, and the route fails at once with kind 0.
    EXPECT_FALSE(f.verifier->start(128));
    EXPECT_TRUE(f.probes.empty());
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[1], "failed 1 0 device ID value 128 is outside 0...127.");
}

TEST(MIDIRouteRoundTripVerifier, NoDataReportsAndRecoveryMoveOnlyTheCurrentRoute)
{
    Fixture f;
    f.bindAt(1);
    f.verifier->reportConfirmedRequestReturnedNoData(1); // still awaiting: nothing
    ASSERT_TRUE(f.verifier->start(5));
    ASSERT_TRUE(f.verifier->receive(effectInformation(0x11, 5, 0, 0)));
    f.events.clear();
    // The current generation is 1, so a report for 0 leaves the proven route alone.
    f.verifier->reportConfirmedRequestReturnedNoData(0); // stale
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::verified);
    // Recovery takes back the proof within the same generation and calls onStateChange but not
    // onFailure.
    f.verifier->invalidateForExplicitRecovery();
    EXPECT_EQ(f.events, std::vector<std::string>{"state " + std::to_string(unresponsive)}); // no failure report
    EXPECT_EQ(f.verifier->generation(), 1u);
    // The pair and the generation are unchanged, so an unforced bind does not open a new attempt.
    EXPECT_EQ(f.verifier->bind("in", "out", false), 1u); // same pair stays unresponsive
    EXPECT_EQ(f.verifier->state(), MIDIRouteVerificationState::unresponsive);

    Fixture g;
    g.bindAt(1);
    g.verifier->start(5);
    g.verifier->receive(effectInformation(0x11, 5, 0, 0));
    g.events.clear();
    // The same report that did nothing while awaiting fails a verified route. Its kind is 2 and
    // its message is empty, hence the space at the end of the expected text.
    g.verifier->reportConfirmedRequestReturnedNoData(1);
    EXPECT_EQ(g.events, (std::vector<std::string>{"state " + std::to_string(unresponsive), "failed 1 2 "}));

    Fixture h;
    h.verifier->invalidateForExplicitRecovery(); // unbound: nothing
    EXPECT_TRUE(h.events.empty());
}
