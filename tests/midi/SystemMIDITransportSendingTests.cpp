/*
 * Sends SysEx and channel messages through the transport and checks what reaches the scripted
 * system or the Bluetooth connector, when, and what the caller is told. Results arrive through a
 * callback that the tests turn into text: "ok" or the error message. Time passes only when the
 * queue is advanced, so wire time and the gap between two messages can be measured exactly.
 * Several tests destroy the transport while a send is pending, because the caller must still get
 * an answer.
 */
#include "SystemMIDITransportFixture.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using Bytes = std::vector<uint8_t>;
const std::string invalidChannel = "The MIDI channel message contains an invalid channel or data byte.";
} // namespace

TEST(SystemMIDITransportSending, RefusesWhatCannotBeSentWithTheRightText)
{
    TransportFixture f;
    f.addUSB();
    f.start(false);
    std::vector<std::string> outcomes;
    // The same list collects outcomes from both fixtures in this test, so the last check looks
    // only at the newest entry.
    auto record = [&](const MIDISendResult& r) { outcomes.push_back(TransportFixture::outcome(r)); };
    const auto status = f.transport->statusText();
    f.transport->send({}, record);
    f.transport->selectDestination(std::nullopt);
    f.transport->send({0xF0, 0xF7}, record); // a usable output is listed: pick one
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Cannot send an empty MIDI message.",
                                                  "Select a MIDI output endpoint first."}));
    // Refusals go to the caller alone. The status line must keep describing the route.
    EXPECT_EQ(f.transport->statusText(), status);

    TransportFixture bluetoothOnly;
    // The USB port is listed, yet it does not count as usable while automatic reconnection is on.
    // The refusal therefore names the missing adapter instead of asking for a selection.
    bluetoothOnly.addUSB();
    bluetoothOnly.start(true); // only an MD-BT01 would do, and none is there
    bluetoothOnly.transport->send({0xF0, 0xF7}, record);
    EXPECT_EQ(outcomes.back(),
              "MD-BT01 MIDI output is not connected; automatic reconnection is searching for the adapter.");
}

TEST(SystemMIDITransportSending, ADumpIsSentNoSoonerThanTheWireCarriesIt)
{
    TransportFixture f;
    const auto usb = f.addUSB();
    f.start(false);
    Bytes dump(2345, 0x01);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    std::vector<std::string> outcomes;
    f.transport->send(dump, [&](const MIDISendResult& r) { outcomes.push_back(TransportFixture::outcome(r)); });
    EXPECT_EQ(f.transport->statusText(), "Sending 2345-byte SysEx\u2026");
    // The whole dump is handed to the system at once. Only the report of success is held back.
    ASSERT_EQ(f.system->sentSysEx.size(), 1u);
    EXPECT_EQ(f.system->sentSysEx[0].first, usb);
    // Each byte takes 10 bits on the wire, with its start and stop bits: 2345 * 10 / 31,250 =
    // 0.7504 s. At 0.750 s the dump is not yet through, and at 0.751 s it is.
    f.queue.advance(0.75); // 2345 bytes at 31,250 baud take 0.7504 s
    EXPECT_TRUE(outcomes.empty());
    f.queue.advance(0.001);
    EXPECT_EQ(outcomes, std::vector<std::string>{"ok"});
    EXPECT_EQ(f.transport->statusText(), "Sent 2345-byte SysEx");
    EXPECT_EQ(f.transport->lastSentByteCount(), 2345);
    EXPECT_EQ(f.transport->lastSentSysEx(), dump);

    // The false argument keeps this send out of the status text and the byte count, so both still
    // describe the dump. An empty callback must be accepted too.
    f.transport->sendPacedScalar({0xF0, 0x01, 0xF7}, false, {});
    f.queue.advance(1);
    EXPECT_EQ(f.transport->statusText(), "Sent 2345-byte SysEx"); // no telemetry
    EXPECT_EQ(f.transport->lastSentByteCount(), 2345);
}

TEST(SystemMIDITransportSending, AWriteThatFailsIsNeverReportedAsSent)
{
    TransportFixture f;
    f.addUSB();
    f.start(false);
    std::vector<std::string> outcomes;
    auto record = [&](const MIDISendResult& r) { outcomes.push_back(TransportFixture::outcome(r)); };
    const auto status = f.transport->statusText();
    // The two faults strike at different moments: this one refuses the message outright, while the
    // next lets the system accept it and fails afterwards. Both must reach the caller as errors
    // and leave the byte count at 0.
    f.system->refuseSysEx = MidiSystemError{-11, "Resource temporarily unavailable"};
    f.transport->send({0xF0, 0x01, 0xF7}, record);
    EXPECT_EQ(f.transport->statusText(), status);
    f.system->failSysExAfterAcceptance = MidiSystemError{-5, "Input/output error"};
    f.transport->send({0xF0, 0x02, 0xF7}, record);
    f.queue.advance(1);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"SysEx send failed with ALSA error -11 (Resource temporarily unavailable).",
                                                  "SysEx send failed with ALSA error -5 (Input/output error)."}));
    EXPECT_EQ(f.transport->lastSentByteCount(), 0);

    // A send still in the system's hands when the transport goes: its output is gone.
    f.system->completeSysExAtOnce = false;
    f.transport->send({0xF0, 0x03, 0xF7}, record);
    f.transport.reset();
    f.queue.runUntilIdle();
    EXPECT_EQ(outcomes.back(), "No MIDI output endpoint is currently connected, and automatic BLE MIDI reconnection is off.");
}

