/*
 * Declares the MIDI transport's whole state and the operations that change it. Most getters just
 * return a stored field, while the work sits in refreshEndpoints, the two select methods and the
 * send methods. Every change of endpoint selection in the endpoint code ends in
 * syncRouteVerificationBinding, which ties the selected source and destination to the route
 * verifier or releases them. Input passes through the shared input box, whose source generation is
 * raised whenever the source is dropped, so that old and new input stay apart.
 */
#pragma once

#include "midi/BLEMIDIConnecting.h"
#include "midi/MIDIConnectionStatusJournal.h"
#include "midi/MIDIInputBox.h"
#include "midi/MIDIRouteRoundTripVerifier.h"
#include "midi/MIDITransportError.h"
#include "midi/MidiSystem.h"
#include "midi/PCM91TransportProtocol.h"
#include "platform/ISO8601.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

#include <atomic>
#include <map>
#include <memory>

namespace ostrel {

// The transport that reaches the device through the system's MIDI (the ALSA sequencer) or the
// MD-BT01's direct Bluetooth LE route. It owns the MIDI client and its two ports, the input box,
// the Bluetooth LE connector and the route verifier, and publishes its state for the views.
// Main thread only, apart from what the input box and the system's MIDI threads do.
class SystemMIDITransport : public PCM91TransportInputHandlers,
                            public std::enable_shared_from_this<SystemMIDITransport> {
public:
    using ConnectorFactory = std::function<std::unique_ptr<BLEMIDIConnecting>(BLEMIDIConnecting::Callbacks)>;

    // The queue and defaults are plain pointers that the environment does not own. The transport
    // keeps both as references, so they must be set and must outlive it. The system and the
    // connector factory are handed over with the environment, which makes it movable but not
    // copyable.
    struct Environment {
        MainQueue* mainQueue = nullptr;
        UserDefaults* defaults = nullptr;
        std::unique_ptr<MidiSystem> system;        // empty: the ALSA sequencer
        ConnectorFactory makeConnector;            // empty: no Bluetooth LE connector
        std::shared_ptr<SerialQueue> inputQueue;   // empty: the input box's own thread
        WallClock wallClock = systemNow;           // stamps the connection history
        std::map<std::string, std::string> developerEnvironment;
    };

    static constexpr Seconds routeProbeTimeout = 3.5;
    static constexpr Seconds programChangeDelay = 0.08;
    // A byte at 31,250 baud with start and stop bits.
    static constexpr Seconds wiredSecondsPerByte = 0.00032;

    // The constructor is private because enable_shared_from_this only works on an object already
    // owned by a shared_ptr. Going through this factory guarantees that owner, which the weak
    // references used for input delivery depend on.
    static std::shared_ptr<SystemMIDITransport> create(Environment environment);
    // The MD-BT01 connector the programs use: BlueZ on the system bus.
    static ConnectorFactory blueZConnectorFactory(MainQueue& queue, UserDefaults& defaults);
    ~SystemMIDITransport() override;

    // PCM91TransportProtocol
    std::vector<MIDIEndpointDescriptor> sources() const override { return sources_; }
    std::vector<MIDIEndpointDescriptor> destinations() const override { return destinations_; }
    std::optional<std::string> selectedSourceID() const override { return selectedSourceID_; }
    std::optional<std::string> selectedDestinationID() const override { return selectedDestinationID_; }
    MIDIOutputLinkKind selectedDestinationLinkKind() const override;
    std::string statusText() const override { return statusText_; }
    bool bleAutoReconnectEnabled() const override { return bleAutoReconnectEnabled_; }
    void setBleAutoReconnectEnabled(bool enabled) override;
    std::string bleConnectionStatus() const override { return bleConnectionStatus_; }
    std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const override { return connectionStatusHistory_; }
    bool isRouteBound() const override;
    MIDIRouteVerificationState routeVerificationState() const override { return routeVerificationState_; }
    uint64_t routeVerificationGeneration() const override;
    bool isRoutingReady() const override;
    // The sequencer client and its ports exist; when not, statusText() says which step failed.
    bool reachesSystemMIDI() const { return outputPortReady_; }
    std::optional<std::string> systemMIDIUnavailableReason() const override { return systemMIDIProblem_; }
    std::optional<std::string> bluetoothUnavailableReason() const override;
    int64_t lastReceivedByteCount() const override { return lastReceivedByteCount_; }
    int64_t lastSentByteCount() const override { return lastSentByteCount_; }
    // The exact counts are read from the input box at the moment of the call. The totals further
    // down return the transport's own published copies, so the two need not agree while input is
    // arriving.
    int64_t exactTotalRawBytesReceived() const override { return inputBox_->exactRawByteCount(); }
    int64_t exactTotalPacketsReceived() const override { return inputBox_->exactPacketCount(); }
    int64_t exactTotalSysExMessagesReceived() const override { return inputBox_->exactSysExMessageCount(); }
    int64_t totalRawBytesReceived() const override { return totalRawBytesReceived_; }
    int64_t totalPacketsReceived() const override { return totalPacketsReceived_; }
    int64_t totalSysExMessagesReceived() const override { return totalSysExMessagesReceived_; }
    int64_t bufferedSysExByteCount() const override { return bufferedSysExByteCount_; }
    bool isReceivingSysEx() const override;
    std::string inputFramingDiagnostics() const override;
    int64_t discardStalledSysEx(double silence) override;
    std::vector<uint8_t> lastReceivedSysEx() const override { return lastReceivedSysEx_; }
    std::vector<uint8_t> lastReceivedChannelMessage() const override { return lastReceivedChannelMessage_; }
    std::vector<uint8_t> lastSentSysEx() const override { return lastSentSysEx_; }
    std::vector<uint8_t> lastSentChannelMessages() const override { return lastSentChannelMessages_; }

    void refreshEndpoints() override;
    void reconnectBluetoothMIDI() override;
    void beginRouteRoundTripVerification(uint8_t deviceID) override;
    void routeVerificationConfigurationDidChange(uint8_t deviceID) override;
    void reportConfirmedRouteRequestReturnedNoData(uint64_t generation) override;
    // Throws a MIDITransportError when the id is not online or the connection fails, and leaves no
    // source selected in both cases. Passing nullopt disconnects the source and forgets the saved
    // choice.
    void selectSource(const std::optional<std::string>& id) override;
    void selectDestination(const std::optional<std::string>& id) override;
    void send(std::vector<uint8_t> message, MIDISendCompletion completion = {}) override;
    void sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                         MIDISendCompletion completion = {}) override;
    void sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                              MIDISendCompletion completion = {}) override;

