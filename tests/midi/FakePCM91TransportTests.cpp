/*
 * Drives the fake transport through its public calls and checks what a client can read back: route
 * binding, recorded sends, reassembled input and the simulated route proof. Time comes from a
 * manual main queue, so delayed completions and deliveries run when a test advances that queue,
 * while undelayed ones have run by the time the call returns. State carries over from step to step
 * within a test, so generations, counts and buffered bytes depend on the order of the calls.
 */
#include "midi/FakePCM91Transport.h"
#include "midi/MIDITransportError.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;
}

TEST(FakePCM91Transport, StartsConnectedOrNot)
{
    ManualMainQueue queue;
    auto idle = FakePCM91Transport::create(queue, false);
    EXPECT_FALSE(idle->isRouteBound());
    // Binding and verification are separate here: an idle fake reads as verified yet is not ready,
    // so readiness cannot be taken from the verification state alone.
    EXPECT_EQ(idle->routeVerificationState(), MIDIRouteVerificationState::verified);
    EXPECT_FALSE(idle->isRoutingReady());
    EXPECT_EQ(idle->statusText(), "Fake MIDI ready");
    EXPECT_EQ(idle->routeVerificationGeneration(), 0u);

    // Being created connected counts as the first binding, which is why this one starts at
    // generation 1 and the idle one at 0.
    auto connected = FakePCM91Transport::create(queue, true);
    EXPECT_EQ(connected->selectedSourceID(), "fake-input");
    EXPECT_EQ(connected->selectedDestinationID(), "fake-output");
    EXPECT_EQ(connected->routeVerificationGeneration(), 1u);
    EXPECT_TRUE(connected->isRoutingReady());

    connected->setConnected(true); // no change of bound-ness, no new generation
    EXPECT_EQ(connected->routeVerificationGeneration(), 1u);
    // Losing the route is a change too, so the generation goes from 1 to 2. The state becomes
    // unbound, unlike that of the idle fake, which was never bound.
    connected->setConnected(false);
    EXPECT_EQ(connected->routeVerificationGeneration(), 2u);
    EXPECT_EQ(connected->routeVerificationState(), MIDIRouteVerificationState::unbound);
    EXPECT_EQ(connected->statusText(), "Fake MIDI disconnected");
}

TEST(FakePCM91Transport, RecordsSendsAndCompletesThemWithTheResultOfTheirTime)
{
    // The clock starts at 10 seconds so that the enqueue stamp has a value to recognise: 10.0 s is
    // 10'000'000'000 ns.
    ManualMainQueue queue(10.0);
    auto t = FakePCM91Transport::create(queue, true);
    std::vector<std::string> outcomes;
    auto record = [&](const MIDISendResult& r) { outcomes.push_back(r.succeeded() ? "ok" : r.errorDescription()); };

    t->send({0xF0, 0x01, 0xF7}, record);
    EXPECT_EQ(outcomes, std::vector<std::string>{"ok"}); // at once, before send returns
    EXPECT_EQ(t->sentSysExEnqueueNanoseconds(), std::vector<uint64_t>{10'000'000'000});
    EXPECT_EQ(t->lastSentByteCount(), 3);

    // With false, the send stays out of the last-sent values: they still describe the first
    // message with its 3 bytes, not this one with 4. The list of sent messages grows to 2 all the
    // same.
    t->sendPacedScalar({0xF0, 0x02, 0x02, 0xF7}, false, record);
    EXPECT_EQ(t->lastSentSysEx(), (Bytes{0xF0, 0x01, 0xF7})); // no telemetry
    EXPECT_EQ(t->lastSentByteCount(), 3);
    EXPECT_EQ(t->sentSysEx().size(), 2u);

    // The failure is set before the send and cleared right after it. The completion still reports
    // the failure, so the result is fixed when send is called and not read when the delay ends.
    t->sendResult = MIDISendResult::failure(MIDITransportError::destinationNotSelected());
    t->sendCompletionDelay = 0.2;
    t->send({0xF0, 0x03, 0xF7}, record);
    t->sendResult = {};
    // At 0.19 of 0.2 seconds the two outcomes are those of the earlier sends.
    queue.advance(0.19);
    EXPECT_EQ(outcomes.size(), 2u);
    t.reset(); // the completion still comes
    queue.advance(0.01);
    EXPECT_EQ(outcomes.back(), "Select a MIDI output endpoint first.");
}

TEST(FakePCM91Transport, ProgramSelectionsAreCheckedAndRecordedAsTheWireCarriesThem)
{
    ManualMainQueue queue;
    auto t = FakePCM91Transport::create(queue, true);
    std::vector<std::string> outcomes;
    auto record = [&](const MIDISendResult& r) { outcomes.push_back(r.succeeded() ? "ok" : r.errorDescription()); };
    // Channels count from 1, so channel 16 becomes the low nibble 0xF in 0xBF and 0xCF. The bank
    // goes first, as controller 0x20 with value 1, because a program change picks from the bank
    // selected before it.
    t->sendProgramSelection(1, 5, 16, record);
    EXPECT_EQ(t->lastSentChannelMessages(), (Bytes{0xBF, 0x20, 0x01, 0xCF, 0x05}));
    EXPECT_EQ(t->statusText(), "Fake MIDI ready");
    EXPECT_EQ(t->sentEvents().back(), (FakePCM91TransportEvent{FakePCM91TransportEvent::ProgramSelection{1, 5, 16}}));
    struct Case { uint8_t bank, program; int64_t channel; };
    // Each case is just outside one range: channels are 1...16, bank and program 0...127. A
    // refused selection still completes, with an error, but is not recorded, so one selection
    // remains in the end.
    for (auto c : {Case{0, 0, 0}, Case{0, 0, 17}, Case{128, 0, 1}, Case{0, 128, 1}})
        t->sendProgramSelection(c.bank, c.program, c.channel, record);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "The MIDI channel message contains an invalid channel or data byte.",
                                                  "The MIDI channel message contains an invalid channel or data byte.",
                                                  "The MIDI channel message contains an invalid channel or data byte.",
                                                  "The MIDI channel message contains an invalid channel or data byte."}));
    EXPECT_EQ(t->sentProgramSelections().size(), 1u);
}

