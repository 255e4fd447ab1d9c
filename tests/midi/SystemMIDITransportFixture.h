/*
 * Builds a real SystemMIDITransport over in-memory parts and keeps access to those parts after
 * handing them over, so that a test can steer them while the transport runs. A test first sets up
 * ports, failures or another input queue and then calls start(), which creates the transport.
 * Ports changed after that have to be announced through plugChanged(). The transport uses the
 * queue and the settings by pointer, so it is declared after them and destroyed before them.
 */
#pragma once

#include "FakeBLEMIDIConnector.h"
#include "devicemap/ScratchFolder.h"
#include "emulator/FakeMidiSystem.h"
#include "midi/SystemMIDITransport.h"
#include "platform/ManualMainQueue.h"

namespace ostrel {

// A transport over the in-memory system's MIDI, the virtual clock and a settings file of its own.
struct TransportFixture {
    using Bytes = std::vector<uint8_t>;

    ManualMainQueue queue;
    testsupport::ScratchFolder folder{"transport"};
    UserDefaults defaults{folder / "defaults.json"};
    std::unique_ptr<FakeMidiSystem> ownedSystem = std::make_unique<FakeMidiSystem>();
    // start() moves the owning pointer away, but the object stays where it is, so this pointer
    // remains usable while the transport keeps the system.
    FakeMidiSystem* system = ownedSystem.get();
    // Null until the transport asks for a connector, and usable only while the transport keeps the
    // one it got.
    FakeBLEMIDIConnector* connector = nullptr;
    // What the connector answers when asked, right after it is made, whether it can work here.
    std::optional<std::string> connectorUnavailable;
    // Inlined, so input is decoded as soon as it arrives. A test that wants to step the decoding
    // replaces this queue before start(), which passes it on.
    std::shared_ptr<ManualSerialQueue> input =
        std::make_shared<ManualSerialQueue>(MIDIInputBox::queueLabel, ManualSerialQueue::Mode::inlined);
    std::shared_ptr<SystemMIDITransport> transport;

    void start(bool autoReconnect, bool withConnector = true)
    {
        defaults.set("pcm91BLEAutoReconnect", autoReconnect);
        SystemMIDITransport::Environment environment;
        environment.mainQueue = &queue;
        environment.defaults = &defaults;
        // The system is given away here, so start() can run once per fixture.
        environment.system = std::move(ownedSystem);
        if (withConnector)
            environment.makeConnector = [this](BLEMIDIConnecting::Callbacks callbacks) {
                auto made = std::make_unique<FakeBLEMIDIConnector>(std::move(callbacks));
                made->unavailable = connectorUnavailable;
                // Taken before the return, which passes ownership to the transport.
                connector = made.get();
                return made;
            };
        environment.inputQueue = input;
        environment.wallClock = [] { return TimePoint{}; };
        transport = SystemMIDITransport::create(std::move(environment));
    }

    // A USB interface with one port in each direction (ALSA lists one port for both).
    uint32_t addUSB(const std::string& name = "UM-ONE")
    {
        MIDIEndpointProperties p;
        p.name = name;
        p.displayName = name + " MIDI 1";
        p.model = name;
        p.driverOwner = "USB-Audio";
        // Derived from the name, so the same name gives the same ID throughout a run and
        // differently named interfaces can be told apart.
        p.uniqueID = int32_t(std::hash<std::string>{}(name));
        return system->addPort(p, true, true);
    }
    uint32_t addMDBT01()
    {
        MIDIEndpointProperties p;
        p.name = "MD-BT01";
        p.displayName = "MD-BT01 Bluetooth";
        p.driverOwner = "BlueZ (bluetoothd)";
        p.uniqueID = 4242;
        return system->addPort(p, true, true);
    }
    // The same port has a separate descriptor in each direction, so the direction decides which
    // list is searched. A port not listed there gives an empty string.
    std::string idOf(uint32_t reference, MIDIEndpointDirection direction) const
    {
        for (const auto& p : direction == MIDIEndpointDirection::source ? system->sources() : system->destinations())
            if (p.reference == reference)
                return makeEndpointDescriptor(p, direction).id;
        return {};
    }
    std::string sourceID(uint32_t reference) const { return idOf(reference, MIDIEndpointDirection::source); }
    std::string destinationID(uint32_t reference) const
    {
        return idOf(reference, MIDIEndpointDirection::destination);
    }
    void plugChanged()
    {
        system->announce();
        // Runs the work that the announcement left on the main queue, so the caller sees the
        // transport after its reaction.
        queue.runUntilIdle();
    }
    // Needs a started transport. The newest entry comes first.
    std::vector<std::string> history() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : transport->connectionStatusHistory())
            lines.push_back(entry.message);
        return lines;
    }
    static std::string outcome(const MIDISendResult& r) { return r.succeeded() ? "ok" : r.errorDescription(); }
};

} // namespace ostrel
