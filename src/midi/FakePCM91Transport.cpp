/*
 * Plays a MIDI transport in memory. Sends are appended to logs and completed with a preset result,
 * now or after a preset delay; input is whatever the caller feeds in. SysEx fragments pass through
 * the stream decoder to the callback, while channel messages go to theirs directly. Time and
 * delays come from the main queue passed in. Route verification only records what was asked: the
 * outcome is set from outside.
 */
#include "midi/FakePCM91Transport.h"

#include "midi/MIDITransportError.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
const char* const fakeInputID = "fake-input";
const char* const fakeOutputID = "fake-output";
} // namespace

// The object must be owned by a shared pointer: deliverLater uses weak_from_this, which is empty
// without one, and every delayed message would then be dropped.
std::shared_ptr<FakePCM91Transport> FakePCM91Transport::create(MainQueue& queue, bool connected)
{
    return std::shared_ptr<FakePCM91Transport>(new FakePCM91Transport(queue, connected));
}

FakePCM91Transport::FakePCM91Transport(MainQueue& queue, bool connected) : queue_(queue)
{
    if (connected) {
        selectedSourceID_.set(fakeInputID);
        selectedDestinationID_.set(fakeOutputID);
        // Starting connected counts as the first binding of the route.
        routeVerificationGeneration_ = 1;
    }
}

void FakePCM91Transport::reconnectBluetoothMIDI()
{
    bleConnectionStatus_ = "Fake BLE MIDI ready";
}

// Records at most one probe until the started flag is cleared again. The state stays at
// awaitingRoundTrip, since nothing here answers the probe.
void FakePCM91Transport::beginRouteRoundTripVerification(uint8_t deviceID)
{
    if (!isRouteBound() || *routeVerificationState_ != MIDIRouteVerificationState::awaitingRoundTrip ||
        fakeRouteVerificationProbeStarted_)
        return;
    fakeRouteVerificationProbeStarted_ = true;
    routeVerificationDeviceIDs_.push_back(deviceID);
}

void FakePCM91Transport::routeVerificationConfigurationDidChange(uint8_t deviceID)
{
    if (!isRouteBound())
        return;
    // The new number makes reports about the earlier configuration stale. State and flag must be
    // set before the call below, which otherwise returns without recording the probe.
    ++routeVerificationGeneration_;
    routeVerificationState_ = MIDIRouteVerificationState::awaitingRoundTrip;
    fakeRouteVerificationProbeStarted_ = false;
    beginRouteRoundTripVerification(deviceID);
}

// Every report is counted, but only a current one changes the state: a report for generation 3
// that arrives when the route is at 4 raises the count and nothing else.
void FakePCM91Transport::reportConfirmedRouteRequestReturnedNoData(uint64_t generation)
{
    ++confirmedRouteNoDataReports_;
    if (generation == routeVerificationGeneration_)
        routeVerificationState_ = MIDIRouteVerificationState::unresponsive;
}

// Unlike setConnected, choosing an endpoint here leaves the verification state and its generation
// alone.
void FakePCM91Transport::selectSource(const std::optional<std::string>& id)
{
    selectedSourceID_ = id;
    statusText_ = id ? "Fake input connected" : "Fake input disconnected";
}

void FakePCM91Transport::selectDestination(const std::optional<std::string>& id)
{
    selectedDestinationID_ = id;
    statusText_ = id ? "Fake output connected" : "Fake output disconnected";
}

void FakePCM91Transport::send(std::vector<uint8_t> message, MIDISendCompletion completion)
{
    sendCore(std::move(message), true, std::move(completion));
}

void FakePCM91Transport::sendPacedScalar(std::vector<uint8_t> message, bool publishTelemetry,
                                         MIDISendCompletion completion)
{
    sendCore(std::move(message), publishTelemetry, std::move(completion));
}

// Each send adds one entry to the time log and one to the message log, so equal indexes belong
// together.
void FakePCM91Transport::sendCore(std::vector<uint8_t> message, bool publishTelemetry, MIDISendCompletion completion)
{
    // Seconds to whole nanoseconds: 1.5 becomes 1500000000. A negative time is raised to 0,
    // because the result is unsigned.
    sentSysExEnqueueNanoseconds_.push_back(uint64_t(std::llround(std::max(0.0, queue_.now()) * 1e9)));
    if (publishTelemetry) {
        lastSentByteCount_ = int64_t(message.size());
        lastSentSysEx_ = message;
    }
    sentSysEx_.push_back(message);
    sentEvents_.push_back({FakePCM91TransportEvent::SysEx{message}});
    // Called after logging and before completion, so a hook that feeds in a reply can have it
    // delivered before the sender learns that its send is done.
    if (onSend)
        onSend(message);
    complete(std::move(completion), sendCompletionDelay);
}

