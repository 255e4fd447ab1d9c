/*
 * Stands in for a MIDI transport where a test needs to control only the connection history and the
 * selected destination. Both live in public fields that the getters return, while the other
 * queries give fixed empty, zero or false answers and the other commands do nothing. Changes made
 * through add() or selectDestination() are announced to observers first.
 */
#pragma once

#include "midi/PCM91TransportProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::sessiontest {

// A transport whose connection history the test writes.
class HistoryTransport : public PCM91TransportProtocol {
public:
    std::vector<MIDIEndpointDescriptor> sources() const override { return {}; }
    std::vector<MIDIEndpointDescriptor> destinations() const override { return {}; }
    std::optional<std::string> selectedSourceID() const override { return std::nullopt; }
    std::optional<std::string> selectedDestinationID() const override { return destination; }
    std::string statusText() const override { return {}; }
    bool bleAutoReconnectEnabled() const override { return false; }
    void setBleAutoReconnectEnabled(bool) override {}
    std::string bleConnectionStatus() const override { return {}; }
    std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const override { return history; }
    bool isRoutingReady() const override { return false; }
    int64_t lastReceivedByteCount() const override { return 0; }
    int64_t lastSentByteCount() const override { return 0; }
    int64_t totalRawBytesReceived() const override { return 0; }
    int64_t totalPacketsReceived() const override { return 0; }
    int64_t totalSysExMessagesReceived() const override { return 0; }
    int64_t bufferedSysExByteCount() const override { return 0; }
    bool isReceivingSysEx() const override { return false; }
    std::vector<uint8_t> lastReceivedSysEx() const override { return {}; }
    std::vector<uint8_t> lastReceivedChannelMessage() const override { return {}; }
    std::vector<uint8_t> lastSentSysEx() const override { return {}; }
    std::vector<uint8_t> lastSentChannelMessages() const override { return {}; }
    // The setters for both callbacks drop what they are given, so a handler installed by the code
    // under test is not kept and is never called from here.
    MIDIMessageCallback onSysEx() const override { return {}; }
    void setOnSysEx(MIDIMessageCallback) override {}
    MIDIMessageCallback onChannelMessage() const override { return {}; }
    void setOnChannelMessage(MIDIMessageCallback) override {}
    void refreshEndpoints() override {}
    void reconnectBluetoothMIDI() override {}
    void selectSource(const std::optional<std::string>&) override {}
    void selectDestination(const std::optional<std::string>& id) override
    {
        // Observers are told while the old destination is still readable; swapping these two lines
        // would show them the new one already.
        sendWillChange();
        destination = id;
    }
    // Neither send runs its completion, so code that waits for the outcome of a send stays waiting
    // with this transport.
    void send(std::vector<uint8_t>, MIDISendCompletion) override {}
    void sendProgramSelection(uint8_t, uint8_t, int64_t, MIDISendCompletion) override {}

    void add(std::vector<MIDIConnectionStatusEntry> entries)
    {
        sendWillChange(); // announced before the change, as every transport does
        // Appends at the end, so entries from earlier calls keep their place and order.
        history.insert(history.end(), entries.begin(), entries.end());
    }

    // Writing to this field directly skips the announcement that add() makes.
    std::vector<MIDIConnectionStatusEntry> history;
    std::optional<std::string> destination;
};

} // namespace ostrel::sessiontest
