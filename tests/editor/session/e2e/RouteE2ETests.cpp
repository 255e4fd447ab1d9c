#include "EmulatorSession.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {
using namespace e2e;

// The MD-BT01's own ports as BlueZ shows them to the ALSA sequencer.
MIDIEndpointDescriptor mdbt01Port(MIDIEndpointDirection direction)
{
    MIDIEndpointDescriptor port;
    port.direction = direction;
    port.reference = 0x1400;
    port.uniqueID = 4242;
    port.id = direction == MIDIEndpointDirection::source ? "source:4242:5120" : "destination:4242:5120";
    port.name = "MD-BT01 Bluetooth";
    port.model = "MD-BT01";
    port.driverOwner = "BlueZ (bluetoothd)";
    return port;
}

TEST(RouteIdentity, TheMDBT01KeepsItsProofWhenItMovesToItsALSAPorts)
{
    EmulatorSession h(EmulatorSession::Route::simulated);
    auto& wire = h.simulatedTransport();
    using Direction = MIDIEndpointDirection;
    const auto directIn = directBluetoothEndpointDescriptor(Direction::source);
    const auto directOut = directBluetoothEndpointDescriptor(Direction::destination);
    wire.setEndpoints({directIn, mdbt01Port(Direction::source)}, {directOut, mdbt01Port(Direction::destination)});
    wire.selectSource(directIn.id);
    wire.selectDestination(directOut.id);
    openAndRead(h);
    ASSERT_TRUE(h.s().effect());
    ASSERT_TRUE(h.logged("Confirmed PCM91 route identity"));

    // The adapter's link moves from the program's own Bluetooth LE route to the system's ports.
    wire.selectSource(mdbt01Port(Direction::source).id);
    wire.selectDestination(mdbt01Port(Direction::destination).id);
    h.advance(1);

    EXPECT_TRUE(h.logged("Retained live PCM product proof across the MD-BT01 direct/ALSA handoff"));
    EXPECT_FALSE(h.logged("CoreMIDI"));
    // Still proven a VOR 91: its factory bank P5, a register bank on a PCM 90, may be selected.
    const size_t selected = wire.sentProgramSelections().size();
    h.library().loadPresetInPCM({5, 3, "Factory", "Algorithm 2"});
    h.advance(1);
    ASSERT_EQ(wire.sentProgramSelections().size(), selected + 1) << h.s().errorText().value_or("");
    EXPECT_EQ(wire.sentProgramSelections().back(),
              (FakePCM91Transport::ProgramSelection{5, 3, h.view().midiChannel()}));
    EXPECT_FALSE(h.logged("without live PCM91 route proof"));
}

} // namespace
} // namespace ostrel
