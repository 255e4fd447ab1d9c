/*
 * Drives an emulated device through the real transport and message decoder, on a clock that moves
 * only when a test advances it. A test encodes a request, and Session sends it and advances the
 * queue. The device's answer comes back through the SysEx handler into replies, or into errors
 * when decoding throws. Replies are timed on the queue, so an expectation means something only
 * once the reply delay has passed.
 */
#include "emulator/VOR91Emulator.h"
#include "midi/AnyPCM91Transport.h"
#include "midi/MIDIRouteRoundTripVerifier.h"
#include "platform/ManualMainQueue.h"
#include "protocol/PCM91Message.h"
#include "protocol/PCM91SysEx.h"
#include "protocol/PCMProtocolError.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;

// The session's side in miniature: one transport, every reply decoded as it arrives.
struct Session {
    ManualMainQueue& queue;
    AnyPCM91Transport transport;
    std::vector<PCM91Message> replies;
    std::vector<std::string> errors;

    Session(ManualMainQueue& q, std::shared_ptr<PCM91TransportProtocol> base) : queue(q), transport(std::move(base))
    {
        // The handler captures this, so a Session must stay where it was built. Replies keep their
        // order of arrival, which the tests rely on when they index them.
        transport.setOnSysEx([this](const Bytes& m) {
            try {
                replies.push_back(PCM91SysEx::decode(m));
            } catch (const std::exception& e) {
                errors.push_back(e.what());
            }
        });
    }
    // Sends, then moves the clock by wait. The default of 0.1 covers the 0.005 reply delay that
    // the fault test restores; 0.49 against a delay of 0.5 leaves the reply pending.
    void ask(const Bytes& request, Seconds wait = 0.1)
    {
        transport.send(request);
        queue.advance(wait);
    }
};
} // namespace

TEST(VOR91Emulator, ASessionReadsTheEditBufferAndProvesTheRouteThroughTheTransport)
{
    ManualMainQueue queue;
    VOR91Emulator device(queue, 5);
    device.currentEditBuffer = VOR91Emulator::makeEffect("Plate Room", 3);
    Session session(queue, device.transport());

    auto verifier = MIDIRouteRoundTripVerifier::create(
        3.5, [&](Bytes probe, MIDISendCompletion done) { session.transport.send(std::move(probe), std::move(done)); },
        MIDIRouteRoundTripVerifier::mainQueueScheduler(queue));
    // The new handler replaces the session's own, so the old one is fetched and called first;
    // without that call replies would stay empty while the verifier still worked.
    auto previous = session.transport.onSysEx();
    session.transport.setOnSysEx([&, previous](const Bytes& m) {
        previous(m);
        verifier->receive(m);
    });
    verifier->bind(*session.transport.selectedSourceID(), *session.transport.selectedDestinationID(), false);
    ASSERT_TRUE(verifier->start(5));
    session.ask(PCM91SysEx::requestCurrentEditBuffer(5, PCMProductID::pcm91));

    EXPECT_EQ(verifier->state(), MIDIRouteVerificationState::verified);
    // Two replies: the answer to the verifier's probe comes first because start ran before ask,
    // and the requested dump is second, hence index 1.
    ASSERT_EQ(session.replies.size(), 2u);
    const auto* dump = std::get_if<PCMSingleEffectDump>(&session.replies[1]);
    ASSERT_NE(dump, nullptr);
    EXPECT_TRUE(dump->isCurrentEditBuffer());
    EXPECT_EQ(dump->header.deviceID, 5);
    EXPECT_EQ(dump->effect, device.currentEditBuffer);
    EXPECT_EQ(session.transport.lastReceivedByteCount(), 2345);
}

TEST(VOR91Emulator, ParameterWritesChangeWhatTheDeviceReportsNext)
{
    ManualMainQueue queue;
    VOR91Emulator device(queue);
    Session session(queue, device.transport());
    // Offset 7 of the patchable set lands in type1Parameters[7], offset 2 of the non-patchable set
    // in type2Parameters[2]; the dump requested afterwards shows both.
    session.ask(PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::patchable, 7, false, 300));
    session.ask(PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::nonPatchable, 2, false, 9));
    EXPECT_TRUE(session.replies.empty()); // writes are not answered
    session.ask(PCM91SysEx::requestCurrentEditBuffer(0, PCMProductID::pcm91));
    ASSERT_EQ(session.replies.size(), 1u);
    const auto& effect = std::get<PCMSingleEffectDump>(session.replies[0]).effect;
    EXPECT_EQ(effect.type1Parameters[7].absoluteValue(), 300);
    EXPECT_EQ(effect.type2Parameters[2], 9);

    // An offset the effect does not have is refused.
    session.ask(PCM91SysEx::parameterValueMessage(0, PCMProductID::pcm91, PCMParameterType::patchable, 100, false, 1));
    // The count goes from 1 to 2: a refused write is answered with a failure, although an accepted
    // one gets no reply.
    ASSERT_EQ(session.replies.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<PCMFailure>(session.replies[1]));
}

