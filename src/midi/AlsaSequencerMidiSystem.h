#pragma once

#include "midi/MidiSystem.h"

#include <memory>

namespace ostrel {

// The system's MIDI on Linux: one ALSA sequencer client with an input and an output port.
// Endpoints are the ports of every other client except the kernel's "Midi Through"; a port's
// reference is its client and port number, its unique ID a stable hash of the two names, so it
// survives a re-plug that hands out new numbers. Hot-plug comes from the system announce port.
// One thread reads input; another writes SysEx, so a long dump never blocks the main thread.
class AlsaSequencerMidiSystem final : public MidiSystem {
public:
    AlsaSequencerMidiSystem();
    ~AlsaSequencerMidiSystem() override;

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

    // The reference of an ALSA address, and back.
    static uint32_t reference(int client, int port) { return uint32_t(client) << 8 | uint32_t(port & 0xFF); }
    // A stable 32-bit identity for a port, from its client's and its own name.
    static int32_t uniqueID(const std::string& clientName, const std::string& portName);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ostrel
