/*
 * Checks that the type-erased transport passes calls, changes and errors through to the transport
 * it wraps, and adds a hook ahead of SysEx sends. A minimal base transport records what arrives
 * and answers with values the test sets. Changes made on the base travel through its change signal
 * to the wrapper's own signal, and the connection between them must end with the wrapper.
 */
#include "midi/AnyPCM91Transport.h"
#include "midi/MIDITransportError.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
// A light transport: only the members without a default, so the defaults show.
class LightTransport : public PCM91TransportProtocol {
public:
    // Published members report to the object given as their owner, so assigning to them raises
    // this transport's change signal.
    Published<bool> ready{this, false};
    Published<std::string> status{this, "idle"};
    std::vector<std::vector<uint8_t>> sent;
    // Given to the completion of each plain send, so a test sets it beforehand to simulate a
    // failure.
    MIDISendResult result;
    MIDIMessageCallback sysEx, channel;

    std::vector<MIDIEndpointDescriptor> sources() const override { return {}; }
    std::vector<MIDIEndpointDescriptor> destinations() const override { return {}; }
    std::optional<std::string> selectedSourceID() const override { return std::nullopt; }
    std::optional<std::string> selectedDestinationID() const override { return std::nullopt; }
    std::string statusText() const override { return status; }
    bool bleAutoReconnectEnabled() const override { return false; }
    void setBleAutoReconnectEnabled(bool) override {}
    std::string bleConnectionStatus() const override { return {}; }
    bool isRoutingReady() const override { return ready; }
    int64_t lastReceivedByteCount() const override { return 0; }
    int64_t lastSentByteCount() const override { return 0; }
    // The three totals differ, so a wrapper that mixed up two of them would be noticed.
    int64_t totalRawBytesReceived() const override { return 11; }
    int64_t totalPacketsReceived() const override { return 12; }
    int64_t totalSysExMessagesReceived() const override { return 13; }
    int64_t bufferedSysExByteCount() const override { return 0; }
    bool isReceivingSysEx() const override { return false; }
    std::vector<uint8_t> lastReceivedSysEx() const override { return {}; }
    std::vector<uint8_t> lastReceivedChannelMessage() const override { return {}; }
    std::vector<uint8_t> lastSentSysEx() const override { return {}; }
    std::vector<uint8_t> lastSentChannelMessages() const override { return {}; }
    MIDIMessageCallback onSysEx() const override { return sysEx; }
    void setOnSysEx(MIDIMessageCallback c) override { sysEx = std::move(c); }
    MIDIMessageCallback onChannelMessage() const override { return channel; }
    void setOnChannelMessage(MIDIMessageCallback c) override { channel = std::move(c); }
    void refreshEndpoints() override {}
    void reconnectBluetoothMIDI() override {}
    // Throws for any argument, which lets a test see whether the wrapper lets exceptions through.
    void selectSource(const std::optional<std::string>&) override { throw MIDITransportError::sourceNotFound(); }
    void selectDestination(const std::optional<std::string>&) override {}
    // Records the message first and then completes at once, on the caller's stack. The completion
    // may be empty, and calling an empty std::function would throw, hence the check.
    void send(std::vector<uint8_t> message, MIDISendCompletion completion) override
    {
        sent.push_back(std::move(message));
        if (completion)
            completion(result);
    }
    // Leaves no entry in `sent`, so that list counts plain sends alone.
    void sendProgramSelection(uint8_t, uint8_t, int64_t, MIDISendCompletion completion) override
    {
        if (completion)
            completion({});
    }
};
} // namespace

TEST(AnyPCM91Transport, ReannouncesEveryChangeOfTheBaseBeforeItIsVisible)
{
    auto base = std::make_shared<LightTransport>();
    AnyPCM91Transport transport(base);
    std::vector<std::string> seenStatus;
    // Reading the status inside the handler shows when the signal comes. The first change is
    // announced while the old value "idle" is still readable; the second change is to `ready`,
    // when the status is already "busy". A signal sent after the assignment would give "busy"
    // twice.
    auto sub = transport.objectWillChange().connect([&] { seenStatus.push_back(transport.statusText()); });
    base->status = "busy";
    base->ready = true;
    EXPECT_EQ(seenStatus, (std::vector<std::string>{"idle", "busy"}));
    EXPECT_EQ(transport.statusText(), "busy");
}