TEST(VOR91Emulator, AnswersTheCatalogueItKnowsAndRefusesTheRest)
{
    ManualMainQueue queue;
    VOR91Emulator device(queue);
    device.programs[{9, 3}] = VOR91Emulator::makeEffect("My Hall", 2);
    Session session(queue, device.transport());

    session.ask(PCM91SysEx::requestSystemConfiguration(0, PCMProductID::pcm91));
    session.ask(PCM91SysEx::requestEffectInformation(0, PCMProductID::pcm91, 9, 3));
    session.ask(PCM91SysEx::requestEffect(0, PCMProductID::pcm91, 9, 3));
    session.ask(PCM91SysEx::requestEffect(0, PCMProductID::pcm91, 10, 0)); // an empty slot
    session.ask(PCM91SysEx::requestCurrentEditBuffer(6, PCMProductID::pcm91)); // another device
    session.ask(PCM91SysEx::requestCurrentEditBuffer(0, PCMProductID::pcm90)); // another model
    // Six requests give four replies: configuration, information, effect, and a failure for the
    // empty slot. The last two, for device 6 and for the other model, meet silence rather than a
    // failure.
    ASSERT_EQ(session.replies.size(), 4u);
    const auto& configuration = std::get<PCMSystemConfiguration>(session.replies[0]);
    EXPECT_EQ(configuration.banks.size(), 11u);
    EXPECT_EQ(configuration.algorithmIDs, device.algorithmIDs);
    const auto& information = std::get<PCMEffectInformation>(session.replies[1]);
    EXPECT_EQ(information.programName, "My Hall");
    EXPECT_EQ(information.algorithmName, "Algorithm 2");
    EXPECT_EQ(std::get<PCMSingleEffectDump>(session.replies[2]).effect.name, "My Hall");
    EXPECT_TRUE(std::holds_alternative<PCMFailure>(session.replies[3]));

    // A dump sent to a register is stored there.
    session.ask(PCM91SysEx::singleEffectDump(VOR91Emulator::makeEffect("Stored", 4), 0, PCMProductID::pcm91, 10, 1));
    // at throws when the key is missing, so a dump that was not stored fails the test instead of
    // creating a default entry.
    EXPECT_EQ(device.programs.at({10, 1}).name, "Stored");
}

TEST(VOR91Emulator, FaultsShowOnTheWireAsTheyWouldFromARealDevice)
{
    ManualMainQueue queue;
    VOR91Emulator device(queue);
    Session session(queue, device.transport());
    const auto request = PCM91SysEx::requestCurrentEditBuffer(0, PCMProductID::pcm91);

    device.replyDelay = 0.5;
    session.ask(request, 0.49);
    EXPECT_TRUE(session.replies.empty());
    queue.advance(0.01);
    EXPECT_EQ(session.replies.size(), 1u);
    device.replyDelay = 0.005;

    // Each fault is armed for one reply and used up by the next request, so the cases below do not
    // overlap.
    device.dropNextReplies(1);
    session.ask(request);
    EXPECT_EQ(session.replies.size(), 1u);

    device.corruptNextChecksums(1);
    session.ask(request);
    ASSERT_EQ(session.errors.size(), 1u);
    EXPECT_NE(session.errors[0].find("hecksum"), std::string::npos) << session.errors[0];

    device.truncateNextReplies(1);
    session.ask(request);
    EXPECT_EQ(session.replies.size(), 1u);
    EXPECT_TRUE(session.transport.isReceivingSysEx()); // half a dump, waiting for the rest

    device.disconnect();
    EXPECT_FALSE(session.transport.isRouteBound());
    session.ask(request);
    // Four requests had reached the device: the delayed, dropped, corrupted and truncated ones.
    // Those faults touch the reply, not the reception, so they count; the request sent while
    // unplugged does not.
    EXPECT_EQ(device.received.size(), 4u); // an unplugged device hears nothing
    device.reconnect();
    session.ask(request);
    EXPECT_EQ(session.replies.size(), 2u); // the new F0 discarded the cut-off dump
}
