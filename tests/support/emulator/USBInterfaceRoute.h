#pragma once

#include "emulator/FakeMidiSystem.h"
#include "emulator/VOR91Emulator.h"
#include "midi/SystemMIDITransport.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"

#include <memory>

namespace ostrel {

// The device on a USB MIDI interface of the system's MIDI (in memory), reached through the
// program's own system transport, route proof included; input is decoded inline. `midiSystem`, when
// given, receives the system's MIDI, whose sends a test may hold or fail.
inline std::shared_ptr<SystemMIDITransport> usbInterfaceTransport(VOR91Emulator& device, MainQueue& queue,
                                                                  UserDefaults& defaults, WallClock wallClock,
                                                                  FakeMidiSystem** midiSystem = nullptr)
{
    auto system = std::make_unique<FakeMidiSystem>();
    if (midiSystem)
        *midiSystem = system.get();
    MIDIEndpointProperties port;
    port.name = "UM-ONE";
    port.displayName = "UM-ONE MIDI 1";
    port.model = "UM-ONE";
    port.driverOwner = "USB-Audio";
    port.uniqueID = 1401;
    const uint32_t reference = system->addPort(port, true, true);
    device.attach(*system, reference, reference);
    SystemMIDITransport::Environment environment;
    environment.mainQueue = &queue;
    environment.defaults = &defaults;
    environment.system = std::move(system);
    environment.inputQueue =
        std::make_shared<ManualSerialQueue>(MIDIInputBox::queueLabel, ManualSerialQueue::Mode::inlined);
    environment.wallClock = std::move(wallClock);
    return SystemMIDITransport::create(std::move(environment));
}

} // namespace ostrel
