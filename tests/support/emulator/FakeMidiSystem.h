#pragma once

#include "midi/MidiSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <optional>

namespace ostrel {

// The system's MIDI in memory, for tests: endpoints come and go at the test's word, input arrives
// when the test hands it over, and every byte sent is recorded and offered to an attached peer.
class FakeMidiSystem final : public MidiSystem {
public:
    struct PendingSysEx {
        uint32_t destination = 0;
        std::vector<uint8_t> bytes;
        SendDone done;
        bool reachedPeer = false;
        // It would have gone at once, but waits behind a held send: the output keeps the order of
        // its messages, so nothing overtakes one the peer has not heard yet.
        bool behindHeld = false;
    };

    // Endpoints: a port of another client, listed as a source, a destination or both.
    uint32_t addPort(MIDIEndpointProperties properties, bool isSource, bool isDestination);
    void removePort(uint32_t reference);
    // Tells the transport the endpoints changed, as the announce port does.
    void announce();

    // Input from a source; dropped unless an input port exists.
    void receive(uint32_t source, const std::vector<uint8_t>& bytes, int64_t packetCount = 1);

    // Sends: complete at once by default; otherwise held until completeSysEx().
    bool completeSysExAtOnce = true;
    // Sends for which this answers true are held whatever completeSysExAtOnce says.
    std::function<bool(const std::vector<uint8_t>&)> holdsSysEx;
    // A held send reaches the peer at once and only its confirmation waits, as on a link whose
    // driver confirms late; otherwise the peer hears it when it completes.
    bool heldSysExReachesPeer = false;
    // A held send that has not reached the peer holds the sends after it too, as an output that
    // only confirms late still delivers its messages in order; otherwise they overtake it, as
    // past a send the output lost.
    bool keepsOrderBehindHeld = false;
    void completeSysEx(MidiStatus status = std::nullopt); // the oldest held send
    // Sends still held: they are failed when the system goes away, as the real one does.
    ~FakeMidiSystem() override;

    // Faults, each used once.
    MidiStatus failCreateClient, failCreateInputPort, failCreateOutputPort, failConnect, refuseSysEx,
        failSysExAfterAcceptance, failSendNow;

    // What reached the wire, for a device on the far side.
    std::function<void(uint32_t destination, const std::vector<uint8_t>& bytes)> onWire;

    std::vector<std::string> clientNames, portNames;
    std::optional<uint32_t> connectedSource() const { return connected_; }
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sentSysEx, sentNow;
    std::vector<PendingSysEx> pending;
    std::vector<MidiDeviceInfo> extraDevices;

    // Expires with the system, so a peer attached to it can tell it is gone.
    std::weak_ptr<void> lifetime() const { return lifetime_; }

    // MidiSystem
    MidiStatus createClient(const std::string& name, std::function<void()> onEndpointsChanged) override;
    MidiStatus createInputPort(const std::string& name, InputHandler onInput) override;
    MidiStatus createOutputPort(const std::string& name) override;
    std::vector<MIDIEndpointProperties> sources() const override;
    std::vector<MIDIEndpointProperties> destinations() const override;
    std::vector<MidiDeviceInfo> devices() const override;
    MidiStatus connectSource(uint32_t reference) override;
    void disconnectSource(uint32_t reference) override;
    MidiStatus sendSysEx(uint32_t destination, std::vector<uint8_t> bytes, SendDone done) override;
    MidiStatus sendNow(uint32_t destination, std::span<const uint8_t> bytes) override;

private:
    struct Port {
        MIDIEndpointProperties properties;
        bool isSource = false;
        bool isDestination = false;
    };
    static MidiStatus take(MidiStatus& fault) { return std::exchange(fault, std::nullopt); }

    std::vector<Port> ports_;
    uint32_t nextReference_ = 0x1400; // client 20, port 0
    std::function<void()> onEndpointsChanged_;
    InputHandler onInput_;
    std::optional<uint32_t> connected_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
