// What the transport says and does when the system's MIDI or this computer's Bluetooth cannot work.
#include "SystemMIDITransportFixture.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const std::string noBus = "Bluetooth is unavailable on this computer: the system D-Bus cannot be reached (no socket).";

bool mentions(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(SystemMIDITransportAvailability, ASequencerThatCannotBeOpenedIsTheCauseEverywhere)
{
    TransportFixture f;
    f.addMDBT01();
    f.system->failCreateClient = MidiSystemError{-2, "No such file or directory"};
    f.start(true);

    const std::string cause = "MIDI client creation failed with ALSA error -2 (No such file or directory).";
    EXPECT_EQ(f.transport->statusText(), cause);
    const auto problem = f.transport->systemMIDIUnavailableReason();
    ASSERT_TRUE(problem);
    for (const char* part : {cause.c_str(), "snd-seq", "/dev/snd/seq", "audio group"})
        EXPECT_TRUE(mentions(*problem, part)) << part;
    // The history records it, and nothing pretends Bluetooth is starting or searching.
    EXPECT_EQ(f.history().front(), *problem);
    EXPECT_EQ(f.transport->bleConnectionStatus(), *problem);
    EXPECT_EQ(f.connector, nullptr);
    EXPECT_TRUE(f.transport->bluetoothUnavailableReason());

    // Every send fails with the system's own error, not the adapter's.
    std::string outcome, program;
    f.transport->send({0xF0, 0xF7}, [&](const MIDISendResult& r) { outcome = TransportFixture::outcome(r); });
    f.transport->sendProgramSelection(0, 1, 1, [&](const MIDISendResult& r) { program = TransportFixture::outcome(r); });
    f.queue.runUntilIdle();
    EXPECT_EQ(outcome, cause);
    EXPECT_EQ(program, cause);

    f.transport->reconnectBluetoothMIDI();
    EXPECT_TRUE(mentions(f.history().front(), "Reconnect MD-BT01 now cannot run"));
    EXPECT_EQ(f.transport->statusText(), cause);
}

TEST(SystemMIDITransportAvailability, WithoutBluetoothNothingClaimsASearchAndAProvenRouteStaysProven)
{
    TransportFixture f;
    f.connectorUnavailable = noBus;
    f.start(true);

    // The connector that cannot work is let go; the history says why, once.
    EXPECT_EQ(f.transport->bluetoothUnavailableReason(), noBus);
    EXPECT_EQ(f.history(), (std::vector<std::string>{noBus + " Nothing searches for the MD-BT01.",
                                                     "BLE MIDI is starting\u2026"}));
    EXPECT_EQ(f.transport->statusText(), "Waiting for MD-BT01 MIDI input/output endpoints \u00B7 " + noBus);
    std::string outcome;
    f.transport->send({0xF0, 0xF7}, [&](const MIDISendResult& r) { outcome = TransportFixture::outcome(r); });
    EXPECT_EQ(outcome, "MD-BT01 MIDI output is not connected, and automatic reconnection cannot search for the "
                       "adapter. " + noBus);
    for (const auto& line : f.history())
        EXPECT_FALSE(mentions(line, "searching")) << line;

    // An MD-BT01 the system connected by itself is used and proven as ever.
    const auto adapter = f.addMDBT01();
    VOR91Emulator device(f.queue);
    device.attach(*f.system, adapter, adapter);
    f.plugChanged();
    f.transport->beginRouteRoundTripVerification(0);
    f.queue.advance(0.1);
    ASSERT_TRUE(f.transport->isRoutingReady());

    // A reconnection that cannot run leaves the proof alone.
    f.transport->reconnectBluetoothMIDI();
    EXPECT_TRUE(f.transport->isRoutingReady());
    EXPECT_EQ(f.history().front(), "Reconnect MD-BT01 now cannot run: " + noBus);
}

TEST(SystemMIDITransportAvailability, BluetoothThatGoesAwayLaterKeepsTheConnectorButStopsTheReconnect)
{
    TransportFixture f;
    const auto adapter = f.addMDBT01();
    f.start(true);
    ASSERT_NE(f.connector, nullptr);
    EXPECT_FALSE(f.transport->bluetoothUnavailableReason());
    VOR91Emulator device(f.queue);
    device.attach(*f.system, adapter, adapter);
    f.transport->beginRouteRoundTripVerification(0);
    f.queue.advance(0.1);
    ASSERT_TRUE(f.transport->isRoutingReady());

    // BlueZ turned out to be missing after the start: the connector stays, for when it comes.
    f.connector->unavailable = "Bluetooth is unavailable on this computer: BlueZ (bluetoothd) is not running.";
    f.connector->calls.clear();
    f.transport->reconnectBluetoothMIDI();
    EXPECT_TRUE(f.connector->calls.empty());
    EXPECT_TRUE(f.transport->isRoutingReady());

    f.connector->unavailable.reset();
    f.transport->reconnectBluetoothMIDI();
    EXPECT_EQ(f.connector->calls.back(), "reconnectNow system");
    EXPECT_FALSE(f.transport->isRoutingReady());
}

} // namespace
} // namespace ostrel