private:
    explicit SystemMIDITransport(Environment environment);
    void start();

    // Lifecycle and state
    void recordConnectionStatus(const std::string& message);
    void applyAutomaticBLEReconnection();
    void createConnector();
    // The result points into the list that was passed, so copy the entry before anything that can
    // replace that list. Callers pass false for onlineOnly to ask what kind of endpoint is
    // selected, and true when the endpoint is about to be used or must still be present.
    const MIDIEndpointDescriptor* findByID(const std::vector<MIDIEndpointDescriptor>& list,
                                           const std::optional<std::string>& id, bool onlineOnly) const;
    bool selectedSourceIsDirect() const;

    // Sending
    void sendSysEx(std::vector<uint8_t> message, bool publishStatus, MIDISendCompletion completion);
    void sendChannelMessage(std::vector<uint8_t> bytes, MIDISendCompletion completion);
    MIDITransportError missingDestinationError() const;
    // What a send fails with when no output can be reached at all.
    MIDITransportError unreachableError() const;

    // Ingress
    static void deliverInputBatch(MIDIInputBox::Batch batch, const std::weak_ptr<SystemMIDITransport>& weakSelf,
                                  const std::weak_ptr<MIDIInputBox>& weakBox);

    // Route verification
    MIDIRouteRoundTripVerifier& verifier() const;
    void routeProofSucceeded();
    void routeProofFailed(const MIDIRouteVerificationFailure& failure);

    // Endpoints and selection
    bool isMDBT01RouteSelected() const;
    // Safe to call repeatedly with false: an unchanged pair keeps its verification generation.
    // Passing true starts a new generation for the same pair, so that the round trip has to be
    // proven again.
    void syncRouteVerificationBinding(bool forceNewGeneration);
    // Ends the connection but leaves selectedSourceID_ and the saved choice alone; callers clear
    // or replace those themselves.
    void disconnectSource();
    // Fills an empty selection on one side only and never replaces an existing one.
    void restoreSelection(MIDIEndpointDirection direction);
    void clearDestinationSelection();
    bool isMIDIRegistered();
    bool isMIDIRoutingReady();

    MainQueue& queue_;
    UserDefaults& defaults_;
    std::unique_ptr<MidiSystem> system_;
    ConnectorFactory makeConnector_;
    WallClock wallClock_;
    std::map<std::string, std::string> developerEnvironment_;

    Published<std::vector<MIDIEndpointDescriptor>> sources_{this};
    Published<std::vector<MIDIEndpointDescriptor>> destinations_{this};
    Published<std::optional<std::string>> selectedSourceID_{this};
    Published<std::optional<std::string>> selectedDestinationID_{this};
    Published<std::string> statusText_{this, "MIDI is starting\u2026"};
    Published<bool> bleAutoReconnectEnabled_{this, true};
    Published<std::string> bleConnectionStatus_{this, "BLE MIDI is starting\u2026"};
    Published<std::vector<MIDIConnectionStatusEntry>> connectionStatusHistory_{this};
    Published<MIDIRouteVerificationState> routeVerificationState_{this, MIDIRouteVerificationState::unbound};
    Published<int64_t> lastReceivedByteCount_{this, 0};
    Published<int64_t> lastSentByteCount_{this, 0};
    Published<int64_t> totalRawBytesReceived_{this, 0};
    Published<int64_t> totalPacketsReceived_{this, 0};
    Published<int64_t> totalSysExMessagesReceived_{this, 0};
    // Reset to zero together with mainActorIsReceivingSysEx_ wherever the input generation is
    // raised, because a partly received message from the old generation is never continued in the
    // new one.
    int64_t bufferedSysExByteCount_ = 0;
    bool mainActorIsReceivingSysEx_ = false;
    Published<std::vector<uint8_t>> lastReceivedSysEx_{this};
    Published<std::vector<uint8_t>> lastReceivedChannelMessage_{this};
    Published<std::vector<uint8_t>> lastSentSysEx_{this};
    Published<std::vector<uint8_t>> lastSentChannelMessages_{this};

    bool outputPortReady_ = false;
    std::optional<MIDITransportError> creationError_;
    std::optional<std::string> systemMIDIProblem_;
    std::optional<std::string> bluetoothUnavailable_; // found when the connector was made; it was let go
    // Holds the sequencer reference of a source connected through system_. It stays empty while a
    // direct Bluetooth source is selected, so an empty value does not mean that no source is
    // selected.
    std::optional<uint32_t> connectedSource_;
    // What the input thread accepts: only the connected source (-1: none).
    std::shared_ptr<std::atomic<int64_t>> acceptedSource_ = std::make_shared<std::atomic<int64_t>>(-1);
    std::unique_ptr<BLEMIDIConnecting> bleConnector_;
    std::shared_ptr<MIDIInputBox> inputBox_;
    int64_t pendingActivityBytes_ = 0;
    int64_t pendingActivityPackets_ = 0;
    // Starts far in the past, so a time measured from it is huge until the first real value is
    // stored.
    Seconds lastActivityPublication_ = -1e300;
    Seconds lastInputAt_ = -1e300; // when the last batch with bytes reached the main thread
    // Set when the MD-BT01 pair is lost, when it cannot be bound, and on an explicit reconnect.
    // While it is set, refreshEndpoints shows the waiting line in the status text even if the same
    // pair is selected again.
    bool mdBT01RouteRecoveryPending_ = false;
    // Remembers whether the last MD-BT01 route was direct Bluetooth LE. reconnectBluetoothMIDI
    // needs it once the pair is gone and the selection can no longer answer that.
    bool lastKnownMDBT01RouteWasDirect_ = false;
    // Source id, a separator and destination id of the pair last given to the verifier; empty
    // while no pair is bound.
    std::optional<std::string> routeVerificationBindingKey_;
    MIDIConnectionStatusJournal connectionStatusJournal_{50};
    // Mutable, so that const members such as verifier() may assign it.
    mutable std::shared_ptr<MIDIRouteRoundTripVerifier> routeRoundTripVerifier_;
};

} // namespace ostrel
