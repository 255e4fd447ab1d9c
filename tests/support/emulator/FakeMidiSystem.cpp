/*
 * Stands in for the system's MIDI layer in memory: ports are a list, sent messages are recorded,
 * and onWire hands outgoing bytes to a simulated peer. Accepted SysEx goes through the pending
 * queue, and either finishes inside sendSysEx or waits there until completeSysEx ends the oldest
 * entry. Callbacks run synchronously on the caller's stack, so they may re-enter this object.
 */
#include "emulator/FakeMidiSystem.h"

#include <algorithm>

namespace ostrel {

uint32_t FakeMidiSystem::addPort(MIDIEndpointProperties properties, bool isSource, bool isDestination)
{
    // Zero asks for the next free-running number; a caller's own nonzero reference is kept and not
    // checked against those already in use.
    if (properties.reference == 0)
        properties.reference = nextReference_++;
    ports_.push_back({properties, isSource, isDestination});
    return properties.reference;
}

void FakeMidiSystem::removePort(uint32_t reference)
{
    std::erase_if(ports_, [&](const Port& p) { return p.properties.reference == reference; });
}

// Adding or removing a port notifies nobody, so a test can make several changes and then report
// them with one call.
void FakeMidiSystem::announce()
{
    if (onEndpointsChanged_)
        onEndpointsChanged_();
}

void FakeMidiSystem::receive(uint32_t source, const std::vector<uint8_t>& bytes, int64_t packetCount)
{
    if (onInput_)
        onInput_(source, bytes, packetCount);
}

void FakeMidiSystem::completeSysEx(MidiStatus status)
{
    if (pending.empty())
        return;
    // The entry leaves the queue before any callback runs, because onWire or done may send again
    // and change pending.
    auto send = std::move(pending.front());
    pending.erase(pending.begin());
    // A send that fails, or whose bytes the peer already heard when it was held, is not delivered
    // here.
    if (!status && onWire && !send.reachedPeer)
        onWire(send.destination, send.bytes);
    send.done(status);
    // Releases what queued up behind the finished send, up to the next one held in its own right.
    // With A held, B and C behind it, then D held, completing A also finishes B and C and stops at
    // D. They succeed even if A failed.
    while (!pending.empty() && pending.front().behindHeld) {
        auto next = std::move(pending.front());
        pending.erase(pending.begin());
        if (onWire)
            onWire(next.destination, next.bytes);
        next.done(std::nullopt);
    }
}

// Sends still pending get their done call with an error, so no accepted send goes unanswered.
FakeMidiSystem::~FakeMidiSystem()
{
    for (auto& send : pending)
        send.done(MidiSystemError{-19, "No such device"});
}

MidiStatus FakeMidiSystem::createClient(const std::string& name, std::function<void()> onEndpointsChanged)
{
    if (auto fault = take(failCreateClient))
        return fault;
    clientNames.push_back(name);
    onEndpointsChanged_ = std::move(onEndpointsChanged);
    return std::nullopt;
}

MidiStatus FakeMidiSystem::createInputPort(const std::string& name, InputHandler onInput)
{
    if (auto fault = take(failCreateInputPort))
        return fault;
    portNames.push_back(name);
    onInput_ = std::move(onInput);
    return std::nullopt;
}

MidiStatus FakeMidiSystem::createOutputPort(const std::string& name)
{
    if (auto fault = take(failCreateOutputPort))
        return fault;
    portNames.push_back(name);
    return std::nullopt;
}

std::vector<MIDIEndpointProperties> FakeMidiSystem::sources() const
{
    std::vector<MIDIEndpointProperties> result;
    for (const auto& p : ports_)
        if (p.isSource)
            result.push_back(p.properties);
    return result;
}

std::vector<MIDIEndpointProperties> FakeMidiSystem::destinations() const
{
    std::vector<MIDIEndpointProperties> result;
    for (const auto& p : ports_)
        if (p.isDestination)
            result.push_back(p.properties);
    return result;
}

std::vector<MidiDeviceInfo> FakeMidiSystem::devices() const
{
    // A port that is both source and destination yields one device here, though it appears in both
    // endpoint lists.
    auto result = extraDevices;
    for (const auto& p : ports_) {
        MidiDeviceInfo device;
        for (const auto* name : {&p.properties.displayName, &p.properties.name, &p.properties.manufacturer,
                                 &p.properties.model, &p.properties.driverOwner})
            if (*name)
                device.names.push_back(**name);
        device.isOffline = p.properties.offline.value_or(0) != 0;
        result.push_back(std::move(device));
    }
    return result;
}

MidiStatus FakeMidiSystem::connectSource(uint32_t reference)
{
    if (auto fault = take(failConnect))
        return fault;
    connected_ = reference;
    return std::nullopt;
}

void FakeMidiSystem::disconnectSource(uint32_t reference)
{
    if (connected_ == reference)
        connected_.reset();
}

MidiStatus FakeMidiSystem::sendSysEx(uint32_t destination, std::vector<uint8_t> bytes, SendDone done)
{
    // A refusal leaves no record and never calls done; a fault after acceptance is recorded,
    // returns success and reports through done.
    if (auto fault = take(refuseSysEx))
        return fault;
    sentSysEx.emplace_back(destination, bytes);
    pending.push_back({destination, std::move(bytes), std::move(done)});
    if (auto fault = take(failSysExAfterAcceptance)) {
        auto send = std::move(pending.back());
        pending.pop_back();
        send.done(fault);
    } else if (completeSysExAtOnce && !(holdsSysEx && holdsSysEx(pending.back().bytes))) {
        // The range leaves out the last entry, which is this send itself. Held sends that already
        // reached the peer don't block, since their bytes are ahead anyway.
        if (keepsOrderBehindHeld && std::any_of(pending.begin(), pending.end() - 1,
                                                [](const PendingSysEx& held) { return !held.reachedPeer; })) {
            pending.back().behindHeld = true;
            return std::nullopt;
        }
        auto send = std::move(pending.back());
        pending.pop_back();
        if (onWire)
            onWire(send.destination, send.bytes);
        send.done(std::nullopt);
    } else if (heldSysExReachesPeer && onWire) {
        // Set before delivery so that a send made from within onWire isn't queued behind this one,
        // and completeSysEx won't deliver it twice.
        pending.back().reachedPeer = true;
        const auto heard = pending.back().bytes; // the peer may send more before this returns
        onWire(destination, heard);
    }
    return std::nullopt;
}

MidiStatus FakeMidiSystem::sendNow(uint32_t destination, std::span<const uint8_t> bytes)
{
    if (auto fault = take(failSendNow))
        return fault;
    sentNow.emplace_back(destination, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (onWire)
        onWire(destination, sentNow.back().second);
    return std::nullopt;
}

} // namespace ostrel