// The wrapper makes exactly one connection to its base and takes it back on destruction. The base
// lives on through the test's own pointer, so a connection left behind would still be called.
TEST(AnyPCM91Transport, StopsReannouncingOnceGone)
{
    auto base = std::make_shared<LightTransport>();
    auto transport = std::make_unique<AnyPCM91Transport>(base);
    EXPECT_EQ(base->objectWillChange().connectionCount(), 1u);
    transport.reset();
    EXPECT_EQ(base->objectWillChange().connectionCount(), 0u);
    base->status = "after"; // must not reach a destroyed wrapper
}

TEST(AnyPCM91Transport, TheSysExHookSeesEachSysExSendFirstButNoProgramSelection)
{
    auto base = std::make_shared<LightTransport>();
    base->result = MIDISendResult::failure(MIDITransportError::destinationNotSelected());
    AnyPCM91Transport transport(base);
    std::vector<std::string> order;
    // Noting how many messages the base holds proves the order: 0 before the first send and 1
    // before the second, so the hook runs ahead of each delivery.
    transport.onWillSendSysEx = [&](const std::vector<uint8_t>& m) {
        order.push_back("hook " + std::to_string(m.size()) + " base saw " + std::to_string(base->sent.size()));
    };
    std::vector<std::string> errors;
    transport.send({0xF0, 0xF7}, [&](const MIDISendResult& r) { errors.push_back(r.errorDescription()); });
    // Passes an empty completion, so the failure set above is reported only once, by the first
    // send.
    transport.sendPacedScalar({0xF0, 0x01, 0xF7}, false, {});
    transport.sendProgramSelection(1, 5, 16, {});
    EXPECT_EQ(order, (std::vector<std::string>{"hook 2 base saw 0", "hook 3 base saw 1"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"Select a MIDI output endpoint first."}));
    EXPECT_EQ(base->sent.size(), 2u); // the default paced send is a plain send
}

// The light transport overrides none of the members asked here apart from the three counters.
// Bound and verified therefore have to follow isRoutingReady(), and the exact totals have to
// return the ordinary ones.
TEST(AnyPCM91Transport, DefaultsFollowTheImplementationsOwnMembers)
{
    auto base = std::make_shared<LightTransport>();
    AnyPCM91Transport transport(base);
    EXPECT_FALSE(transport.isRouteBound());
    EXPECT_EQ(transport.routeVerificationState(), MIDIRouteVerificationState::unbound);
    // Changed on the base after wrapping, so the answers must be worked out on each call and not
    // kept from construction.
    base->ready = true;
    EXPECT_TRUE(transport.isRouteBound());
    EXPECT_EQ(transport.routeVerificationState(), MIDIRouteVerificationState::verified);
    EXPECT_EQ(transport.selectedDestinationLinkKind(), MIDIOutputLinkKind::unknown);
    EXPECT_EQ(transport.inputFramingDiagnostics(), "route=unspecified");
    EXPECT_EQ(transport.exactTotalRawBytesReceived(), 11);
    EXPECT_EQ(transport.exactTotalPacketsReceived(), 12);
    EXPECT_EQ(transport.exactTotalSysExMessagesReceived(), 13);
    EXPECT_EQ(transport.routeVerificationGeneration(), 0u);
    EXPECT_TRUE(transport.connectionStatusHistory().empty());
}

TEST(AnyPCM91Transport, CallbacksAndErrorsPassThroughToTheBase)
{
    auto base = std::make_shared<LightTransport>();
    AnyPCM91Transport transport(base);
    int calls = 0;
    transport.setOnSysEx([&](const std::vector<uint8_t>&) { ++calls; });
    // Must hold before the next line, since calling an empty callback would throw.
    ASSERT_TRUE(base->sysEx);
    // Fetches the callback back through the wrapper, so both setter and getter are covered.
    transport.onSysEx()({0xF0, 0xF7});
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(transport.selectSource("gone"), MIDITransportError);
}