// Without a delay the completion runs inside the send call itself, so the sender must be ready for
// it before send returns.
void FakePCM91Transport::complete(MIDISendCompletion completion, Seconds delay)
{
    if (!completion)
        return;
    if (delay > 0) {
        // The outcome is the one in force at send time; it arrives even if the transport is gone.
        queue_.asyncAfter(delay, [completion = std::move(completion), result = sendResult] { completion(result); });
        return;
    }
    completion(sendResult);
}

void FakePCM91Transport::sendProgramSelection(uint8_t bank, uint8_t program, int64_t channel,
                                              MIDISendCompletion completion)
{
    // Checked as the real transport checks it: nothing goes out for a channel the wire cannot carry.
    if (channel < 1 || channel > 16 || bank > 127 || program > 127) {
        // A rejected selection fails at once, whatever the delay and `sendResult` are, and is not
        // logged.
        if (completion)
            completion(MIDISendResult::failure(MIDITransportError::invalidChannelMessage()));
        return;
    }
    sentProgramSelections_.push_back({bank, program, channel});
    sentEvents_.push_back({ProgramSelection{bank, program, channel}});
    // Channels count from 1 here and from 0 on the wire. Bank 2, program 5 on channel 3 gives B2
    // 20 02 (Bank Select LSB), then C2 05 (Program Change).
    const auto c = uint8_t(channel - 1);
    lastSentChannelMessages_ = std::vector<uint8_t>{uint8_t(0xB0 + c), 0x20, bank, uint8_t(0xC0 + c), program};
    complete(std::move(completion), programSelectionCompletionDelay);
}

void FakePCM91Transport::setConnected(bool connected)
{
    // Compared before the ids below are replaced; a call that does not change the bound state
    // keeps the generation.
    if (isRouteBound() != connected)
        ++routeVerificationGeneration_;
    selectedSourceID_ = connected ? std::optional<std::string>(fakeInputID) : std::nullopt;
    selectedDestinationID_ = connected ? std::optional<std::string>(fakeOutputID) : std::nullopt;
    statusText_ = connected ? "Fake MIDI reconnected" : "Fake MIDI disconnected";
    // Connecting goes straight to verified, without a probe.
    routeVerificationState_ = connected ? MIDIRouteVerificationState::verified : MIDIRouteVerificationState::unbound;
    fakeRouteVerificationProbeStarted_ = false;
}

void FakePCM91Transport::setRouteVerificationState(MIDIRouteVerificationState state)
{
    routeVerificationState_ = state;
    // Lets the next beginRouteRoundTripVerification record a probe again.
    if (state == MIDIRouteVerificationState::awaitingRoundTrip)
        fakeRouteVerificationProbeStarted_ = false;
}

// Without a `bluetooth` text the Bluetooth status stays as it is.
void FakePCM91Transport::setStatusText(std::string status, std::optional<std::string> bluetooth)
{
    statusText_ = std::move(status);
    if (bluetooth)
        bleConnectionStatus_ = std::move(*bluetooth);
}

// Changes only the lists; the selected ids stay, even if they name an endpoint no longer listed.
void FakePCM91Transport::setMDBT01EndpointsAvailable(bool available)
{
    if (available) {
        sources_ = std::vector{directBluetoothEndpointDescriptor(MIDIEndpointDirection::source)};
        destinations_ = std::vector{directBluetoothEndpointDescriptor(MIDIEndpointDirection::destination)};
    } else {
        sources_ = std::vector<MIDIEndpointDescriptor>{};
        destinations_ = std::vector<MIDIEndpointDescriptor>{};
    }
}

void FakePCM91Transport::setEndpoints(std::vector<MIDIEndpointDescriptor> sources,
                                      std::vector<MIDIEndpointDescriptor> destinations)
{
    sources_ = std::move(sources);
    destinations_ = std::move(destinations);
}

