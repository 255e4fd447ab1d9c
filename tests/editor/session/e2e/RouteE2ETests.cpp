#include "EmulatorSession.h"
#include "editor/session/EditorSessionParts.h"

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
    ASSERT_TRUE(h.s().parts().productProof.isVOR91Proven());

    // The adapter's link moves from the program's own Bluetooth LE route to the system's ports.
    wire.selectSource(mdbt01Port(Direction::source).id);
    wire.selectDestination(mdbt01Port(Direction::destination).id);
    h.advance(1);

    EXPECT_TRUE(h.s().parts().productProof.isVOR91Proven());
    EXPECT_TRUE(h.logged("Retained live PCM product proof across the MD-BT01 direct/ALSA handoff"));
    EXPECT_FALSE(h.logged("CoreMIDI"));
}

} // namespace
} // namespace ostrel
