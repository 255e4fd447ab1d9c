#pragma once

#include "midi/MIDIEndpointDescriptor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// A failure of the system's MIDI: its error number and its own text for it.
struct MidiSystemError {
    int32_t code = 0;
    std::string description;
    friend bool operator==(const MidiSystemError&, const MidiSystemError&) = default;
};
using MidiStatus = std::optional<MidiSystemError>; // none: no error

// Something the system lists as a MIDI device, with every name it gives it.
struct MidiDeviceInfo {
    std::vector<std::string> names;
    bool isOffline = false;
};

// What the transport needs of the system's MIDI: one client with an input and an output port,
// the endpoints of everybody else, and sending. The ALSA sequencer in the programs; an in-memory
// fake in the tests.
//
// Threads: the endpoint-change and input handlers run on a thread of the system's own; the
// SysEx completion may too. Everything else is called on the main thread.
class MidiSystem {
public:
    // Bytes that arrived from one source; packetCount is how many deliveries carried them.
    using InputHandler = std::function<void(uint32_t sourceReference, std::span<const uint8_t> bytes, int64_t packetCount)>;
    using SendDone = std::function<void(MidiStatus)>;

    virtual ~MidiSystem() = default;

    virtual MidiStatus createClient(const std::string& name, std::function<void()> onEndpointsChanged) = 0;
    virtual MidiStatus createInputPort(const std::string& name, InputHandler onInput) = 0;
    virtual MidiStatus createOutputPort(const std::string& name) = 0;

    // Other programs' and devices' ports, in the system's order; never our own.
    virtual std::vector<MIDIEndpointProperties> sources() const = 0;
    virtual std::vector<MIDIEndpointProperties> destinations() const = 0;
    virtual std::vector<MidiDeviceInfo> devices() const = 0;

    virtual MidiStatus connectSource(uint32_t reference) = 0;
    virtual void disconnectSource(uint32_t reference) = 0;

    // Queues one SysEx message. An error returned here means nothing was queued and `done` is
    // never called; otherwise `done` is called exactly once, when the output has drained or the
    // write failed.
    virtual MidiStatus sendSysEx(uint32_t destination, std::vector<uint8_t> bytes, SendDone done) = 0;
    // Sends a short message now.
    virtual MidiStatus sendNow(uint32_t destination, std::span<const uint8_t> bytes) = 0;
};

} // namespace ostrel