// The exact counters always move; the published totals move only with
// `publishesIngressTelemetryImmediately`. One fragment may complete no message, one or several,
// and each is handed over in turn.
void FakePCM91Transport::receiveFragment(const std::vector<uint8_t>& fragment)
{
    exactTotalRawBytesReceived_ += int64_t(fragment.size());
    exactTotalPacketsReceived_ += 1;
    // An empty fragment counts as a packet but does not restart the silence that
    // discardStalledSysEx measures.
    if (!fragment.empty())
        lastFragmentAt_ = queue_.now();
    if (publishesIngressTelemetryImmediately) {
        totalRawBytesReceived_ = *totalRawBytesReceived_ + int64_t(fragment.size());
        totalPacketsReceived_ = *totalPacketsReceived_ + 1;
    }
    auto messages = decoder_.append(fragment);
    bufferedSysExByteCount_ = int64_t(decoder_.bufferedByteCount());
    isReceivingSysEx_ = decoder_.isReceiving();
    for (auto& message : messages) {
        ++exactTotalSysExMessagesReceived_;
        lastReceivedByteCount_ = int64_t(message.size());
        lastReceivedSysEx_ = message;
        if (publishesIngressTelemetryImmediately)
            totalSysExMessagesReceived_ = *totalSysExMessagesReceived_ + 1;
        if (sysExDeliveryDelay > 0) {
            deliverLater(std::move(message));
        } else if (onSysEx_) {
            // Calling a copy lets the handler replace `onSysEx_` while it is running.
            auto callback = onSysEx_;
            callback(message);
        }
    }
}

// With the last bytes at 10.0 s and a silence of 0.5, a call at 10.4 s returns 0 and one at 10.5 s
// drops the partial message. Complete messages waiting for delayed delivery are not touched, and
// still count as receiving.
int64_t FakePCM91Transport::discardStalledSysEx(double silence)
{
    if (!decoder_.isReceiving() || queue_.now() - lastFragmentAt_ < silence)
        return 0;
    const auto dropped = int64_t(decoder_.bufferedByteCount());
    decoder_.reset();
    bufferedSysExByteCount_ = 0;
    isReceivingSysEx_ = pendingSysExDeliveries_ > 0;
    return dropped;
}

void FakePCM91Transport::deliverLater(std::vector<uint8_t> message)
{
    ++pendingSysExDeliveries_;
    isReceivingSysEx_ = true;
    // A weak pointer, so a waiting delivery does not keep the transport alive and does nothing
    // once it is gone.
    std::weak_ptr<FakePCM91Transport> weak = weak_from_this();
    queue_.asyncAfter(sysExDeliveryDelay, [weak, message = std::move(message)] {
        auto self = weak.lock();
        if (!self)
            return;
        // The callback is read at delivery, so one set during the delay gets the message.
        if (self->onSysEx_) {
            auto callback = self->onSysEx_;
            callback(message);
        }
        // Lowered only after the callback, which therefore still sees the transport as receiving.
        // The decoder is asked again because the callback may have fed it more bytes.
        self->pendingSysExDeliveries_ = std::max<int64_t>(0, self->pendingSysExDeliveries_ - 1);
        self->bufferedSysExByteCount_ = int64_t(self->decoder_.bufferedByteCount());
        self->isReceivingSysEx_ = self->decoder_.isReceiving() || self->pendingSysExDeliveries_ > 0;
    });
}

void FakePCM91Transport::receiveChannelMessage(const std::vector<uint8_t>& message)
{
    exactTotalRawBytesReceived_ += int64_t(message.size());
    exactTotalPacketsReceived_ += 1;
    if (publishesIngressTelemetryImmediately) {
        totalRawBytesReceived_ = *totalRawBytesReceived_ + int64_t(message.size());
        totalPacketsReceived_ = *totalPacketsReceived_ + 1;
    }
    lastReceivedByteCount_ = int64_t(message.size());
    lastReceivedChannelMessage_ = message;
    if (onChannelMessage_) {
        auto callback = onChannelMessage_;
        callback(message);
    }
}

// Clears only what was sent. Received data, recorded probes and the count of no-data reports
// remain.
void FakePCM91Transport::resetSentMessages()
{
    sentSysEx_.clear();
    sentSysExEnqueueNanoseconds_.clear();
    sentProgramSelections_.clear();
    sentEvents_.clear();
    lastSentSysEx_ = std::vector<uint8_t>{};
    lastSentChannelMessages_ = std::vector<uint8_t>{};
    lastSentByteCount_ = 0;
}

} // namespace ostrel
