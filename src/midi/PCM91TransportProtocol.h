#pragma once

#include "midi/MIDIConnectionStatusJournal.h"
#include "midi/MIDIEndpointDescriptor.h"
#include "midi/MIDIOutputLinkKind.h"
#include "midi/MIDIRouteVerificationState.h"
#include "midi/MIDISendResult.h"
#include "platform/Published.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

using MIDIMessageCallback = std::function<void(const std::vector<uint8_t>&)>;

// What everything above the transport uses of it: the endpoints and the selected route, the
// published status, the input counters and callbacks, and the sends. objectWillChange() fires
// before any published value changes. Used on the main thread only.
//
// A light implementation may rely on the defaults below; the system's and the simulated
// transport answer every member themselves.
class PCM91TransportProtocol : public ObservableObject {
public:
    // Endpoints and route
    virtual std::vector<MIDIEndpointDescriptor> sources() const = 0;
    virtual std::vector<MIDIEndpointDescriptor> destinations() const = 0;
    virtual std::optional<std::string> selectedSourceID() const = 0;
    virtual std::optional<std::string> selectedDestinationID() const = 0;
    virtual MIDIOutputLinkKind selectedDestinationLinkKind() const { return MIDIOutputLinkKind::unknown; }

    // Status and diagnostics
    virtual std::string statusText() const = 0;
    virtual bool bleAutoReconnectEnabled() const = 0;
    virtual void setBleAutoReconnectEnabled(bool enabled) = 0;
    virtual std::string bleConnectionStatus() const = 0;
    virtual std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const { return {}; }
    virtual bool isRouteBound() const { return isRoutingReady(); }
    virtual MIDIRouteVerificationState routeVerificationState() const
    {
        return isRoutingReady() ? MIDIRouteVerificationState::verified : MIDIRouteVerificationState::unbound;
    }
    virtual uint64_t routeVerificationGeneration() const { return 0; }
    virtual bool isRoutingReady() const = 0;
    // Why the system's MIDI cannot be used at all (its client could not be created), in full and
    // with what to do; none while it can.
    virtual std::optional<std::string> systemMIDIUnavailableReason() const { return std::nullopt; }
    // Why the MD-BT01's Bluetooth LE recovery cannot run on this computer; none while it can.
    virtual std::optional<std::string> bluetoothUnavailableReason() const { return std::nullopt; }

    // Input counters
    virtual int64_t lastReceivedByteCount() const = 0;
    virtual int64_t lastSentByteCount() const = 0;
    virtual int64_t exactTotalRawBytesReceived() const { return totalRawBytesReceived(); }
    virtual int64_t exactTotalPacketsReceived() const { return totalPacketsReceived(); }
    virtual int64_t exactTotalSysExMessagesReceived() const { return totalSysExMessagesReceived(); }
    virtual int64_t totalRawBytesReceived() const = 0;
    virtual int64_t totalPacketsReceived() const = 0;
    virtual int64_t totalSysExMessagesReceived() const = 0;
    virtual int64_t bufferedSysExByteCount() const = 0;
    virtual bool isReceivingSysEx() const = 0;
    virtual std::string inputFramingDiagnostics() const { return "route=unspecified"; }
    // A reply cut short on the wire never ends, and the input would wait for its F7 for ever:
    // drops the partial SysEx message once no byte has come for `silence` seconds (nothing while
    // input is still on its way). The bytes dropped; 0 when there was nothing to drop.
    virtual int64_t discardStalledSysEx(double /*silence*/) { return 0; }
    virtual std::vector<uint8_t> lastReceivedSysEx() const = 0;
    virtual std::vector<uint8_t> lastReceivedChannelMessage() const = 0;
    virtual std::vector<uint8_t> lastSentSysEx() const = 0;
    virtual std::vector<uint8_t> lastSentChannelMessages() const = 0;

    // Called on the main thread with each complete received message.
    virtual MIDIMessageCallback onSysEx() const = 0;
    virtual void setOnSysEx(MIDIMessageCallback callback) = 0;
    virtual MIDIMessageCallback onChannelMessage() const = 0;
    virtual void setOnChannelMessage(MIDIMessageCallback callback) = 0;

    // Operations
    virtual void refreshEndpoints() = 0;
    virtual void reconnectBluetoothMIDI() = 0;
    virtual void beginRouteRoundTripVerification(uint8_t /*deviceID*/) {}
    virtual void routeVerificationConfigurationDidChange(uint8_t /*deviceID*/) {}
    virtual void reportConfirmedRouteRequestReturnedNoData(uint64_t /*generation*/) {}
    // Throws MIDITransportError when the source cannot be selected.
    virtual void selectSource(const std::optional<std::string>& id) = 0;
    virtual void selectDestination(const std::optional<std::string>& id) = 0;
    virtual void send(std::vector<uint8_t> message, MIDISendCompletion completion = {}) = 0;
    virtual void sendPacedScalar(std::vector<uint8_t> message, bool /*publishTelemetry*/,
                                 MIDISendCompletion completion = {})
    {
        send(std::move(message), std::move(completion));
    }
    // Bank Select (controller 32) then Program Change, on a channel counted 1 to 16.
    virtual void sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                                      MIDISendCompletion completion = {}) = 0;
};

// The session's two input handlers, held alike by every transport that delivers input.
class PCM91TransportInputHandlers : public PCM91TransportProtocol {
public:
    MIDIMessageCallback onSysEx() const override { return onSysEx_; }
    void setOnSysEx(MIDIMessageCallback callback) override { onSysEx_ = std::move(callback); }
    MIDIMessageCallback onChannelMessage() const override { return onChannelMessage_; }
    void setOnChannelMessage(MIDIMessageCallback callback) override { onChannelMessage_ = std::move(callback); }

protected:
    MIDIMessageCallback onSysEx_;
    MIDIMessageCallback onChannelMessage_;
};

} // namespace ostrel
