/*
 * Plays the device's end of a MIDI link for a session that is fed recorded traffic. Route,
 * endpoint, verification and sent-message queries are forwarded to the simulated transport in
 * `base_`, while received SysEx and the ingress counters come from fields of this class. Control
 * runs outward through the send methods and `onSend` to whoever replays the capture, and back in
 * through recordCapturedIngress, one batch at a time. `onSend` has to be set before the session
 * starts its read, because the requests it reports are what trigger the answers.
 */
#pragma once

#include "midi/FakePCM91Transport.h"
#include "platform/MainQueue.h"

#include <memory>
#include <optional>

namespace ostrel {

// The route a replayed startup read runs on: a bound, verified simulated route whose sends go to
// the replay (`onSend`), and whose ingress is the captured device traffic handed in batch by batch.
// The ingress counters are its own, so the session reads the captured packet boundaries as it
// would read a real route's. Developer tooling only; main thread only.
class StartupReadBenchmarkTransport : public PCM91TransportInputHandlers,
                                      public std::enable_shared_from_this<StartupReadBenchmarkTransport> {
public:
    // The only way to obtain an instance, as the constructor is private. enable_shared_from_this
    // needs a shared_ptr to own the object before shared_from_this can work.
    static std::shared_ptr<StartupReadBenchmarkTransport> create(MainQueue& queue);

    // One batch of captured packets; `completeMessage` when the batch ends a message.
    void recordCapturedIngress(int64_t rawByteCount, int64_t packetCount, int64_t bufferedByteCount,
                               const std::optional<std::vector<uint8_t>>& completeMessage);

    // Every message the session sends, as the simulated route recorded it.
    FakePCM91Transport& base() { return *base_; }
    const FakePCM91Transport& base() const { return *base_; }
    MIDIMessageCallback onSend;

    // PCM91TransportProtocol
    std::vector<MIDIEndpointDescriptor> sources() const override { return base_->sources(); }
    std::vector<MIDIEndpointDescriptor> destinations() const override { return base_->destinations(); }
    std::optional<std::string> selectedSourceID() const override { return base_->selectedSourceID(); }
    std::optional<std::string> selectedDestinationID() const override { return base_->selectedDestinationID(); }
    MIDIOutputLinkKind selectedDestinationLinkKind() const override { return base_->selectedDestinationLinkKind(); }
    std::string statusText() const override { return base_->statusText(); }
    bool bleAutoReconnectEnabled() const override { return base_->bleAutoReconnectEnabled(); }
    void setBleAutoReconnectEnabled(bool enabled) override { base_->setBleAutoReconnectEnabled(enabled); }
    std::string bleConnectionStatus() const override { return base_->bleConnectionStatus(); }
    // Always empty, so a session on this route sees no connection history, even though the current
    // status is still forwarded from `base_`.
    std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const override { return {}; }
    bool isRouteBound() const override { return base_->isRouteBound(); }
    MIDIRouteVerificationState routeVerificationState() const override { return base_->routeVerificationState(); }
    uint64_t routeVerificationGeneration() const override { return base_->routeVerificationGeneration(); }
    bool isRoutingReady() const override { return base_->isRoutingReady(); }
    std::optional<std::string> systemMIDIUnavailableReason() const override
    {
        return base_->systemMIDIUnavailableReason();
    }
    std::optional<std::string> bluetoothUnavailableReason() const override { return base_->bluetoothUnavailableReason(); }
    // The received count is answered here and the sent count below by `base_`: captured traffic
    // comes in through this class, whereas sends are recorded by the simulated route.
    int64_t lastReceivedByteCount() const override { return receivedByteCount_; }
    int64_t lastSentByteCount() const override { return base_->lastSentByteCount(); }
    int64_t exactTotalRawBytesReceived() const override { return exactRawBytes_; }
    int64_t exactTotalPacketsReceived() const override { return exactPackets_; }
    int64_t exactTotalSysExMessagesReceived() const override { return exactSysExMessages_; }
    int64_t totalRawBytesReceived() const override { return publishedRawBytes_; }
    int64_t totalPacketsReceived() const override { return publishedPackets_; }
    int64_t totalSysExMessagesReceived() const override { return publishedSysExMessages_; }
    // Bytes of an answer that has begun but not ended. The replay passes the running total with
    // every unfinished batch and 0 with the batch that completes the message.
    int64_t bufferedSysExByteCount() const override { return currentBufferedByteCount_; }
    bool isReceivingSysEx() const override { return currentlyReceivingSysEx_; }
    // A fixed label, so diagnostics taken during a replay can be told apart from those of another
    // route.
    std::string inputFramingDiagnostics() const override { return "route=AE1-capture-replay"; }
    std::vector<uint8_t> lastReceivedSysEx() const override { return receivedSysEx_; }
    // Channel messages are not part of the captured ingress, so this still reads `base_`, unlike
    // lastReceivedSysEx above.
    std::vector<uint8_t> lastReceivedChannelMessage() const override { return base_->lastReceivedChannelMessage(); }
    std::vector<uint8_t> lastSentSysEx() const override { return base_->lastSentSysEx(); }
    std::vector<uint8_t> lastSentChannelMessages() const override { return base_->lastSentChannelMessages(); }

    // Does nothing: the simulated route's endpoints are not looked up anew, so a refresh cannot
    // disturb the bound route in the middle of a replay.
    void refreshEndpoints() override {}
    void reconnectBluetoothMIDI() override { base_->reconnectBluetoothMIDI(); }
    void beginRouteRoundTripVerification(uint8_t deviceID) override { base_->beginRouteRoundTripVerification(deviceID); }
    void routeVerificationConfigurationDidChange(uint8_t deviceID) override
    {
        base_->routeVerificationConfigurationDidChange(deviceID);
    }
    // The generation goes to `base_` unchanged. It has to be one obtained from
    // routeVerificationGeneration, which reads the same object, so that both sides count in the
    // same series.
    void reportConfirmedRouteRequestReturnedNoData(uint64_t generation) override
    {
        base_->reportConfirmedRouteRequestReturnedNoData(generation);
    }
    void selectSource(const std::optional<std::string>& id) override;
    void selectDestination(const std::optional<std::string>& id) override;
    // A default argument is chosen by the static type at the call, so a caller that holds a
    // base-class reference gets the default declared there, not this one. Keep the two alike.
    void send(std::vector<uint8_t> message, MIDISendCompletion completion = {}) override;
    void sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                         MIDISendCompletion completion = {}) override;
    void sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                              MIDISendCompletion completion = {}) override;

private:
    // Private so that an instance cannot live on the stack or in a unique_ptr, where
    // shared_from_this would throw.
    explicit StartupReadBenchmarkTransport(MainQueue& queue);
    void installRelays();

    // Shared by every forwarding method above, none of which tests it for null, so it has to be
    // set before the object is handed out.
    std::shared_ptr<FakePCM91Transport> base_;
    // The exact and the published totals move together: the replay publishes every batch at once.
    int64_t exactRawBytes_ = 0;
    int64_t exactPackets_ = 0;
    int64_t exactSysExMessages_ = 0;
    // Kept apart from the exact totals because the transport interface asks for both. A change to
    // one set needs the same change to the other, or readers of the two would disagree about the
    // same batch.
    int64_t publishedRawBytes_ = 0;
    int64_t publishedPackets_ = 0;
    int64_t publishedSysExMessages_ = 0;
    int64_t currentBufferedByteCount_ = 0;
    bool currentlyReceivingSysEx_ = false;
    int64_t receivedByteCount_ = 0;
    // The last complete message handed in, returned by value, so a caller's copy is not affected
    // by later batches.
    std::vector<uint8_t> receivedSysEx_;
};

} // namespace ostrel
