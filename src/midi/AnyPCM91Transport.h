/*
 * Puts a fixed object in front of an exchangeable transport and keeps no MIDI state of its own:
 * each getter asks the wrapped transport at the moment of the call. The two SysEx send methods are
 * the exception to plain forwarding, since they run `onWillSendSysEx` first. Change notices travel
 * the other way, from the wrapped transport through `observation_` to this object's own observers.
 */
#pragma once

#include "midi/PCM91TransportProtocol.h"

#include <memory>

namespace ostrel {

// The one transport object the session and the views hold. It forwards every member to the
// wrapped transport and re-announces its changes, so observers need not know which one it is.
class AnyPCM91Transport : public ObservableObject {
public:
    // `base` must not be null, because the constructor subscribes to it at once. The handler keeps
    // this object's address, so the object has to stay where it was built.
    explicit AnyPCM91Transport(std::shared_ptr<PCM91TransportProtocol> base);

    // SysEx sent through this reference goes round `onWillSendSysEx`.
    PCM91TransportProtocol& base() const { return *base_; }

    // The lists come back by value, so a caller's copy does not follow later changes.
    std::vector<MIDIEndpointDescriptor> sources() const { return base_->sources(); }
    std::vector<MIDIEndpointDescriptor> destinations() const { return base_->destinations(); }
    std::optional<std::string> selectedSourceID() const { return base_->selectedSourceID(); }
    std::optional<std::string> selectedDestinationID() const { return base_->selectedDestinationID(); }
    MIDIOutputLinkKind selectedDestinationLinkKind() const { return base_->selectedDestinationLinkKind(); }
    std::string statusText() const { return base_->statusText(); }
    bool bleAutoReconnectEnabled() const { return base_->bleAutoReconnectEnabled(); }
    void setBleAutoReconnectEnabled(bool enabled) { base_->setBleAutoReconnectEnabled(enabled); }
    std::string bleConnectionStatus() const { return base_->bleConnectionStatus(); }
    std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const { return base_->connectionStatusHistory(); }
    bool isRouteBound() const { return base_->isRouteBound(); }
    MIDIRouteVerificationState routeVerificationState() const { return base_->routeVerificationState(); }
    // Read this when a request starts and hand it to reportConfirmedRouteRequestReturnedNoData
    // later. The fake transport, for one, leaves its state alone when the number is no longer
    // current.
    uint64_t routeVerificationGeneration() const { return base_->routeVerificationGeneration(); }
    bool isRoutingReady() const { return base_->isRoutingReady(); }
    std::optional<std::string> systemMIDIUnavailableReason() const { return base_->systemMIDIUnavailableReason(); }
    std::optional<std::string> bluetoothUnavailableReason() const { return base_->bluetoothUnavailableReason(); }
    int64_t lastReceivedByteCount() const { return base_->lastReceivedByteCount(); }
    int64_t lastSentByteCount() const { return base_->lastSentByteCount(); }
    int64_t exactTotalRawBytesReceived() const { return base_->exactTotalRawBytesReceived(); }
    int64_t exactTotalPacketsReceived() const { return base_->exactTotalPacketsReceived(); }
    int64_t exactTotalSysExMessagesReceived() const { return base_->exactTotalSysExMessagesReceived(); }
    int64_t totalRawBytesReceived() const { return base_->totalRawBytesReceived(); }
    int64_t totalPacketsReceived() const { return base_->totalPacketsReceived(); }
    int64_t totalSysExMessagesReceived() const { return base_->totalSysExMessagesReceived(); }
    int64_t bufferedSysExByteCount() const { return base_->bufferedSysExByteCount(); }
    bool isReceivingSysEx() const { return base_->isReceivingSysEx(); }
    std::string inputFramingDiagnostics() const { return base_->inputFramingDiagnostics(); }
    // `silence` is in seconds. The fake transport returns the number of bytes dropped, or 0 when
    // no message is under way or the last bytes are more recent than that.
    int64_t discardStalledSysEx(double silence) { return base_->discardStalledSysEx(silence); }
    std::vector<uint8_t> lastReceivedSysEx() const { return base_->lastReceivedSysEx(); }
    std::vector<uint8_t> lastReceivedChannelMessage() const { return base_->lastReceivedChannelMessage(); }
    std::vector<uint8_t> lastSentSysEx() const { return base_->lastSentSysEx(); }
    std::vector<uint8_t> lastSentChannelMessages() const { return base_->lastSentChannelMessages(); }
    MIDIMessageCallback onSysEx() const { return base_->onSysEx(); }
    void setOnSysEx(MIDIMessageCallback callback) { base_->setOnSysEx(std::move(callback)); }
    MIDIMessageCallback onChannelMessage() const { return base_->onChannelMessage(); }
    void setOnChannelMessage(MIDIMessageCallback callback) { base_->setOnChannelMessage(std::move(callback)); }

    void refreshEndpoints() { base_->refreshEndpoints(); }
    void reconnectBluetoothMIDI() { base_->reconnectBluetoothMIDI(); }
    void beginRouteRoundTripVerification(uint8_t deviceID) { base_->beginRouteRoundTripVerification(deviceID); }
    void routeVerificationConfigurationDidChange(uint8_t deviceID)
    {
        base_->routeVerificationConfigurationDidChange(deviceID);
    }
    void reportConfirmedRouteRequestReturnedNoData(uint64_t generation)
    {
        base_->reportConfirmedRouteRequestReturnedNoData(generation);
    }
    // No id means no source; the fake transport then reports itself as disconnected.
    void selectSource(const std::optional<std::string>& id) { base_->selectSource(id); }
    void selectDestination(const std::optional<std::string>& id) { base_->selectDestination(id); }

    // The hook sees each SysEx message just before the wrapped transport does.
    void send(std::vector<uint8_t> message, MIDISendCompletion completion = {});
    // The hook is called whatever `publishTelemetry` says. In the fake transport, false leaves the
    // last-sent values as they were while the message still goes out.
    void sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry, MIDISendCompletion completion = {});
    // Channel messages: the SysEx hook is not told.
    void sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel, MIDISendCompletion completion = {})
    {
        base_->sendProgramSelection(bank, program, channel, std::move(completion));
    }

    // May be empty. It runs inside the send call, before the message is moved on, and so also for
    // a message whose send then fails.
    MIDIMessageCallback onWillSendSysEx;

private:
    std::shared_ptr<PCM91TransportProtocol> base_;
    // Declared after `base_` and therefore destroyed before it: the subscription ends while the
    // wrapped transport is still held.
    Subscription observation_;
};

} // namespace ostrel