TEST(SystemMIDITransportSending, ProgramSelectionSendsBankSelectThenProgramChangeAfterEightyMilliseconds)
{
    TransportFixture f;
    f.addUSB();
    f.start(false);
    std::vector<std::string> outcomes;
    auto record = [&](const MIDISendResult& r) { outcomes.push_back(TransportFixture::outcome(r)); };
    f.transport->sendProgramSelection(1, 5, 16, record);
    ASSERT_EQ(f.system->sentNow.size(), 1u);
    // Channels are counted from 1 for the caller and from 0 on the wire, so channel 16 becomes 15
    // in the low four bits: 0xB0 becomes 0xBF and 0xC0 becomes 0xCF. Controller 0x20 is the low
    // byte of Bank Select.
    EXPECT_EQ(f.system->sentNow[0].second, (Bytes{0xBF, 0x20, 0x01}));
    // 79 ms is one short of the gap, so the Program Change must not be out yet. Success is
    // reported only once both messages have gone.
    f.queue.advance(0.079);
    EXPECT_EQ(f.system->sentNow.size(), 1u);
    f.queue.advance(0.001);
    ASSERT_EQ(f.system->sentNow.size(), 2u);
    EXPECT_EQ(f.system->sentNow[1].second, (Bytes{0xCF, 0x05}));
    EXPECT_EQ(outcomes, std::vector<std::string>{"ok"});
    EXPECT_EQ(f.transport->lastSentChannelMessages(), (Bytes{0xBF, 0x20, 0x01, 0xCF, 0x05}));
    EXPECT_EQ(f.transport->statusText(), "Loaded MIDI bank 1, program 5, channel 16");

    struct Case { uint8_t bank, program; int64_t channel; };
    // Each case is one step outside a limit: channels run from 1 to 16, banks and programs from 0
    // to 127. The check happens before sending, so not even the Bank Select goes out.
    for (auto c : {Case{0, 0, 0}, Case{0, 0, 17}, Case{128, 0, 1}, Case{0, 128, 1}})
        f.transport->sendProgramSelection(c.bank, c.program, c.channel, record);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", invalidChannel, invalidChannel, invalidChannel, invalidChannel}));
    EXPECT_EQ(f.system->sentNow.size(), 2u);

    f.system->failSendNow = MidiSystemError{-32, "Broken pipe"};
    f.transport->sendProgramSelection(0, 1, 1, record);
    EXPECT_EQ(outcomes.back(), "MIDI channel message send failed with ALSA error -32 (Broken pipe).");
    // Well past the 80 ms gap, so a Program Change left scheduled by mistake would show up here.
    // Sent alone, it would pick a program from the wrong bank.
    f.queue.advance(1);
    EXPECT_EQ(f.system->sentNow.size(), 2u); // no Program Change after a failed Bank Select

    // The transport goes between the two messages: the caller still hears of it.
    f.transport->sendProgramSelection(0, 2, 1, record);
    f.transport.reset();
    f.queue.advance(1);
    EXPECT_EQ(outcomes.back(), "No MIDI output endpoint is currently connected, and automatic BLE MIDI reconnection is off.");
}

TEST(SystemMIDITransportSending, TheDirectRouteSendsThroughTheConnector)
{
    TransportFixture f;
    f.start(true);
    f.connector->directReady = true;
    f.transport->refreshEndpoints();
    ASSERT_EQ(f.transport->selectedDestinationID(), "direct-ble-md-bt01-destination");
    std::vector<std::string> outcomes;
    auto record = [&](const MIDISendResult& r) { outcomes.push_back(TransportFixture::outcome(r)); };
    f.transport->send({0xF0, 0x01, 0xF7}, record);
    EXPECT_EQ(f.transport->statusText(), "Sending 3-byte SysEx directly over BLE\u2026");
    ASSERT_EQ(f.connector->directSends.size(), 1u);
    // The test plays the connector and finishes the send itself. An empty error means success, and
    // the status stays at "Sending" until then.
    f.connector->directSends[0].second({});
    EXPECT_EQ(f.transport->statusText(), "Sent 3-byte SysEx directly over BLE");
    EXPECT_TRUE(f.system->sentSysEx.empty());

    f.transport->send({0xF0, 0x02, 0xF7}, record);
    // The completion is copied out first, because the connector that holds it goes away with the
    // transport.
    auto late = f.connector->directSends[1].second;
    f.transport.reset();
    late({}); // the connector finishes after the transport is gone
    // Reconnection is on in this test, so the lost output is described by the adapter text. The
    // tests started with false get the other one.
    EXPECT_EQ(outcomes, (std::vector<std::string>{
                            "ok", "MD-BT01 MIDI output is not connected; automatic reconnection is searching for the adapter."}));
}
