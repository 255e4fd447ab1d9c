/*
 * Simulates a MIDI transport in memory, with its visible state in Published members and plain
 * counters and its record of sends in vectors. The interface getters answer from that state by
 * value, while the log accessors hand out references to the live vectors. A route counts as bound
 * once both endpoint ids are present, and as ready once its verification state is verified too.
 * The send result, the delays and the callback are plain public fields that a caller sets
 * directly. Nothing here takes a lock, so the state relies on staying on one thread.
 */
#pragma once

#include "midi/PCM91TransportProtocol.h"
#include "platform/MainQueue.h"
#include "protocol/SysExStreamDecoder.h"

#include <memory>
#include <variant>

namespace ostrel {

// One send recorded by the simulated transport, in order.
struct FakePCM91TransportEvent {
    // Equality compares the whole byte vector, so an expected message must match in length, order
    // and content.
    struct SysEx {
        std::vector<uint8_t> bytes;
        friend bool operator==(const SysEx&, const SysEx&) = default;
    };
    // Equality covers all three fields: bank 1, program 5 on channel 0 differs from bank 1,
    // program 5 on channel 1.
    struct ProgramSelection {
        uint8_t bank = 0;
        uint8_t program = 0;
        int64_t channel = 0;
        friend bool operator==(const ProgramSelection&, const ProgramSelection&) = default;
    };
    // One list of these keeps the order between the two kinds of send, which two separate lists
    // would lose. Two events are equal when they hold the same alternative with equal contents. A
    // default event holds an empty SysEx, because that is the first alternative.
    std::variant<SysEx, ProgramSelection> event;
    friend bool operator==(const FakePCM91TransportEvent&, const FakePCM91TransportEvent&) = default;
};

// A transport that reaches no device: it records what the system sends, completes sends with a
// chosen result after a chosen delay, reports the route its controls set, and reassembles the
// bytes it is handed like the real input path. Main thread only; delays run on the main queue.
class FakePCM91Transport : public PCM91TransportInputHandlers,
                           public std::enable_shared_from_this<FakePCM91Transport> {
public:
    using ProgramSelection = FakePCM91TransportEvent::ProgramSelection;

    // The constructor is private, so outside code gets an instance from here, owned by a
    // shared_ptr. shared_from_this() depends on that ownership and throws std::bad_weak_ptr
    // without it.
    static std::shared_ptr<FakePCM91Transport> create(MainQueue& queue, bool connected);

    // PCM91TransportProtocol
    std::vector<MIDIEndpointDescriptor> sources() const override { return sources_; }
    std::vector<MIDIEndpointDescriptor> destinations() const override { return destinations_; }
    // An empty optional means that nothing is selected. The result is a copy, so it does not
    // follow later changes.
    std::optional<std::string> selectedSourceID() const override { return selectedSourceID_; }
    std::optional<std::string> selectedDestinationID() const override { return selectedDestinationID_; }
    MIDIOutputLinkKind selectedDestinationLinkKind() const override { return selectedDestinationLinkKind_; }
    std::string statusText() const override { return statusText_; }
    bool bleAutoReconnectEnabled() const override { return bleAutoReconnectEnabled_; }
    // Stores the flag and starts no reconnect by itself.
    void setBleAutoReconnectEnabled(bool enabled) override { bleAutoReconnectEnabled_ = enabled; }
    std::string bleConnectionStatus() const override { return bleConnectionStatus_; }
    // No journal stands behind this, so the history is empty whatever the status texts say.
    std::vector<MIDIConnectionStatusEntry> connectionStatusHistory() const override { return {}; }
    // The arrow reaches the optional inside the Published wrapper. Only presence is tested, not
    // whether the id occurs in the endpoint lists: a source of "a" with no destination gives
    // false, and adding any destination id gives true.
    bool isRouteBound() const override { return selectedSourceID_->has_value() && selectedDestinationID_->has_value(); }
    MIDIRouteVerificationState routeVerificationState() const override { return routeVerificationState_; }
    uint64_t routeVerificationGeneration() const override { return routeVerificationGeneration_; }
    // Binding alone is not enough. With both ids set, changing the state from verified to any
    // other value makes this false while isRouteBound() stays true.
    bool isRoutingReady() const override
    {
        return isRouteBound() && *routeVerificationState_ == MIDIRouteVerificationState::verified;
    }
    int64_t lastReceivedByteCount() const override { return lastReceivedByteCount_; }
    int64_t lastSentByteCount() const override { return lastSentByteCount_; }
    // The exact counters are plain integers, kept apart from the Published totals below, so the
    // two sets can be read and compared separately.
    int64_t exactTotalRawBytesReceived() const override { return exactTotalRawBytesReceived_; }
    int64_t exactTotalPacketsReceived() const override { return exactTotalPacketsReceived_; }
    int64_t exactTotalSysExMessagesReceived() const override { return exactTotalSysExMessagesReceived_; }
    int64_t totalRawBytesReceived() const override { return totalRawBytesReceived_; }
    int64_t totalPacketsReceived() const override { return totalPacketsReceived_; }
    int64_t totalSysExMessagesReceived() const override { return totalSysExMessagesReceived_; }
    int64_t bufferedSysExByteCount() const override { return bufferedSysExByteCount_; }
    bool isReceivingSysEx() const override { return isReceivingSysEx_; }
    // A fixed text, which does not change with the route or the input.
    std::string inputFramingDiagnostics() const override { return "route=unspecified"; }
    int64_t discardStalledSysEx(double silence) override;
    std::vector<uint8_t> lastReceivedSysEx() const override { return lastReceivedSysEx_; }
    std::vector<uint8_t> lastReceivedChannelMessage() const override { return lastReceivedChannelMessage_; }
    std::vector<uint8_t> lastSentSysEx() const override { return lastSentSysEx_; }
    std::vector<uint8_t> lastSentChannelMessages() const override { return lastSentChannelMessages_; }

    // Does nothing, since there is no system list to scan; the endpoint lists stay as they are.
    void refreshEndpoints() override {}
    void reconnectBluetoothMIDI() override;
    void beginRouteRoundTripVerification(uint8_t deviceID) override;
    void routeVerificationConfigurationDidChange(uint8_t deviceID) override;
    void reportConfirmedRouteRequestReturnedNoData(uint64_t generation) override;
    void selectSource(const std::optional<std::string>& id) override;
    void selectDestination(const std::optional<std::string>& id) override;
    void send(std::vector<uint8_t> message, MIDISendCompletion completion = {}) override;
    void sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                         MIDISendCompletion completion = {}) override;
    void sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                              MIDISendCompletion completion = {}) override;

    // Simulation controls, effective at once.
    void setConnected(bool connected);
    void setRouteVerificationState(MIDIRouteVerificationState state);
    void setStatusText(std::string status, std::optional<std::string> bluetooth = std::nullopt);
    void setMDBT01EndpointsAvailable(bool available);
    void setEndpoints(std::vector<MIDIEndpointDescriptor> sources, std::vector<MIDIEndpointDescriptor> destinations);
    // Changes the link kind alone; the selected destination id and the route state are left
    // untouched.
    void setSelectedDestinationLinkKind(MIDIOutputLinkKind kind) { selectedDestinationLinkKind_ = kind; }
    // Bytes from the device, in fragments of any size.
    void receiveFragment(const std::vector<uint8_t>& fragment);
    void receiveChannelMessage(const std::vector<uint8_t>& message);
    void resetSentMessages();

    MIDISendResult sendResult;
    // Three separate delays, each zero until set, so one kind of wait can be stretched without
    // changing the others.
    Seconds sendCompletionDelay = 0;
    Seconds programSelectionCompletionDelay = 0;
    Seconds sysExDeliveryDelay = 0;
    bool publishesIngressTelemetryImmediately = true;
    MIDIMessageCallback onSend;

    // A reference to the live list, not a snapshot.
    const std::vector<uint8_t>& routeVerificationDeviceIDs() const { return routeVerificationDeviceIDs_; }
    int64_t confirmedRouteNoDataReports() const { return confirmedRouteNoDataReports_; }
    // This refers to the live log. Iterators and element references taken from it can become
    // invalid when the log grows or is cleared, so copy whatever must outlast further sends.
    const std::vector<std::vector<uint8_t>>& sentSysEx() const { return sentSysEx_; }
    // The main queue's clock at each send, in nanoseconds.
    const std::vector<uint64_t>& sentSysExEnqueueNanoseconds() const { return sentSysExEnqueueNanoseconds_; }
    const std::vector<ProgramSelection>& sentProgramSelections() const { return sentProgramSelections_; }
    const std::vector<FakePCM91TransportEvent>& sentEvents() const { return sentEvents_; }