TEST(FakePCM91Transport, ReassemblesIncomingSysExAndHoldsTheReceivingFlagWhileDeliveriesWait)
{
    ManualMainQueue queue;
    auto t = FakePCM91Transport::create(queue, true);
    std::vector<Bytes> delivered;
    t->setOnSysEx([&](const Bytes& m) { delivered.push_back(m); });
    // Without a closing 0xF7 the three bytes stay buffered and nothing is delivered.
    t->receiveFragment({0xF0, 0x06, 0x11});
    EXPECT_TRUE(t->isReceivingSysEx());
    EXPECT_EQ(t->bufferedSysExByteCount(), 3);
    EXPECT_TRUE(delivered.empty());
    t->receiveFragment({0x00, 0x7C, 0xF7});
    EXPECT_EQ(delivered, (std::vector<Bytes>{{0xF0, 0x06, 0x11, 0x00, 0x7C, 0xF7}}));
    EXPECT_FALSE(t->isReceivingSysEx());
    EXPECT_EQ(t->exactTotalPacketsReceived(), 2);
    EXPECT_EQ(t->totalSysExMessagesReceived(), 1);

    t->sysExDeliveryDelay = 0.05;
    // Both messages are complete after this one fragment, but their delivery waits 0.05 seconds.
    // The receiving flag covers that wait, so a client does not take the input for finished while
    // two messages are still to come.
    t->receiveFragment({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7});
    EXPECT_TRUE(t->isReceivingSysEx());
    EXPECT_EQ(delivered.size(), 1u);
    queue.advance(0.05);
    EXPECT_EQ(delivered.size(), 3u);
    EXPECT_FALSE(t->isReceivingSysEx());
}

TEST(FakePCM91Transport, DropsAMessageCutShortOnlyAfterItsSilence)
{
    ManualMainQueue queue;
    auto t = FakePCM91Transport::create(queue, true);
    std::vector<Bytes> delivered;
    t->setOnSysEx([&](const Bytes& m) { delivered.push_back(m); });
    t->receiveFragment({0xF0, 0x06, 0x11});
    queue.advance(1.0);
    EXPECT_EQ(t->discardStalledSysEx(1.5), 0);
    EXPECT_TRUE(t->isReceivingSysEx());
    // The silence now lasts exactly 1.5 seconds, which is enough: the limit is inclusive. The
    // return value is the number of bytes dropped.
    queue.advance(0.5);
    EXPECT_EQ(t->discardStalledSysEx(1.5), 3);
    EXPECT_FALSE(t->isReceivingSysEx());
    EXPECT_EQ(t->bufferedSysExByteCount(), 0);
    // The first three bytes are the tail of the dropped message. With no open message to end, they
    // are ignored, and the complete message behind them is delivered.
    t->receiveFragment({0x00, 0x7C, 0xF7, 0xF0, 0x01, 0xF7});
    EXPECT_EQ(delivered, (std::vector<Bytes>{{0xF0, 0x01, 0xF7}}));
}

TEST(FakePCM91Transport, SimulatedRouteProofFollowsItsControls)
{
    ManualMainQueue queue;
    auto t = FakePCM91Transport::create(queue, true);
    t->beginRouteRoundTripVerification(3); // verified already: no probe
    EXPECT_TRUE(t->routeVerificationDeviceIDs().empty());
    // A configuration change takes back the proof although the route stays bound: generation 1
    // becomes 2 and a new round trip is needed.
    t->routeVerificationConfigurationDidChange(4);
    EXPECT_EQ(t->routeVerificationGeneration(), 2u);
    EXPECT_EQ(t->routeVerificationState(), MIDIRouteVerificationState::awaitingRoundTrip);
    t->beginRouteRoundTripVerification(4); // one probe per awaiting period
    EXPECT_EQ(t->routeVerificationDeviceIDs(), Bytes{4});
    t->reportConfirmedRouteRequestReturnedNoData(1); // stale: only counted
    EXPECT_EQ(t->routeVerificationState(), MIDIRouteVerificationState::awaitingRoundTrip);
    // Generation 2 is the current one, so this report ends the wait. The counter includes the
    // stale report and reaches 2.
    t->reportConfirmedRouteRequestReturnedNoData(2);
    EXPECT_EQ(t->routeVerificationState(), MIDIRouteVerificationState::unresponsive);
    EXPECT_EQ(t->confirmedRouteNoDataReports(), 2);
    t->setMDBT01EndpointsAvailable(true);
    ASSERT_EQ(t->sources().size(), 1u);
    EXPECT_TRUE(t->sources()[0].isDirectBluetooth);
}