private:
    FakePCM91Transport(MainQueue& queue, bool connected);
    void sendCore(std::vector<uint8_t> message, bool publishTelemetry, MIDISendCompletion completion);
    // Takes the delay as an argument, so one helper can serve sends with different delays.
    void complete(MIDISendCompletion completion, Seconds delay);
    void deliverLater(std::vector<uint8_t> message);

    // Held by reference and not owned: the queue must outlive the transport.
    MainQueue& queue_;
    // A Published member takes its owner first and its start value second. The lists and ids give
    // no start value here, so they begin as default-constructed values.
    Published<std::vector<MIDIEndpointDescriptor>> sources_{this};
    Published<std::vector<MIDIEndpointDescriptor>> destinations_{this};
    Published<std::optional<std::string>> selectedSourceID_{this};
    Published<std::optional<std::string>> selectedDestinationID_{this};
    Published<MIDIOutputLinkKind> selectedDestinationLinkKind_{this, MIDIOutputLinkKind::wiredOrUSB};
    Published<std::string> statusText_{this, "Fake MIDI ready"};
    Published<bool> bleAutoReconnectEnabled_{this, true};
    Published<std::string> bleConnectionStatus_{this, "Fake BLE MIDI ready"};
    // Starts as verified, so with this default in place readiness depends on the two selected ids
    // alone.
    Published<MIDIRouteVerificationState> routeVerificationState_{this, MIDIRouteVerificationState::verified};
    // A plain integer, unlike the state above it, so a change of the generation alone goes through
    // no Published member.
    uint64_t routeVerificationGeneration_ = 0;
    Published<int64_t> lastReceivedByteCount_{this, 0};
    Published<int64_t> lastSentByteCount_{this, 0};
    // These counters have Published twins below. Code that changes one set must decide on the
    // other as well, because nothing in the types ties them together.
    int64_t exactTotalRawBytesReceived_ = 0;
    int64_t exactTotalPacketsReceived_ = 0;
    int64_t exactTotalSysExMessagesReceived_ = 0;
    Published<int64_t> totalRawBytesReceived_{this, 0};
    Published<int64_t> totalPacketsReceived_{this, 0};
    Published<int64_t> totalSysExMessagesReceived_{this, 0};
    Published<int64_t> bufferedSysExByteCount_{this, 0};
    Published<bool> isReceivingSysEx_{this, false};
    Published<std::vector<uint8_t>> lastReceivedSysEx_{this};
    Published<std::vector<uint8_t>> lastReceivedChannelMessage_{this};
    Published<std::vector<uint8_t>> lastSentSysEx_{this};
    Published<std::vector<uint8_t>> lastSentChannelMessages_{this};
    std::vector<uint8_t> routeVerificationDeviceIDs_;
    int64_t confirmedRouteNoDataReports_ = 0;
    bool fakeRouteVerificationProbeStarted_ = false;
    std::vector<std::vector<uint8_t>> sentSysEx_;
    std::vector<uint64_t> sentSysExEnqueueNanoseconds_;
    std::vector<ProgramSelection> sentProgramSelections_;
    std::vector<FakePCM91TransportEvent> sentEvents_;
    // A member rather than a local, so a partial message survives from one fragment to the next.
    // Its constructor receives the standard limit on message size.
    SysExStreamDecoder decoder_{SysExStreamDecoder::standardMaximumMessageSize};
    int64_t pendingSysExDeliveries_ = 0;
    // Starts so far in the past that any gap measured from it is huge: at time 5, 5 - (-1e300) is
    // about 1e300 seconds.
    Seconds lastFragmentAt_ = -1e300;
};

} // namespace ostrel
